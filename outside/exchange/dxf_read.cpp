// The DXF reader: a group-code scanner over the file's text and the interpretation of
// the header, layer table, blocks and entities in one pass.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "exchange/dxf.h"
#include "exchange/dxf_binary.h"
#include "exchange/dxf_curves.h"

namespace dxf {
namespace {

constexpr int kMaxInsertDepth = 16;
constexpr long kMaxPlaced = 10'000'000;  // entities placed from blocks, against block bombs
constexpr double kMaxCoordinate = 1e12;

struct pair_t {
    int code = 0;
    std::string_view value;
    int line = 0;  // line of the code
};

// Splits the text into lines and lines into pairs.
class scanner {
public:
    scanner(const char* data, size_t size) : p_(data), end_(data + size) {}
    // 1 a pair, 0 the end of the text before a code, -1 an error (message set). Comments
    // (group 999), wherever they stand, are passed over.
    int next(pair_t& out, std::string& error, int& error_line) {
        for (;;) {
            // Most code lines are a few digits, perhaps padded by blanks: read them in place.
            int code = 0;
            int r;
            if (fast_code(code)) {
                out.line = line_no_;
                r = value_line(code, out, error, error_line);
            } else {
                r = next_slow(out, error, error_line);
            }
            if (r != 1 || out.code != 999) return r;
        }
    }
    int line_no() const { return line_no_; }
    const char* text_end() const { return end_; }

private:
    // A code line of blanks, one to four digits and blanks read as the code; false (nothing
    // consumed) for anything else, which the general path reads or refuses.
    bool fast_code(int& code) {
        const char* q = p_;
        // The usual code line, one or two digits and its end, taken at once.
        if (end_ - q >= 3) {
            const unsigned d0 = static_cast<unsigned>(q[0] - '0'), d1 = static_cast<unsigned>(q[1] - '0');
            if (d0 < 10 && q[1] == '\n') {
                code = static_cast<int>(d0);
                p_ = q + 2;
                ++line_no_;
                return true;
            }
            if (d0 < 10 && d1 < 10 && q[2] == '\n') {
                code = static_cast<int>(d0 * 10 + d1);
                p_ = q + 3;
                ++line_no_;
                return true;
            }
        }
        while (q < end_ && *q == ' ') ++q;
        const char* digits = q;
        int c = 0;
        while (q < end_ && static_cast<unsigned>(*q - '0') < 10 && q - digits < 4) c = c * 10 + (*q++ - '0');
        if (q == digits || c > 1071) return false;
        while (q < end_ && (*q == ' ' || *q == '\t')) ++q;
        if (q < end_ && *q == '\r') ++q;
        if (q < end_ && *q != '\n') return false;
        p_ = q < end_ ? q + 1 : end_;
        ++line_no_;
        code = c;
        return true;
    }
    int next_slow(pair_t& out, std::string& error, int& error_line) {
        std::string_view code_line;
        if (!line(code_line)) return 0;
        out.line = line_no_;
        const std::string_view c = trim(code_line);
        int code = 0;
        const auto r = std::from_chars(c.data(), c.data() + c.size(), code);
        if (c.empty() || r.ec != std::errc() || r.ptr != c.data() + c.size() || code < 0 || code > 1071) {
            error = "bad group code \"" + std::string(c.substr(0, 20)) + "\"";
            error_line = line_no_;
            return -1;
        }
        return value_line(code, out, error, error_line);
    }
    // The value line of the code just read.
    int value_line(int code, pair_t& out, std::string& error, int& error_line) {
        std::string_view value;
        if (!line(value)) {
            error = "the file ends after a group code";
            error_line = line_no_;
            return -1;
        }
        out.code = code;
        out.value = value;
        return 1;
    }
    bool line(std::string_view& out) {
        if (p_ >= end_) return false;
        const char* nl = nullptr;
        if (end_ - p_ >= 8) {
            // Most lines are short: their end is looked for in the first eight bytes at once
            // (the lowest byte flagged is always a line end; the search goes on past them).
            static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
            uint64_t word;
            std::memcpy(&word, p_, 8);
            const uint64_t x = word ^ 0x0A0A0A0A0A0A0A0Au;
            const uint64_t ends = (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
            nl = ends != 0 ? p_ + std::countr_zero(ends) / 8
                           : static_cast<const char*>(std::memchr(p_ + 8, '\n', static_cast<size_t>(end_ - p_ - 8)));
        } else {
            nl = static_cast<const char*>(std::memchr(p_, '\n', static_cast<size_t>(end_ - p_)));
        }
        const char* stop = nl ? nl : end_;
        const char* e = stop;
        if (e > p_ && e[-1] == '\r') --e;
        out = std::string_view(p_, static_cast<size_t>(e - p_));
        p_ = nl ? nl + 1 : end_;
        ++line_no_;
        return true;
    }
    static std::string_view trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    }
    const char* p_;
    const char* end_;
    int line_no_ = 0;
};

// Most numbers of a file are plain decimals ("-12.375"). With at most 15 digits their
// digits make an exact whole number and their scale an exact power of ten, so one
// division gives the correctly rounded value; anything else is left to the full parser.
constexpr double kTens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A plain decimal of at most eight bytes (most of a file's: "-379.824"), its bytes in `w`
// from the lowest and what follows them after: the sign taken off, the point cut out and
// the digits made one number eight at a time. The same digits and scale as the loop's.
bool short_decimal(uint64_t w, int n, double& v) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kNibbles = 0x0F0F0F0F0F0F0F0Full;
    auto first_bytes = [](int count) { return count >= 8 ? ~0ull : (1ull << (8 * count)) - 1; };
    const bool negative = (w & 0xFF) == '-';
    if (negative) {
        w >>= 8;
        --n;
    }
    w &= first_bytes(n);
    // The top bit of each byte that is a point, and only there.
    const uint64_t x = w ^ 0x2E2E2E2E2E2E2E2Eull;
    const uint64_t points = ~(((x & kLow7) + kLow7) | x | kLow7) & first_bytes(n);
    int decimals = 0;
    if (points != 0) {
        const int at = std::countr_zero(points) / 8;
        decimals = n - 1 - at;
        const uint64_t below = w & first_bytes(at);
        w = at + 1 >= 8 ? below : below | ((w >> (8 * (at + 1))) << (8 * at));
        --n;
    }
    if (n <= 0) return false;
    const uint64_t used = first_bytes(n);
    // Each byte a digit: its high half 3 and its low half at most 9 (adding 6 carries out of
    // the half from 10 on, never into the next byte).
    if ((((w & ~kNibbles) ^ 0x3030303030303030ull) & used) != 0) return false;
    if ((((w & kNibbles) + 0x0606060606060606ull) & ~kNibbles & used) != 0) return false;
    // Leading zeros in front make eight digits, the first in the lowest byte.
    uint64_t d = (w & kNibbles) << (8 * (8 - n));
    d = d * 10 + (d >> 8);
    d = (((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    const double value = static_cast<double>(d) / kTens[decimals];
    v = negative ? -value : value;
    return true;
}

// `readable` ends the bytes that may be read past the number (the text's end).
bool plain_decimal(std::string_view s, double& v, const char* readable) {
    if (!s.empty() && s.size() <= 8 && readable - s.data() >= 8) {
        uint64_t w;
        std::memcpy(&w, s.data(), 8);
        return short_decimal(w, static_cast<int>(s.size()), v);
    }
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    // More than 19 digits wrap the sum, but such numbers are refused below anyway.
    uint64_t digits = 0;
    const char* whole = p;
    while (p < end && static_cast<unsigned>(*p - '0') < 10) digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
    const long whole_count = p - whole;
    long decimals = 0;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        while (p < end && static_cast<unsigned>(*p - '0') < 10) digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
        decimals = p - fraction;
    }
    const long count = whole_count + decimals;
    if (p != end || count == 0 || count > 15) return false;
    const double d = static_cast<double>(digits) / kTens[decimals];
    if (d > kMaxCoordinate) return false;
    v = negative ? -d : d;
    return true;
}

// The record types the reader tells apart, so that each is compared by name only once.
enum class tag : uint8_t {
    other, eof, endsec, line, lwpolyline, polyline, vertex, seqend, circle, arc, text, mtext, insert, attrib,
    dimension, hatch, ellipse, spline, point, face3d, solid
};

tag tag_of(std::string_view t) {
    static const std::pair<std::string_view, tag> kTags[] = {
        {"LINE", tag::line}, {"CIRCLE", tag::circle}, {"ARC", tag::arc}, {"TEXT", tag::text},
        {"LWPOLYLINE", tag::lwpolyline}, {"POLYLINE", tag::polyline}, {"VERTEX", tag::vertex},
        {"SEQEND", tag::seqend}, {"MTEXT", tag::mtext}, {"INSERT", tag::insert}, {"ATTRIB", tag::attrib},
        {"DIMENSION", tag::dimension}, {"HATCH", tag::hatch}, {"ELLIPSE", tag::ellipse}, {"SPLINE", tag::spline},
        {"POINT", tag::point}, {"3DFACE", tag::face3d}, {"SOLID", tag::solid}, {"ENDSEC", tag::endsec},
        {"EOF", tag::eof}};
    for (const auto& [name, t2] : kTags)
        if (name == t) return t2;
    return tag::other;
}

// The pairs of one record (from its code 0 to the next code 0).
struct record {
    std::string type;
    tag kind = tag::other;
    int line = 0;
    std::vector<pair_t> pairs;
};

void reset(entity& e);

class reader {
public:
    reader(const char* data, size_t size, sink& out) : scan_(data, size), out_(out) {}
    read_report run();

private:
    bool fail(int line, const std::string& message) {
        if (rep_.message.empty()) {
            rep_.line = line;
            rep_.message = message;
        }
        return false;
    }
    // Reads the next record into cur_ (false at an error or the end).
    bool next_record();
    bool number(const pair_t& p, double& v) {
        std::string_view s = p.value;
        // Most values end in a digit: a plain decimal is tried on them as they stand.
        if (!s.empty() && static_cast<unsigned>(s.back() - '0') < 10 && plain_decimal(s, v, scan_.text_end()))
            return true;
        // Blanks and tabs around a number are no part of it (writers pad with either).
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        if (plain_decimal(s, v, scan_.text_end())) return true;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v) ||
            std::fabs(v) > kMaxCoordinate)
            return fail(p.line + 1, "bad number \"" + std::string(p.value.substr(0, 30)) + "\"");
        return true;
    }
    bool integer(const pair_t& p, int& v) {
        double d = 0;
        if (!number(p, d)) return false;
        if (d < -2147483648.0 || d > 2147483647.0) return fail(p.line + 1, "bad number");
        v = static_cast<int>(d);
        return true;
    }
    bool section_header(const record& r);
    bool section_tables();
    bool section_blocks();
    bool section_entities();
    bool skip_section();
    // Reads the entity in cur_ (and for POLYLINE its vertices); `got` false when the
    // kind is not taken (counted). Leaves cur_ at the record after it.
    // Reads the entity in cur_ (and for POLYLINE and INSERT what follows it) and leaves
    // the next record in cur_. `what`: 1 an entity, 2 an insert, 0 not taken (counted).
    bool entity_from(entity& e, insert_ref& ins, int& what);
    bool deliver(const entity& e) {
        // Placing by blocks can carry numbers beyond what a file may hold.
        bool sane = std::fabs(e.radius) <= kMaxCoordinate && std::fabs(e.height) <= kMaxCoordinate &&
                    std::fabs(e.rotation) <= kMaxCoordinate && std::fabs(e.start_angle) <= kMaxCoordinate &&
                    std::fabs(e.end_angle) <= kMaxCoordinate && std::fabs(e.width_factor) <= kMaxCoordinate;
        for (const point& p : e.pts)
            sane = sane && std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate &&
                   std::fabs(p.z) <= kMaxCoordinate;
        for (const double b : e.bulges) sane = sane && std::fabs(b) <= kMaxCoordinate;
        if (!sane) {
            ++rep_.skipped["objects placed beyond the coordinate range"];
            return true;
        }
        // A block scaled to nothing on one axis leaves its circles without a size.
        if ((e.what == kind::circle || e.what == kind::arc) && !(e.radius > 0)) {
            ++rep_.skipped[e.what == kind::arc ? "ARC (radius not positive)" : "CIRCLE (radius not positive)"];
            return true;
        }
        ++rep_.entities;
        return out_.add(e) ? true : fail(cur_.line, "the drawing cannot take more objects");
    }
    bool place_insert(const insert_ref& ins, int depth, const double parent[12]);

    scanner scan_;
    sink& out_;
    read_report rep_;
    record cur_;
    record held_;  // the record of the entity being read
    bool at_end_ = false;
    std::map<std::string, block_def> blocks_;
    long placed_ = 0;
    pair_t pending_;
    bool have_pending_ = false;
    // Inside a block: where the further boundary paths of a hatch go.
    std::vector<entity>* pending_hatch_ = nullptr;
};

bool reader::next_record() {
    pair_t p;
    std::string err;
    int err_line = 0;
    if (!have_pending_) {
        const int r = scan_.next(p, err, err_line);
        if (r < 0) return fail(err_line, err);
        if (r == 0) return fail(scan_.line_no(), "the file ends before its EOF marker");
        if (p.code != 0) return fail(p.line, "a record must begin with group code 0");
    } else {
        p = pending_;
        have_pending_ = false;
    }
    std::string_view type = p.value;
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    cur_.type.assign(type.begin(), type.end());
    cur_.kind = tag_of(cur_.type);
    cur_.line = p.line;
    cur_.pairs.clear();
    if (cur_.kind == tag::eof) {
        // The end of the drawing: whatever a writer or a transfer left after it is not
        // read (blank lines, an end-of-file character, a trailer of its own).
        at_end_ = true;
        return true;
    }
    for (;;) {
        const int r = scan_.next(p, err, err_line);
        if (r < 0) return fail(err_line, err);
        if (r == 0) {
            if (cur_.kind == tag::eof) {
                at_end_ = true;
                return true;
            }
            return fail(scan_.line_no(), "the file ends before its EOF marker");
        }
        if (p.code == 0) {
            pending_ = p;
            have_pending_ = true;
            return true;
        }
        cur_.pairs.push_back(p);
    }
}

// ---- Sections ---------------------------------------------------------------------------

bool reader::skip_section() {
    for (;;) {
        if (!next_record()) return false;
        if (cur_.type == "ENDSEC") return true;
        if (at_end_) return fail(cur_.line, "the file ends inside a section");
    }
}

bool reader::section_header(const record& section) {
    // The variables (9) and their values follow the section's name within its record.
    std::string var;
    for (const pair_t& p : section.pairs) {
        if (p.code == 9) {
            var.assign(p.value.begin(), p.value.end());
        } else if (var == "$ACADVER" && p.code == 1) {
            rep_.version.assign(p.value.begin(), p.value.end());
        } else if (var == "$INSUNITS" && p.code == 70) {
            if (!integer(p, rep_.units)) return false;
        }
    }
    return skip_section();
}

bool reader::section_tables() {
    bool in_layers = false;
    for (;;) {
        if (!next_record()) return false;
        const std::string& t = cur_.type;
        if (t == "ENDSEC") return true;
        if (at_end_) return fail(cur_.line, "the file ends inside a section");
        if (t == "TABLE") {
            in_layers = false;
            for (const pair_t& p : cur_.pairs)
                if (p.code == 2 && p.value == "LAYER") in_layers = true;
        } else if (t == "ENDTAB") {
            in_layers = false;
        } else if (t == "LAYER" && in_layers) {
            layer_def l;
            bool named = false;
            for (const pair_t& p : cur_.pairs) {
                int v = 0;
                if (p.code == 2) {
                    l.name.assign(p.value.begin(), p.value.end());
                    named = true;
                } else if (p.code == 62) {
                    if (!integer(p, v)) return false;
                    l.off = v < 0;
                    l.colour = v < 0 ? -v : v;
                    if (l.colour < 1 || l.colour > 255) l.colour = 7;
                } else if (p.code == 70) {
                    if (!integer(p, v)) return false;
                    l.frozen = (v & 1) != 0;
                }
            }
            if (!named) return fail(cur_.line, "a layer without a name");
            out_.layer(l);
        }
    }
}

bool reader::section_blocks() {
    if (!next_record()) return false;
    for (;;) {
        if (cur_.type == "ENDSEC") return true;
        if (at_end_) return fail(cur_.line, "the file ends inside a section");
        if (cur_.type != "BLOCK") {
            if (!next_record()) return false;
            continue;
        }
        std::string name;
        block_def b;
        for (const pair_t& p : cur_.pairs) {
            if (p.code == 2) name.assign(p.value.begin(), p.value.end());
            if (p.code == 10 && !number(p, b.base.x)) return false;
            if (p.code == 20 && !number(p, b.base.y)) return false;
            if (p.code == 30 && !number(p, b.base.z)) return false;
        }
        if (!next_record()) return false;
        while (cur_.type != "ENDBLK") {
            if (cur_.type == "ENDSEC" || at_end_) return fail(cur_.line, "a block without its end");
            entity e;
            insert_ref ins;
            int what = 0;
            pending_hatch_ = &b.entities;
            const bool read = entity_from(e, ins, what);
            pending_hatch_ = nullptr;
            if (!read) return false;
            if (what == 1) b.entities.push_back(std::move(e));
            if (what == 2) b.inserts.push_back(std::move(ins));
        }
        if (!name.empty()) blocks_[name] = std::move(b);
        if (!next_record()) return false;
    }
}

bool reader::section_entities() {
    if (!next_record()) return false;
    static const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // One entity is reused for all, so that its buffers are not made anew each time.
    entity e;
    insert_ref ins;
    for (;;) {
        if (cur_.kind == tag::endsec) return true;
        if (at_end_) return fail(cur_.line, "the file ends inside a section");
        reset(e);
        ins = insert_ref{};
        int what = 0;
        if (!entity_from(e, ins, what)) return false;
        if (what == 1 && !deliver(e)) return false;
        if (what == 2) {
            // The sink may keep an INSERT whole (its block made once); else, and for the
            // pictures of dimensions, the block's objects are placed.
            if (!ins.dimension && blocks_.count(ins.block) != 0) {
                const int kept = out_.insert(ins, blocks_);
                if (kept < 0) return fail(cur_.line, "the drawing cannot take more objects");
                if (kept > 0) {
                    ++rep_.inserts_kept;
                    continue;
                }
            }
            ++rep_.inserts;
            if (!place_insert(ins, 0, identity)) return false;
        }
    }
}

// ---- Entities ---------------------------------------------------------------------------

// An entity as new, its buffers kept.
void reset(entity& e) {
    e.what = kind::line;
    e.layer.assign(1, '0');
    e.colour = 256;
    e.pts.clear();
    e.bulges.clear();
    e.closed = e.is_3d = false;
    e.radius = e.start_angle = e.end_angle = 0;
    e.text.clear();
    e.height = e.rotation = 0;
    e.width_factor = 1;
    e.halign = e.valign = 0;
    e.from_block = false;
    e.paper = false;
    // A hatch's paths and fill belong to it alone: kept, the next hatch would take them
    // too and fill the earlier areas again.
    e.paths.clear();
    e.solid = false;
}

// MTEXT's formatting reduced to its plain text: paragraph breaks and hard spaces become
// blanks, escaped characters stay, other format codes and grouping braces go.
std::string plain_mtext(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '{' || c == '}') continue;
        if (c != '\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        const char k = s[++i];
        if (k == 'P' || k == '~') {
            out += ' ';
        } else if (k == '\\' || k == '{' || k == '}') {
            out += k;
        } else {
            const size_t semi = s.find(';', i);
            if (k == 'L' || k == 'l' || k == 'O' || k == 'o' || k == 'K' || k == 'k') continue;
            if (semi == std::string::npos) break;
            i = semi;
        }
    }
    return out;
}

bool reader::entity_from(entity& e, insert_ref& ins, int& what) {
    what = 0;
    // The entity's record moves aside (its pairs point into the file's text), so that
    // what follows it can be read into cur_; the two buffers take turns.
    std::swap(held_, cur_);
    const record& r = held_;
    const std::string& type = r.type;
    const tag rt = r.kind;
    double x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0};
    double v40 = 0, v41 = 1, v42 = 1, v43 = 1, v50 = 0, v51 = 0, elevation = 0;
    int v70 = 0, v71 = 0, v72 = 0, v73 = 0;
    bool has_elevation = false;
    std::string t1, t3, name2;
    std::vector<point> lw;
    std::vector<double> lw_bulge;
    const bool curve = rt == tag::ellipse || rt == tag::spline || rt == tag::hatch;
    const bool lwpolyline = rt == tag::lwpolyline;
    curves::numbers nums;
    for (const pair_t& p : r.pairs) {
        const int c = p.code;
        // Newer releases end an MTEXT with an "Embedded Object" (group 101) that reuses
        // the codes of position, height and direction for other values.
        if (c == 101) break;
        double d = 0;
        if (curve && c >= 10 && c <= 99) {
            // Codes 60 to 99 hold whole numbers (counts, flags, types): one beyond an int
            // is refused with its line, as the entity's own counts are.
            if (c >= 60) {
                int whole = 0;
                if (!integer(p, whole)) return false;
                d = whole;
            } else if (!number(p, d)) {
                return false;
            }
            nums.emplace_back(c, d);
        }
        if (c == 8) e.layer.assign(p.value.begin(), p.value.end());
        else if (c == 62) { if (!integer(p, e.colour)) return false; }
        else if (c == 67) {
            int space = 0;
            if (!integer(p, space)) return false;
            e.paper = space == 1;
        }
        else if (c == 1) t1.assign(p.value.begin(), p.value.end());
        else if (c == 3) t3.append(p.value.begin(), p.value.end());
        else if (c == 2) name2.assign(p.value.begin(), p.value.end());
        else if (c >= 10 && c <= 13) {
            if (!number(p, d)) return false;
            x[c - 10] = d;
            if (c == 10 && lwpolyline) {
                lw.push_back(point{d, 0, 0});
                lw_bulge.push_back(0);
            }
        } else if (c >= 20 && c <= 23) {
            if (!number(p, d)) return false;
            y[c - 20] = d;
            if (c == 20 && lwpolyline && !lw.empty()) lw.back().y = d;
        } else if (c >= 30 && c <= 33) {
            if (!number(p, d)) return false;
            z[c - 30] = d;
        } else if (c == 38) { if (!number(p, elevation)) return false; has_elevation = true; }
        else if (c == 40) { if (!number(p, v40)) return false; }
        else if (c == 41) { if (!number(p, v41)) return false; }
        else if (c == 42) {
            if (!number(p, v42)) return false;
            if (lwpolyline && !lw_bulge.empty()) lw_bulge.back() = v42;
        } else if (c == 43) { if (!number(p, v43)) return false; }
        else if (c == 50) { if (!number(p, v50)) return false; }
        else if (c == 51) { if (!number(p, v51)) return false; }
        else if (c == 70) { if (!integer(p, v70)) return false; }
        else if (c == 71) { if (!integer(p, v71)) return false; }
        else if (c == 72) { if (!integer(p, v72)) return false; }
        else if (c == 73) { if (!integer(p, v73)) return false; }
    }
    if (e.colour < 0) e.colour = -e.colour;  // an entity on an "off" layer keeps its colour
    if (e.colour > 256) e.colour = 256;
    auto pt = [&](int i) { return point{x[i], y[i], has_elevation && i < 4 && z[i] == 0 ? elevation : z[i]}; };

