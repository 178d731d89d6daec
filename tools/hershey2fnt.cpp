// hershey2fnt: makes the system's stroke font from a Hershey vector font (.jhf).
//
//   hershey2fnt INPUT.jhf OUTPUT.FNT NOTICE.TXT
//
// A .jhf record is a 5-column glyph number, a 3-column count of coordinate pairs, and
// the pairs, each coordinate a character whose distance from 'R' is its value; the first
// pair is the glyph's left and right bound, " R" lifts the pen. A long record may carry
// on over the next lines. Hershey coordinates have their origin in the middle of the
// glyph and y growing downwards, as the stroke-font cell does, so a point (x, y) becomes
// (64 + 3x, 64 + 3y): the capitals are 63 font units high and every glyph stays in the
// 128 x 128 cell.
//
// The glyphs in file order become codes 32 (space) to 125; codes 1-31 and 127 get an
// empty glyph. Two codes hold the drafting signs, as in every 128-character stroke font of
// the system: 126 is the degree sign (the text engine draws character 176 with it:
// dimension angles, typed degrees) and 124 the diameter sign (the dimension setup's
// default diameter prefix is the vertical bar), in place of the file's tilde and bar. The output is written beside its final name and renamed over it, so a
// failed run never leaves a half-written font. The notice file carries the
// acknowledgements the Hershey font licence asks to be distributed with the data.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;
constexpr int kDegreeCode = 126;
constexpr int kDiameterCode = 124;
constexpr int kCount = 128;  // codes 0-127; code 0 has no glyph
constexpr int kScale = 3;
constexpr int kMaxStrokeWords = 7000;
constexpr uint16_t kEnd = 0xFFFF;
constexpr uint16_t kPenUp = 0xFFFE;

const char* kNotice =
    "The stroke font CAD.FNT is made from the simplex Roman of the Hershey Fonts.\n"
    "\n"
    "- The Hershey Fonts were originally created by Dr. A. V. Hershey while\n"
    "  working at the U. S. National Bureau of Standards.\n"
    "- The format of the Font data in this distribution was originally created by\n"
    "  James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821\n"
    "  (mit-eddie!ci-dandelion!hurt).\n";

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw Failure{where + ": " + what};
}

struct Glyph {
    int left = 0, right = 0;
    std::vector<uint16_t> points;  // point words and pen-ups
};

int coordinate(char c, const std::string& where) {
    if (c < ' ' || c > '~') fail(where, "coordinate character out of range");
    return c - 'R';
}

int to_cell(int v) { return 64 + kScale * v; }

constexpr int kLift = 1000;  // in a drawn glyph's point list: the pen lifts

// The degree sign of code 126: an octagon of Hershey units between the capitals' top
// (y = -12) and half their height, centred on the glyph.
Glyph ring_glyph(const int (*ring)[2], size_t count, int half_width) {
    Glyph g;
    g.left = to_cell(-half_width);
    g.right = to_cell(half_width);
    for (size_t i = 0; i < count; ++i)
        g.points.push_back(ring[i][0] == kLift ? kPenUp
                                               : static_cast<uint16_t>((to_cell(ring[i][0]) << 8) | to_cell(ring[i][1])));
    return g;
}

Glyph degree_sign() {
    static const int ring[][2] = {{-1, -12}, {1, -12}, {3, -10}, {3, -8}, {1, -6},
                                  {-1, -6},  {-3, -8}, {-3, -10}, {-1, -12}};
    return ring_glyph(ring, std::size(ring), 5);
}

// The diameter sign of code 124: a circle of the digits' height less a little, struck
// through from bottom left to top right.
Glyph diameter_sign() {
    static const int ring[][2] = {{0, -9}, {4, -8},  {6, -6},  {7, -2},  {6, 2},  {4, 4},     {0, 5},
                                  {-4, 4}, {-6, 2},  {-7, -2}, {-6, -6}, {-4, -8}, {0, -9},   {kLift, 0},
                                  {-8, 7}, {8, -11}};
    return ring_glyph(ring, std::size(ring), 10);
}

