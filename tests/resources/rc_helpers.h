// Helpers of the resource tests: compiling scripts in process, and icon, cursor and
// bitmap files built from their byte layouts.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "krrc.h"

namespace rc_test {

// Compiles resource scripts in process and builds, byte by byte, the icon, cursor and bitmap files
// that such scripts can name. A script goes through compile with the options made here, and
// compile_error runs the same path but keeps only the error text. Image files grow in one byte
// vector: ico_file asks ico_dib for each image's block, and both append their fields through put16
// and put32. TempDir then puts the bytes on disk and gives the path that a script refers to.
inline krrc::Options script_options() {
    krrc::Options o;
    std::string src = KR_SOURCE_DIR;
    o.include_dirs = {src + "/platform/include", KR_GENERATED_INCLUDE};
    o.preincludes = {src + "/platform/include/win/styles.h", src + "/platform/include/win/keys.h"};
    return o;
}

// A bad script leaves here as a krrc::Error exception, which a test must expect or take as text
// through compile_error.
inline krrc::Script compile(const std::string& text, const std::string& name = "t.rc") {
    return krrc::compile_text(text, name, script_options());
}

// The error a script stops with ("" when it compiles).
inline std::string compile_error(const std::string& text, const std::string& name = "t.rc") {
    // The compiled script is dropped, since only the outcome counts. Other exception types are not
    // caught and pass on to the test.
    try {
        compile(text, name);
    } catch (const krrc::Error& e) {
        return e.what();
    }
    return "";
}

// Low byte first, as Windows files have it: 0x0201 is stored as 01 02. Bits above the low 16 are
// dropped.
inline void put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
// Low half first, so 0x12345678 is stored as 78 56 34 12.
inline void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// One image of an .ico/.cur file: a DIB of `bpp` bits and its AND mask. `value` gives
// the palette index (up to 8 bits) or 0xAARRGGBB for (x, y) counted from the top;
// `mask` the AND bit.
struct IcoImage {
    int width = 0, height = 0, bpp = 32;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::function<uint32_t(int, int)> value = [](int, int) { return 0u; };
    std::function<bool(int, int)> mask = [](int, int) { return false; };
    int hot_x = 0, hot_y = 0;
    // Written to the header as given and not derived from `palette`, so a test can make the two
    // disagree.
    uint32_t colors_used = 0;   // biClrUsed as written
    uint32_t compression = 0;
};

inline std::vector<uint8_t> ico_dib(const IcoImage& im) {
    std::vector<uint8_t> d;
    put32(d, 40);
    put32(d, static_cast<uint32_t>(im.width));
    // The header's height counts the colour rows and the mask rows together, so an image 4 high is
    // written as 8.
    put32(d, static_cast<uint32_t>(im.height * 2));
    put16(d, 1);
    put16(d, static_cast<uint32_t>(im.bpp));
    put32(d, im.compression);
    for (int i = 0; i < 3; ++i) put32(d, 0);
    put32(d, im.colors_used);
    put32(d, 0);
    for (uint32_t c : im.palette) put32(d, c);
    // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, 12 bytes.
    size_t stride = ((static_cast<size_t>(im.width) * im.bpp + 31) / 32) * 4;
    // DIB rows are stored bottom up, while value and mask count y from the top.
    for (int y = im.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < im.width; ++x) {
            uint32_t v = im.value(x, y);
            switch (im.bpp) {
            // The leftmost pixel takes the highest bit; with 4 bits it takes the high half of the
            // byte.
            case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<uint8_t>(v); break;
            default:
                // Lowest byte first gives blue, green, red, alpha; at 24 bits the alpha byte is
                // left out.
                for (int b = 0; b < im.bpp / 8; ++b) row[x * (im.bpp / 8) + b] = static_cast<uint8_t>(v >> (8 * b));
            }
        }
        d.insert(d.end(), row.begin(), row.end());
    }
    size_t mstride = ((static_cast<size_t>(im.width) + 31) / 32) * 4;
    for (int y = im.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(mstride, 0);
        for (int x = 0; x < im.width; ++x)
            if (im.mask(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        d.insert(d.end(), row.begin(), row.end());
    }
    return d;
}

// A whole file: type 1 icon, 2 cursor.
inline std::vector<uint8_t> ico_file(int type, const std::vector<IcoImage>& images) {
    std::vector<uint8_t> f;
    put16(f, 0);
    put16(f, static_cast<uint32_t>(type));
    put16(f, static_cast<uint32_t>(images.size()));
    std::vector<std::vector<uint8_t>> dibs;
    for (const auto& im : images) dibs.push_back(ico_dib(im));
    // Image data starts after the 6-byte header and one 16-byte entry for each image: 22 for a
    // single image. Each entry needs its block's size and offset, so the blocks are built before
    // the entries.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // One byte holds the size, so 256 becomes 0, which the format reads as 256.
        f.push_back(static_cast<uint8_t>(images[i].width));
        f.push_back(static_cast<uint8_t>(images[i].height));
        f.push_back(0);
        f.push_back(0);
        // A cursor's entry has its hotspot in the two fields where an icon's has planes and bit
        // count.
        put16(f, type == 2 ? static_cast<uint32_t>(images[i].hot_x) : 1);
        put16(f, type == 2 ? static_cast<uint32_t>(images[i].hot_y) : static_cast<uint32_t>(images[i].bpp));
        put32(f, static_cast<uint32_t>(dibs[i].size()));
        put32(f, offset);
        offset += static_cast<uint32_t>(dibs[i].size());
    }
    for (const auto& d : dibs) f.insert(f.end(), d.begin(), d.end());
    return f;
}

inline IcoImage solid(int w, int h, uint32_t argb) {
    IcoImage im;
    im.width = w;
    im.height = h;
    im.value = [argb](int, int) { return argb; };
    return im;
}

// A 2 x 1 BMP of 24 bits: blue then red.
inline std::vector<uint8_t> bmp_file() {
    std::vector<uint8_t> f = {'B', 'M'};
    // File header, info header and one row: 62 bytes. The row's 6 bytes of pixels are padded to 8.
    put32(f, 14 + 40 + 8);
    put32(f, 0);
    put32(f, 14 + 40);
    put32(f, 40);
    put32(f, 2);
    put32(f, 1);
    put16(f, 1);
    put16(f, 24);
    for (int i = 0; i < 6; ++i) put32(f, 0);
    const uint8_t row[8] = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0};
    f.insert(f.end(), row, row + 8);
    return f;
}

// A fresh folder for files the test writes.
class TempDir {
public:
    // The process id and test name keep parallel runs apart. It must be made inside a running
    // test, and a second one in the same test would get, and first empty, the same folder.
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("kr_rc_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string p = (path_ / name).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return p;
    }
    std::string file(const std::string& name, const std::string& text) const {
        return file(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace rc_test