    if (rt == tag::polyline) {
        // Its vertices follow as records of their own, up to SEQEND.
        e.what = kind::polyline;
        e.closed = (v70 & 1) != 0;
        e.is_3d = (v70 & 8) != 0;
        const bool mesh = (v70 & (16 | 64)) != 0;
        for (;;) {
            if (!next_record()) return false;
            if (at_end_) return fail(cur_.line, "a polyline without its end");
            if (cur_.kind != tag::vertex) break;
            point v{0, 0, 0};
            double bulge = 0;
            int flags = 0;
            for (const pair_t& p : cur_.pairs) {
                if (p.code == 10 && !number(p, v.x)) return false;
                if (p.code == 20 && !number(p, v.y)) return false;
                if (p.code == 30 && !number(p, v.z)) return false;
                if (p.code == 42 && !number(p, bulge)) return false;
                if (p.code == 70 && !integer(p, flags)) return false;
            }
            if (flags & 16) continue;  // spline frame points are not drawn
            if (!e.is_3d && v.z == 0) v.z = z[0];
            e.pts.push_back(v);
            e.bulges.push_back(bulge);
        }
        if (cur_.kind == tag::seqend && !next_record()) return false;
        if (mesh) {
            ++rep_.skipped[(v70 & 64) ? "POLYLINE (polyface mesh)" : "POLYLINE (mesh)"];
            return true;
        }
        if (e.pts.size() < 2) {
            ++rep_.skipped["POLYLINE (fewer than two vertices)"];
            return true;
        }
        what = 1;
        return true;
    }
    if (rt == tag::insert) {
        ins.block = name2;
        ins.at = pt(0);
        ins.sx = v41;
        ins.sy = v42;
        ins.sz = v43;
        ins.rotation = v50;
        ins.layer = e.layer;
        ins.colour = e.colour;
        ins.paper = e.paper;
        if (v70 > 1 || v71 > 1) ++rep_.notes["INSERT arrays placed once"];
        // Attributes follow as records of their own, up to SEQEND.
        bool attributes = false;
        for (const pair_t& p : r.pairs)
            if (p.code == 66 && p.value.find('1') != std::string_view::npos) attributes = true;
        if (!next_record()) return false;
        if (attributes) {
            while (cur_.kind == tag::attrib) {
                ++rep_.skipped["ATTRIB"];
                if (!next_record()) return false;
            }
            if (cur_.kind == tag::seqend && !next_record()) return false;
        }
        what = 2;
        return true;
    }