// Reads every glyph record of the file.
std::vector<Glyph> read_jhf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, std::string("cannot open: ") + std::strerror(errno));
    std::vector<Glyph> glyphs;
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        const std::string where = path + ":" + std::to_string(line_no);
        if (line.size() < 8) fail(where, "record shorter than its number and count");
        int pairs = 0;
        for (char c : line.substr(5, 3)) {
            if (c == ' ') continue;
            if (c < '0' || c > '9') fail(where, "bad coordinate count");
            pairs = pairs * 10 + (c - '0');
        }
        if (pairs < 1) fail(where, "a glyph needs at least its bounds");
        std::string data = line.substr(8);
        // A long record carries on over the following lines.
        while (data.size() < static_cast<size_t>(2 * pairs)) {
            std::string more;
            if (!std::getline(in, more)) fail(where, "record ends before its coordinates");
            ++line_no;
            if (!more.empty() && more.back() == '\r') more.pop_back();
            data += more;
        }
        if (data.size() != static_cast<size_t>(2 * pairs)) {
            fail(where, "more coordinates than the count says");
        }
        Glyph g;
        g.left = to_cell(coordinate(data[0], where));
        g.right = to_cell(coordinate(data[1], where));
        if (g.left < 0 || g.right > 255 || g.left > g.right) fail(where, "bad glyph bounds");
        for (int i = 1; i < pairs; ++i) {
            char cx = data[2 * i], cy = data[2 * i + 1];
            if (cx == ' ' && cy == 'R') {
                g.points.push_back(kPenUp);
                continue;
            }
            int x = to_cell(coordinate(cx, where));
            int y = to_cell(coordinate(cy, where));
            // x is a signed byte in the file, and both index tables of 129 entries.
            if (x < 0 || x > 127 || y < 0 || y > 128) fail(where, "point outside the cell");
            g.points.push_back(static_cast<uint16_t>((x << 8) | y));
        }
        glyphs.push_back(std::move(g));
    }
    if (in.bad()) fail(path, "read error");
    return glyphs;
}

void put_word(std::string& out, uint16_t w) {
    out.push_back(static_cast<char>(w & 0xFF));
    out.push_back(static_cast<char>(w >> 8));
}

std::string build_font(const std::vector<Glyph>& glyphs, const std::string& path) {
    const int needed = kLastCode - kFirstCode + 1;
    if (static_cast<int>(glyphs.size()) < needed) {
        fail(path, "has " + std::to_string(glyphs.size()) + " glyphs; codes 32-126 need " +
                       std::to_string(needed));
    }
    std::vector<uint16_t> strokes = {0x4040, kEnd};  // the empty glyph, at offset 0
    std::vector<uint16_t> offsets(kCount - 1, 0);
    const Glyph degree = degree_sign(), diameter = diameter_sign();
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        const Glyph& g = code == kDegreeCode     ? degree
                         : code == kDiameterCode ? diameter
                                                 : glyphs[code - kFirstCode];
        offsets[code - 1] = static_cast<uint16_t>(strokes.size());
        strokes.push_back(static_cast<uint16_t>((g.left << 8) | g.right));
        strokes.insert(strokes.end(), g.points.begin(), g.points.end());
        strokes.push_back(kEnd);
        if (strokes.size() > static_cast<size_t>(kMaxStrokeWords)) {
            fail(path, "the glyphs need more than 7000 stroke words");
        }
    }
    std::string out;
    put_word(out, kCount);
    put_word(out, static_cast<uint16_t>(strokes.size() + 1));
    for (uint16_t o : offsets) put_word(out, o);
    for (uint16_t w : strokes) put_word(out, w);
    return out;
}

// Writes the whole file under a temporary name and renames it into place. The
// temporary name carries the process id: the font builds run in parallel and all
// write the same notice file.
void write_file(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + "." + std::to_string(static_cast<long>(getpid())) + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) fail(tmp, std::string("cannot create: ") + std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        fail(path, std::string("cannot write: ") + std::strerror(errno));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: hershey2fnt INPUT.jhf OUTPUT.FNT NOTICE.TXT\n");
        return 2;
    }
    try {
        std::vector<Glyph> glyphs = read_jhf(argv[1]);
        std::string font = build_font(glyphs, argv[1]);
        write_file(argv[2], font);
        write_file(argv[3], kNotice);
    } catch (const Failure& f) {
        std::fprintf(stderr, "hershey2fnt: %s\n", f.message.c_str());
        return 1;
    }
    return 0;
}
