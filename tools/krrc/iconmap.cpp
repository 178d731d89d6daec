// kr_iconmap: draws an .ico or .cur file from a text pixel map, so that the program's
// icons and cursors live in the repository as text anyone can read and change.
//
//   kr_iconmap MAP.txt OUT.ico|OUT.cur
//
// The map, one statement a line ('#' starts a comment line):
//   icon | cursor               what to write (first statement)
//   colour C RRGGBB             pixel character C stands for that colour
//   colour C transparent        ...or lets the screen through
//   image W H [hotspot X Y]     an image of W x H pixels (the hot spot for cursors);
//                               its H rows of W characters follow
// Images are written as 32-bit DIBs with their transparency mask.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0, height = 0, hot_x = 0, hot_y = 0;
    std::vector<uint32_t> argb;  // rows from the top; alpha 0 is transparent
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    std::cerr << where << ": error: " << what << "\n";
    std::exit(1);
}

void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::string dib(const Image& img) {
    std::string out;
    size_t mask_stride = ((img.width + 31) / 32) * 4;
    put32(out, 40);
    put32(out, img.width);
    put32(out, img.height * 2);  // colours and mask
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(img.width * img.height * 4 + mask_stride * img.height));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = img.height - 1; y >= 0; --y)  // rows bottom-up
        for (int x = 0; x < img.width; ++x) {
            uint32_t p = img.argb[y * img.width + x];
            out += static_cast<char>(p & 0xFF);
            out += static_cast<char>(p >> 8 & 0xFF);
            out += static_cast<char>(p >> 16 & 0xFF);
            out += static_cast<char>(p >> 24 & 0xFF);
        }
    for (int y = img.height - 1; y >= 0; --y) {
        std::string row(mask_stride, '\0');
        for (int x = 0; x < img.width; ++x)
            if ((img.argb[y * img.width + x] >> 24) == 0) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kr_iconmap MAP.txt OUT.ico|OUT.cur\n";
        return 2;
    }
    std::string in_path = argv[1], out_path = argv[2];
    std::ifstream in(in_path);
    if (!in) fail(in_path, "cannot read");

    int kind = 0;  // 1 icon, 2 cursor
    std::map<char, uint32_t> colours;
    std::vector<Image> images;
    Image* current = nullptr;
    int rows_left = 0;
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        std::string where = in_path + ":" + std::to_string(no);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (rows_left > 0) {
            if (static_cast<int>(line.size()) != current->width)
                fail(where, "row has " + std::to_string(line.size()) + " pixels, the image " + std::to_string(current->width));
            for (char c : line) {
                auto it = colours.find(c);
                if (it == colours.end()) fail(where, std::string("pixel '") + c + "' has no colour");
                current->argb.push_back(it->second);
            }
            --rows_left;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        std::string word;
        ss >> word;
        if (word == "icon" || word == "cursor") {
            if (kind) fail(where, "icon or cursor is said once");
            kind = word == "icon" ? 1 : 2;
        } else if (word == "colour") {
            std::string ch, value;
            ss >> ch >> value;
            if (ch.size() != 1 || value.empty()) fail(where, "expected: colour C RRGGBB|transparent");
            if (value == "transparent") {
                colours[ch[0]] = 0;
            } else {
                if (value.size() != 6 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    fail(where, "a colour is six hex digits");
                colours[ch[0]] = 0xFF000000u | static_cast<uint32_t>(std::stoul(value, nullptr, 16));
            }
        } else if (word == "image") {
            if (!kind) fail(where, "say icon or cursor first");
            Image img;
            ss >> img.width >> img.height;
            if (!ss || img.width < 1 || img.width > 256 || img.height < 1 || img.height > 256)
                fail(where, "expected: image W H (1 to 256)");
            std::string hs;
            if (ss >> hs) {
                if (hs != "hotspot" || !(ss >> img.hot_x >> img.hot_y)) fail(where, "expected: hotspot X Y");
                if (img.hot_x < 0 || img.hot_x >= img.width || img.hot_y < 0 || img.hot_y >= img.height)
                    fail(where, "the hot spot lies outside the image");
            }
            if (kind == 2 && hs.empty()) fail(where, "a cursor image needs its hot spot");
            if (kind == 1 && !hs.empty()) fail(where, "icons have no hot spot");
            images.push_back(img);
            current = &images.back();
            rows_left = img.height;
        } else {
            fail(where, "unknown statement " + word);
        }
    }
    if (rows_left > 0) fail(in_path, "the last image is missing rows");
    if (images.empty()) fail(in_path, "no image");

    std::string out;
    put16(out, 0);
    put16(out, kind);
    put16(out, static_cast<uint32_t>(images.size()));
    std::vector<std::string> dibs;
    for (const Image& img : images) dibs.push_back(dib(img));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const Image& img = images[i];
        out += static_cast<char>(img.width == 256 ? 0 : img.width);
        out += static_cast<char>(img.height == 256 ? 0 : img.height);
        out += '\0';  // colour count: none below 8 bits
        out += '\0';
        put16(out, kind == 2 ? img.hot_x : 1);   // cursors keep the hot spot where icons
        put16(out, kind == 2 ? img.hot_y : 32);  // keep planes and bits per pixel
        put32(out, static_cast<uint32_t>(dibs[i].size()));
        put32(out, offset);
        offset += static_cast<uint32_t>(dibs[i].size());
    }
    for (const auto& d : dibs) out += d;

    std::string tmp = out_path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f || !(f << out) || !f.flush()) fail(out_path, "cannot write");
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out_path, ec);
    if (ec) fail(out_path, "cannot write");
    return 0;
}