    if (rt == tag::dimension) {
        // Its picture is an anonymous block, placed as drawn.
        if (!next_record()) return false;
        if (name2.empty()) {
            ++rep_.skipped["DIMENSION (no block)"];
            return true;
        }
        ins.block = name2;
        ins.layer = e.layer;
        ins.colour = e.colour;
        ins.paper = e.paper;
        ins.dimension = true;
        ++rep_.notes["DIMENSION as its block"];
        what = 2;
        return true;
    }

    // Every other kind is one record.
    if (!next_record()) return false;
    if (rt == tag::hatch) {
        std::vector<entity> paths;
        if (!curves::hatch(nums, e, paths)) {
            ++rep_.skipped["HATCH (boundary not read)"];
            return true;
        }
        if (pending_hatch_ != nullptr) {
            // Inside a block: its boundary, drawn with the block's other objects.
            for (size_t i = 0; i + 1 < paths.size(); ++i) pending_hatch_->push_back(paths[i]);
            e = paths.back();
            ++rep_.notes["HATCH as its boundary"];
            what = 1;
            return true;
        }
        // The drawing's own: its paths and its pattern, for an area texture over them.
        e.what = kind::hatch;
        for (const entity& path : paths) e.paths.push_back(hatch_path{path.pts, path.bulges});
        curves::hatch_pattern(nums, &e.solid, &e.rotation, &e.height);
        ++rep_.notes["HATCH as an area texture"];
        what = 1;
        return true;
    }
    if (rt == tag::line) {
        e.what = kind::line;
        e.pts = {pt(0), pt(1)};
    } else if (rt == tag::lwpolyline) {
        e.what = kind::polyline;
        for (point& p : lw) p.z = elevation;
        e.pts = std::move(lw);
        e.bulges = std::move(lw_bulge);
        e.closed = (v70 & 1) != 0;
        if (e.pts.size() < 2) {
            ++rep_.skipped["LWPOLYLINE (fewer than two vertices)"];
            return true;
        }
    } else if (rt == tag::circle || rt == tag::arc) {
        e.what = rt == tag::arc ? kind::arc : kind::circle;
        e.pts = {pt(0)};
        e.radius = v40;
        e.start_angle = v50;
        e.end_angle = v51;
        if (!(v40 > 0)) {
            ++rep_.skipped[type + " (radius not positive)"];
            return true;
        }
    } else if (rt == tag::text || rt == tag::mtext) {
        e.what = kind::text;
        // Aligned (72 = 3) and fit (72 = 5) text runs from the first alignment point to
        // the second, which give its direction and length; the other justifications
        // place the text at the second point alone.
        const bool between = rt == tag::text && (v72 == 3 || v72 == 5) && v73 == 0;
        const bool aligned = rt == tag::text && (v72 != 0 || v73 != 0) && !between;
        e.pts = {aligned ? pt(1) : pt(0)};
        e.height = v40;
        e.rotation = v50;
        if (between && (x[1] != x[0] || y[1] != y[0])) {
            e.pts.push_back(pt(1));
            e.rotation = std::atan2(y[1] - y[0], x[1] - x[0]) * 180 / M_PI;
        }
        if (rt == tag::text) {
            e.text = t1;
            e.width_factor = v41 > 0 ? v41 : 1;
            e.halign = v72;
            e.valign = v73;
        } else {
            e.text = plain_mtext(t3 + t1);
            if (x[1] != 0 || y[1] != 0) e.rotation = std::atan2(y[1], x[1]) * 180 / M_PI;
            // The attachment point (1-9: top, middle, bottom rows; left, centre, right).
            const int a = v71 >= 1 && v71 <= 9 ? v71 : 1;
            e.halign = (a - 1) % 3;
            e.valign = 3 - (a - 1) / 3;
            ++rep_.notes["MTEXT as plain text"];
        }
    } else if (rt == tag::ellipse) {
        if (!curves::ellipse(nums, e)) {
            ++rep_.skipped["ELLIPSE (no size)"];
            return true;
        }
        ++rep_.notes["ELLIPSE as a polyline"];
    } else if (rt == tag::spline) {
        if (!curves::spline(nums, e)) {
            ++rep_.skipped["SPLINE (no points)"];
            return true;
        }
        ++rep_.notes["SPLINE as a polyline"];
    } else if (rt == tag::point) {
        e.what = kind::point;
        e.pts = {pt(0)};
    } else if (rt == tag::face3d || rt == tag::solid) {
        e.what = rt == tag::solid ? kind::solid : kind::face;
        e.pts = {pt(0), pt(1), pt(2), pt(3)};
    } else {
        ++rep_.skipped[type];
        return true;
    }
    what = 1;
    return true;
}

