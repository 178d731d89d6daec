// Tablet templates and tablet reports.
#include "tablet_template.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// A larger text is refused before it is split into lines.
constexpr size_t kMaxTemplate = 64 * 1024;
constexpr int kMaxGrid = 64;
// Leaves room for the terminating zero in the 260-byte text buffer that a poll fills, so a
// square's text is never cut there.
constexpr size_t kMaxText = 259;
constexpr size_t kMaxReportLine = 64;

// Takes the next blank-separated word and accepts it only when the whole word is a decimal number
// from lo to hi, so "12x" fails. errno is cleared first because strtol sets it on overflow but
// never resets it. On failure *v keeps its old value.
bool read_long(std::istringstream& in, long lo, long hi, long* v) {
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || end == word.c_str() || *end != '\0' || n < lo || n > hi) return false;
    *v = n;
    return true;
}

// Reads x1 y1 x2 y2, all held to the same limits, which must fit in 32 bits for the casts below.
// The rectangle is written only once all four have been read.
bool read_rect(std::istringstream& in, long lo, long hi, tablet_rect* r) {
    long a, b, c, d;
    if (!read_long(in, lo, hi, &a) || !read_long(in, lo, hi, &b) || !read_long(in, lo, hi, &c) ||
        !read_long(in, lo, hi, &d))
        return false;
    r->x1 = static_cast<int32_t>(a);
    r->y1 = static_cast<int32_t>(b);
    r->x2 = static_cast<int32_t>(c);
    r->y2 = static_cast<int32_t>(d);
    return true;
}

// The corners may be given in either order, and points on the edges count as inside.
bool inside(const tablet_rect& r, int32_t x, int32_t y) {
    return x >= std::min(r.x1, r.x2) && x <= std::max(r.x1, r.x2) && y >= std::min(r.y1, r.y2) &&
           y <= std::max(r.y1, r.y2);
}

// The stream still holds the blank after the last word read, so leading blanks are dropped. Blanks
// within and after the text are kept.
std::string rest_of(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    const size_t first = rest.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : rest.substr(first);
}

// Linear map of t from t1..t2 onto d1..d2, rounded to the nearest unit. With 0..1000 onto 0..500,
// 250 gives 125; with the tablet corners reversed, 1000..0, it gives f = 0.75 and 375. t1 and t2
// must differ, which the parser ensures for the tablet area.
int32_t scale(int32_t t, int32_t t1, int32_t t2, int32_t d1, int32_t d2) {
    const double f = (static_cast<double>(t) - t1) / (static_cast<double>(t2) - t1);
    const double v = std::llround(d1 + f * (static_cast<double>(d2) - d1));
    return static_cast<int32_t>(std::max<double>(INT32_MIN, std::min<double>(INT32_MAX, v)));
}

}  // namespace

// Builds the template in a local copy and moves it to *out only at the end, so a failed parse
// leaves the caller's template as it was. `why` is written on failure only and must not be null.
bool tablet_template_parse(const std::string& text, tablet_template* out, std::string* why) {
    auto fail = [&](int line, const char* what) {
        *why = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    if (text.size() > kMaxTemplate) return fail(0, "the file is too large for a tablet template");
    tablet_template t;
    bool header = false, drawing = false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The cast keeps bytes above 127, as in UTF-8 names, from comparing as negative where char
        // is signed and being refused.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 32 && c != '\t') return fail(number, "a control character");
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        // The first line that is neither blank nor a comment must be the header; a second header
        // further down ends as an unknown line.
        if (!header) {
            long version = 0;
            if (word != "KRDTF" || !read_long(in, 1, 1, &version)) return fail(number, "not a tablet template");
            header = true;
            continue;
        }
        if (word == "port") {
            long baud = 9600;
            if (!(in >> t.port) || t.port.size() > 255) return fail(number, "a port needs a device path");
            std::string more;
            // The baud rate is optional. Its word is already taken from the line by this test, so
            // it gets a stream of its own for read_long.
            if (in >> more) {
                std::istringstream b(more);
                if (!read_long(b, 50, 4000000, &baud)) return fail(number, "a bad baud rate");
            }
            t.baud = static_cast<int32_t>(baud);
        } else if (word == "drawing") {
            // Tablet corners sharing an x or a y are refused because scale() divides by their
            // difference. The drawing corners may coincide.
            if (!read_rect(in, 0, 65535, &t.tablet_area) || !read_rect(in, INT32_MIN, INT32_MAX, &t.drawing_area) ||
                t.tablet_area.x1 == t.tablet_area.x2 || t.tablet_area.y1 == t.tablet_area.y2)
                return fail(number, "a drawing area needs two tablet corners and two drawing corners");
            drawing = true;
        } else if (word == "menu") {
            long rows, columns;
            // Equal corners are refused here too: tablet_map divides by the menu's width and
            // height.
            if (!read_rect(in, 0, 65535, &t.menu_area) || !read_long(in, 1, kMaxGrid, &rows) ||
                !read_long(in, 1, kMaxGrid, &columns) || t.menu_area.x1 == t.menu_area.x2 ||
                t.menu_area.y1 == t.menu_area.y2)
                return fail(number, "a menu needs two tablet corners, rows and columns (1-64)");
            t.has_menu = true;
            t.rows = static_cast<int16_t>(rows);
            t.columns = static_cast<int16_t>(columns);
        } else if (word == "square") {
            long row, column;
            std::string kind;
            // The menu line must come first, since its rows and columns are the limits for the
            // square's position.
            if (!t.has_menu) return fail(number, "a square before the menu");
            if (!read_long(in, 1, t.rows, &row) || !read_long(in, 1, t.columns, &column) || !(in >> kind) ||
                (kind != "macro" && kind != "keys"))
                return fail(number, "a square needs a row, a column and \"macro\" or \"keys\"");
            tablet_square s;
            s.row = static_cast<int16_t>(row);
            s.column = static_cast<int16_t>(column);
            s.keys = kind == "keys";
            s.text = rest_of(in);
            if (s.text.empty() || s.text.size() > kMaxText) return fail(number, "a square's text is empty or too long");
            t.squares.push_back(std::move(s));
        } else {
            return fail(number, "an unknown line");
        }
    }
    if (!header) return fail(number, "not a tablet template");
    if (t.port.empty()) return fail(number, "no port");
    if (!drawing) return fail(number, "no drawing area");
    *out = std::move(t);
    return true;
}