// A placed point: m is a 3x4 matrix (rows x, y, z; the last column the offset).
point apply(const double m[12], const point& p) {
    return point{m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                 m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

void multiply(const double a[12], const double b[12], double out[12]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double v = c == 3 ? a[r * 4 + 3] : 0;
            for (int k = 0; k < 3; ++k) v += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = v;
        }
    }
}

double angle_of(const point& from, const point& to) { return std::atan2(to.y - from.y, to.x - from.x) * 180 / M_PI; }

// The entity placed by the matrix.
entity placed(const entity& src, const double m[12]) {
    entity e = src;
    for (point& p : e.pts) p = apply(m, p);
    const double sx = std::hypot(m[0], m[4]), sy = std::hypot(m[1], m[5]);
    const bool mirrored = m[0] * m[5] - m[1] * m[4] < 0;
    const double turn = std::atan2(m[4], m[0]) * 180 / M_PI;
    if (e.what == kind::circle || e.what == kind::arc) {
        const point c = src.pts[0];
        const double a0 = src.start_angle * M_PI / 180, a1 = src.end_angle * M_PI / 180;
        const point s = apply(m, point{c.x + src.radius * std::cos(a0), c.y + src.radius * std::sin(a0), c.z});
        const point t = apply(m, point{c.x + src.radius * std::cos(a1), c.y + src.radius * std::sin(a1), c.z});
        e.radius = src.radius * std::sqrt(sx * sy);
        e.start_angle = angle_of(e.pts[0], mirrored ? t : s);
        e.end_angle = angle_of(e.pts[0], mirrored ? s : t);
    } else if (e.what == kind::text) {
        e.height = src.height * sy;
        e.rotation = src.rotation + turn;
    } else if (e.what == kind::polyline && mirrored) {
        for (double& b : e.bulges) b = -b;
    }
    e.from_block = true;
    return e;
}

bool reader::place_insert(const insert_ref& ins, int depth, const double parent[12]) {
    const auto it = blocks_.find(ins.block);
    if (it == blocks_.end()) {
        ++rep_.skipped["INSERT (block not defined)"];
        return true;
    }
    if (depth >= kMaxInsertDepth) {
        ++rep_.skipped["INSERT (nested too deeply)"];
        return true;
    }
    const block_def& b = it->second;
    const double r = ins.rotation * M_PI / 180, c = std::cos(r), s = std::sin(r);
    // at + R * S * (p - base)
    const double local[12] = {c * ins.sx, -s * ins.sy, 0, 0, s * ins.sx, c * ins.sy, 0, 0, 0, 0, ins.sz, 0};
    double shifted[12];
    std::copy(local, local + 12, shifted);
    const point moved = apply(local, point{-b.base.x, -b.base.y, -b.base.z});
    shifted[3] = moved.x + ins.at.x;
    shifted[7] = moved.y + ins.at.y;
    shifted[11] = moved.z + ins.at.z;
    double m[12];
    multiply(parent, shifted, m);
    for (const entity& src : b.entities) {
        if (++placed_ > kMaxPlaced) return fail(cur_.line, "blocks place too many objects");
        if (placed_ % sink::kExpandingStep == 0 && !out_.expanding(placed_))
            return fail(cur_.line, "stopped while placing the objects of blocks");
        entity e = placed(src, m);
        // Entities of layer "0" and colour by block take the insert's.
        if (e.layer == "0") e.layer = ins.layer;
        if (e.colour == 0) e.colour = ins.colour;
        e.paper = ins.paper;
        if (!deliver(e)) return false;
    }
    for (const insert_ref& inner : b.inserts) {
        insert_ref i = inner;
        if (i.layer == "0") i.layer = ins.layer;
        if (i.colour == 0) i.colour = ins.colour;
        i.paper = ins.paper;
        if (!place_insert(i, depth + 1, m)) return false;
    }
    return true;
}