// Writes the form the parser reads, with the menu ahead of its squares as the parser requires.
// Comments and blank lines of the source file are not kept.
std::string tablet_template_text(const tablet_template& t) {
    std::ostringstream o;
    o << "KRDTF 1\nport " << t.port << ' ' << t.baud << '\n';
    const tablet_rect& a = t.tablet_area;
    const tablet_rect& d = t.drawing_area;
    o << "drawing " << a.x1 << ' ' << a.y1 << ' ' << a.x2 << ' ' << a.y2 << ' ' << d.x1 << ' ' << d.y1 << ' '
      << d.x2 << ' ' << d.y2 << '\n';
    if (t.has_menu) {
        const tablet_rect& m = t.menu_area;
        o << "menu " << m.x1 << ' ' << m.y1 << ' ' << m.x2 << ' ' << m.y2 << ' ' << t.rows << ' ' << t.columns
          << '\n';
        for (const tablet_square& s : t.squares)
            o << "square " << s.row << ' ' << s.column << ' ' << (s.keys ? "keys " : "macro ") << s.text << '\n';
    }
    return o.str();
}

// The menu is tested first, so where it overlaps the drawing area it wins, even on a square with
// nothing assigned. Kind 0 tells DigtPoll to go on to the next queued report.
tablet_event tablet_map(const tablet_template& t, int32_t tx, int32_t ty, int16_t buttons) {
    tablet_event e;
    if (t.has_menu && inside(t.menu_area, tx, ty)) {
        if (buttons == 0) return e;  // a menu square acts on a press only
        const tablet_rect& m = t.menu_area;
        const int64_t w = std::abs(int64_t{m.x2} - m.x1), h = std::abs(int64_t{m.y2} - m.y1);
        const int64_t fx = std::abs(int64_t{tx} - m.x1), fy = std::abs(int64_t{ty} - m.y1);
        // Distance is measured from the y1 corner, so row 1 lies there even when y1 is the larger
        // value. With 4 rows over a height of 100, an offset of 30 gives 120 / 100 = 1, hence row
        // 2. An offset of 100 would give a fifth row, and the min keeps it in row 4.
        const int row = static_cast<int>(std::min<int64_t>(t.rows - 1, fy * t.rows / h)) + 1;
        const int column = static_cast<int>(std::min<int64_t>(t.columns - 1, fx * t.columns / w)) + 1;
        // If two squares share a position, the first in the template is used.
        for (const tablet_square& s : t.squares)
            if (s.row == row && s.column == column) {
                e.kind = s.keys ? 5 : 4;
                e.text = s.text;
                return e;
            }
        return e;
    }
    if (!inside(t.tablet_area, tx, ty)) return e;
    const tablet_rect& a = t.tablet_area;
    const tablet_rect& d = t.drawing_area;
    e.kind = 6;
    e.buttons = buttons;
    e.x = scale(tx, a.x1, a.x2, d.x1, d.x2);
    e.y = scale(ty, a.y1, a.y2, d.y1, d.y2);
    return e;
}

// `pending` carries an unfinished line from one call to the next, so a report split between two
// reads is still joined.
void tablet_reports(std::string* pending, const char* bytes, size_t count, std::vector<tablet_report>* out) {
    for (size_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            // A line longer than any report is noise: it is dropped up to its end.
            if (pending->size() <= kMaxReportLine) pending->push_back(c);
            continue;
        }
        // An empty line is normal: after CR LF the LF finds nothing pending. Storing stops at 65
        // characters, one over the limit, and that extra one marks the line as too long.
        if (pending->empty() || pending->size() > kMaxReportLine) {
            pending->clear();
            continue;
        }
        long v[3];
        const char* p = pending->c_str();
        bool good = true;
        for (int k = 0; k < 3 && good; ++k) {
            char* end = nullptr;
            errno = 0;
            v[k] = std::strtol(p, &end, 10);
            // The first two numbers must end at a comma and the third at the end of the line, so
            // "100,200,1" passes while "100,200" and "100,200,1,5" do not.
            good = errno == 0 && end != p && *end == (k < 2 ? ',' : '\0');
            p = end + (k < 2 ? 1 : 0);
        }
        if (good && v[0] >= 0 && v[0] <= 65535 && v[1] >= 0 && v[1] <= 65535 && v[2] >= 0 && v[2] <= 15)
            out->push_back({static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int16_t>(v[2])});
        pending->clear();
    }
}