read_report reader::run() {
    bool seen_eof = false;
    if (!next_record()) return rep_;
    while (!seen_eof) {
        if (cur_.type == "EOF") {
            seen_eof = true;
            break;
        }
        if (cur_.type != "SECTION") return fail(cur_.line, "\"" + cur_.type.substr(0, 20) + "\" outside a section"), rep_;
        std::string name;
        for (const pair_t& p : cur_.pairs)
            if (p.code == 2) name.assign(p.value.begin(), p.value.end());
        bool ok = true;
        if (name == "HEADER") ok = section_header(cur_);
        else if (name == "TABLES") ok = section_tables();
        else if (name == "BLOCKS") ok = section_blocks();
        else if (name == "ENTITIES") ok = section_entities();
        else ok = skip_section();
        if (!ok) return rep_;
        if (at_end_) return fail(cur_.line, "the file ends inside a section"), rep_;
        if (!next_record()) return rep_;
    }
    rep_.ok = true;
    return rep_;
}

// The line ends in [from, to), eight bytes at a time: the pre-scan of a large file counts
// the lines of most of it, and a byte-wise count took more time than the search itself.
size_t count_line_ends(const char* from, const char* to) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    size_t n = 0;
    const char* p = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time: each byte's count of line ends in a lane of its own (at most
    // 255 rounds), the lanes added up after.
    const __m128i line_end = _mm_set1_epi8('\n');
    while (to - p >= 16) {
        __m128i counts = _mm_setzero_si128();
        for (int round = 0; round < 255 && to - p >= 16; ++round, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, line_end));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        n += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; to - p >= 8; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        w ^= kOnes * '\n';  // a line end becomes a zero byte
        // The top bit of each byte set where the byte is zero, and only there.
        const uint64_t zero = ~(((w & kLow7) + kLow7) | w | kLow7);
        n += static_cast<size_t>(((zero >> 7) * kOnes) >> 56);
    }
    for (; p < to; ++p) n += *p == '\n';
    return n;
}

// The first "67" from `p` on (both bytes before `end`), or null: a '6' alone is in most
// coordinates, so the pair is looked for sixteen places at a time where the vector unit is.
const char* find_67(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i six = _mm_set1_epi8('6'), seven = _mm_set1_epi8('7');
    for (; end - p >= 17; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const int hits = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, six), _mm_cmpeq_epi8(b, seven)));
        if (hits != 0) return p + std::countr_zero(static_cast<unsigned>(hits));
    }
#endif
    for (; end - p >= 2; ++p)
        if (p[0] == '6' && p[1] == '7') return p;
    return nullptr;
}

}  // namespace

bool may_name_paper_space(const char* data, size_t size) {
    if (is_binary(data, size)) return true;
    // A line of blanks, leading zeros and 67, ended by blanks: as the scanner reads codes.
    // The scanner takes lines in pairs, a code and its value, so only a line of an even
    // number (from 0) is a code; a value of 67 (a coordinate, a height) is not.
    const char* const end = data + size;
    const char* counted = data;  // lines before here are counted in `lines`
    size_t lines = 0;
    for (const char* p = data; p + 1 < end; ++p) {
        p = find_67(p, end);
        if (p == nullptr) return false;
        const char* b = p;
        while (b > data && b[-1] == '0') --b;
        while (b > data && (b[-1] == ' ' || b[-1] == '\t')) --b;
        if (b > data && b[-1] != '\n') continue;
        const char* a = p + 2;
        while (a < end && (*a == ' ' || *a == '\t' || *a == '\r')) ++a;
        if (a != end && *a != '\n') continue;
        lines += count_line_ends(counted, b);
        counted = b;
        if (lines % 2 == 0) return true;
    }
    return false;
}

read_report read(const char* data, size_t size, sink& out) {
    if (!is_binary(data, size)) {
        reader r(data, size, out);
        return r.run();
    }
    std::string text;
    std::vector<uint32_t> offsets;
    std::string error;
    size_t error_at = 0;
    read_report rep;
    if (!binary_to_text(data, size, text, offsets, error, error_at)) {
        rep.binary = true;
        rep.byte = static_cast<long>(error_at);
        rep.message = error;
        return rep;
    }
    reader r(text.data(), text.size(), out);
    rep = r.run();
    rep.binary = true;
    if (!rep.ok) {
        // The line of the text form names the group in the file.
        const size_t line = rep.line > 0 ? static_cast<size_t>(rep.line - 1) : 0;
        rep.byte = offsets.empty() ? 0 : static_cast<long>(offsets[std::min(line, offsets.size() - 1)]);
        rep.line = 0;
    }
    return rep;
}

}  // namespace dxf
