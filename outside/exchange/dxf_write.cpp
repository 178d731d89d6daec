// The DXF writer: an R12 ASCII file (header extents, line type, layer and text style
// tables, entities), which every program that reads DXF takes, its R10 form, or the
// structured form of releases 13, 14 and 2000 (handles, subclasses, block records).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "exchange/dxf.h"
#include "exchange/dxf_binary.h"
#include "kr/files.h"

namespace dxf {

std::string clean_name(const std::string& name, const std::string& fallback) {
    std::string out;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool bad = c < 0x20 || c == 0x7f || std::string_view("<>/\\\":;?*|=`,").find(ch) != std::string_view::npos;
        out += bad ? '_' : ch;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? fallback : out;
}

std::string text_with_sign_codes(std::string_view text, const sign_bytes& signs) {
    auto code_of = [&](char ch) -> char {
        if (signs.diameter.find(ch) != std::string_view::npos) return 'c';
        if (signs.degree.find(ch) != std::string_view::npos) return 'd';
        if (signs.plus_minus.find(ch) != std::string_view::npos) return 'p';
        return 0;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (const char code = code_of(ch)) {
            out += "%%";
            out += code;
        } else if (ch == '%' && i + 1 < text.size() && (text[i + 1] == '%' || code_of(text[i + 1]) != 0)) {
            out += "%%%";
        } else {
            out += ch;
        }
    }
    return out;
}

std::string text_from_sign_codes(std::string_view text, const sign_bytes& signs) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '%') {
            const char code = static_cast<char>(text[i + 2] | 0x20);
            const std::string_view sign = code == 'c' ? signs.diameter : code == 'd' ? signs.degree
                                          : code == 'p' ? signs.plus_minus : std::string_view{};
            if (text[i + 2] == '%' || !sign.empty()) {
                out += text[i + 2] == '%' ? '%' : sign[0];
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Handles (release 13 and later): the tables, the two spaces and the dictionaries have
// fixed ones below 0x40, layers take 0x40 onwards (at most 256 of them), entities 0x200
// onwards.
namespace {
constexpr unsigned long kFirstLayerHandle = 0x40, kFirstEntityHandle = 0x200;
constexpr const char* kModelSpaceRecord = "1F";
// Text waiting to be streamed goes to the file in pieces of about this size.
constexpr size_t kStreamPiece = size_t{1} << 20;
// Group codes run from 0 to 1071.
constexpr int kCodes = 1072;
// Every this many bytes the disk is asked to catch up (kr::file_write_behind).
constexpr uint64_t kWriteBehindStep = uint64_t{8} << 20;

std::string hex(unsigned long v) {
    char b[24];
    char* e = b + sizeof b;
    char* p = e;
    do {
        *--p = "0123456789ABCDEF"[v & 15];
        v >>= 4;
    } while (v != 0);
    return std::string(p, static_cast<size_t>(e - p));
}
}  // namespace

writer::writer(int precision, int release)
    : precision_(precision < 0 ? 0 : precision > 16 ? 16 : precision), release_(release), structured_(release >= 13),
      owners_(release >= 15), next_handle_(kFirstEntityHandle) {
    smallest_ = 0.5 * std::pow(10.0, -precision_);
}

writer::~writer() {
    // A file left unfinished is abandoned: its temporary file goes, the target stays.
    if (file_ != 0) CloseHandle(HANDLE(file_));
}

const char* writer::version() const {
    if (release_ >= 15) return "AC1015";
    if (release_ == 14) return "AC1014";
    if (release_ == 13) return "AC1012";
    return release_ >= 11 ? "AC1009" : "AC1006";
}

void writer::owner_pair(const std::string& h, std::string& to) const {
    if (owners_) pair(330, h, to);
}

std::string writer::handle() { return hex(next_handle_++); }

void writer::head2000(const char* type, const entity& e, std::string& to, const char* owner) {
    if (&to == &unwritten_) {  // counted, not written
        ++next_handle_;
        return;
    }
    pair(0, type, to);
    pair(5, handle(), to);
    owner_pair(owner ? owner : this->owner(), to);
    pair(100, "AcDbEntity", to);
    pair(8, e.layer, to);
    if (e.colour >= 1 && e.colour <= 255) pair(62, std::to_string(e.colour), to);
}

void writer::pair(int code, std::string_view v, std::string& to) const {
    if (&to == &unwritten_) return;
    // The code right-aligned in three places ("%3d"), then its line end: made once for
    // every code the format has.
    struct code_lines {
        char text[kCodes][8];
        uint8_t size[kCodes];
        code_lines() {
            for (int k = 0; k < kCodes; ++k) size[k] = static_cast<uint8_t>(std::snprintf(text[k], 8, "%3d\n", k));
        }
    };
    static const code_lines lines;
    if (code >= 0 && code < kCodes) {
        to.append(lines.text[code], lines.size[code]);
    } else {
        char b[16];
        std::snprintf(b, sizeof b, "%3d\n", code);
        to += b;
    }
    // A value is one line: line breaks inside it would end the pair (and a NUL would end
    // it in the binary form).
    const size_t start = to.size();
    to.append(v);
    for (size_t i = start; i < to.size(); ++i)
        if (to[i] == '\n' || to[i] == '\r' || to[i] == '\0') to[i] = ' ';
    to += '\n';
}

namespace {

// `v` with `precision` (0 to 9) decimals, as "%.*f" writes it (the exact value rounded
// half to even), into `out`: its length, or 0 when the quick way cannot be sure of the
// rounding. The value times the power of ten is taken in the 64-bit mantissa of long
// double, whose error (under 2^-63 of it) can only change the rounding where the exact
// product lies that close to a half: such values, very large ones, and the few that are
// not numbers are left to the exact formatter.
size_t quick_fixed(double v, int precision, char* out) {
    static_assert(std::numeric_limits<long double>::digits >= 64);
    static constexpr long double kPowers[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L};
    static constexpr uint64_t kWhole[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    if (precision < 0 || precision > 9) return 0;
    const long double scaled = static_cast<long double>(v) * kPowers[precision];
    const long double size = scaled < 0 ? -scaled : scaled;
    if (!(size < 1e15L)) return 0;
    const long double below = std::floor(size), part = size - below;
    const long double margin = 1e-9L + size * 0x1p-58L;
    if (part > 0.5L - margin && part < 0.5L + margin) return 0;
    const uint64_t rounded = static_cast<uint64_t>(below) + (part > 0.5L ? 1 : 0);
    if (rounded == 0 && std::signbit(v)) return 0;  // "-0.000": the exact way's business
    char digits[32];
    char* d = digits + sizeof digits;
    uint64_t whole = rounded / kWhole[precision], fraction = rounded % kWhole[precision];
    for (int i = 0; i < precision; ++i, fraction /= 10) *--d = static_cast<char>('0' + fraction % 10);
    if (precision > 0) *--d = '.';
    do {
        *--d = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (std::signbit(v)) *--d = '-';
    const size_t n = static_cast<size_t>(digits + sizeof digits - d);
    std::memcpy(out, d, n);
    return n;
}

}  // namespace

void writer::num(int code, double v, std::string& to) const {
    if (&to == &unwritten_) return;
    if (std::fabs(v) < smallest_) v = 0;  // no "-0.000000"
    // The fixed form "%.*f" gives, made without the C library's formatter; as long as it
    // held before (63 characters: only values far beyond any drawing's reach are longer).
    char b[400];
    if (const size_t quick = quick_fixed(v, precision_, b)) {
        pair(code, std::string_view(b, quick), to);
        return;
    }
    const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, precision_);
    size_t n = 0;
    if (r.ec == std::errc()) {
        n = static_cast<size_t>(r.ptr - b);
    } else {
        const int made = std::snprintf(b, 64, "%.*f", precision_, v);
        n = made < 0 ? 0 : static_cast<size_t>(made);
    }
    pair(code, std::string_view(b, std::min<size_t>(n, 63)), to);
}

// A size too small for the fixed decimals keeps its value in exponent form, so that a
// reader does not take a tiny circle for one without a radius.
void writer::size(int code, double v, std::string& to) const {
    if (v > 0 && v < smallest_) {
        char b[64];
        std::snprintf(b, sizeof b, "%.*e", precision_ > 0 ? precision_ : 1, v);
        pair(code, b, to);
        return;
    }
    num(code, v, to);
}

void writer::point3(int base, const point& p, std::string& to) const {
    num(base, p.x, to);
    num(base + 10, p.y, to);
    num(base + 20, p.z, to);
}

void writer::header_extents(const point& lo, const point& hi) {
    lo_ = lo;
    hi_ = hi;
}

void writer::add_layer(const std::string& name, int colour, bool off) {
    layer_list_.push_back(layer_rec{name, colour, off});
    pair(0, "LAYER", layers_);
    pair(2, name, layers_);
    pair(70, "0", layers_);
    const int c = colour < 1 || colour > 255 ? 7 : colour;
    pair(62, std::to_string(off ? -c : c), layers_);
    pair(6, "CONTINUOUS", layers_);
    ++layer_count_;
}

void writer::begin_block(const std::string& name, const point& base) {
    block_rec b;
    b.name = name;
    b.base = base;
    b.record = handle();
    b.begin = handle();
    b.end = handle();
    in_block_ = true;
    if (phase_ == phase::stream) {
        // The survey wrote this block: the second pass must meet it again, the same.
        const bool same = blocks_met_ < blocks_.size() && blocks_[blocks_met_].name == b.name &&
                          blocks_[blocks_met_].record == b.record && blocks_[blocks_met_].end == b.end;
        if (!same) stream_failed("the drawing's blocks changed while it was written");
        block_ = std::min(blocks_met_++, blocks_.empty() ? 0 : blocks_.size() - 1);
        if (blocks_.empty()) in_block_ = false;
        return;
    }
    blocks_.push_back(std::move(b));
    block_ = blocks_.size() - 1;
}

void writer::end_block() { in_block_ = false; }

void writer::entity_added() {
    ++count_;
    if (phase_ == phase::stream && !in_block_ && entities_.size() >= kStreamPiece) flush(entities_, false);
}

void writer::add_insert(const std::string& block, const std::string& layer, int colour, const point& at, double sx,
                        double sy, double rotation) {
    std::string& o = target();
    entity e;
    e.layer = layer;
    e.colour = colour;
    if (structured_) {
        head2000("INSERT", e, o);
        pair(100, "AcDbBlockReference", o);
    } else {
        pair(0, "INSERT", o);
        pair(8, layer, o);
        if (colour >= 1 && colour <= 255) pair(62, std::to_string(colour), o);
    }
    pair(2, block, o);
    num(10, at.x, o);
    num(20, at.y, o);
    num(30, at.z, o);
    if (sx != 1) num(41, sx, o);
    if (sy != 1) num(42, sy, o);
    if (rotation != 0) num(50, rotation, o);
    entity_added();
}

void writer::add_dimension(const dimension_ref& d) {
    std::string& o = target();
    entity e;
    e.layer = d.layer;
    e.colour = d.colour;
    // The block belongs to this dimension alone (32).
    const int kind = d.kind | 32;
    if (structured_) {
        head2000("DIMENSION", e, o);
        pair(100, "AcDbDimension", o);
    } else {
        pair(0, "DIMENSION", o);
        pair(8, d.layer, o);
        if (d.colour >= 1 && d.colour <= 255) pair(62, std::to_string(d.colour), o);
    }
    pair(2, d.block, o);
    point3(10, d.def, o);
    point3(11, d.text_mid, o);
    pair(70, std::to_string(kind), o);
    pair(1, d.text, o);
    if (structured_) pair(3, "Standard", o);
    if (owners_) num(42, d.measurement, o);
    switch (d.kind & 15) {
        case 2:
            if (structured_) pair(100, "AcDb2LineAngularDimension", o);
            point3(13, d.p13, o);
            point3(14, d.p14, o);
            point3(15, d.p15, o);
            point3(16, d.p16, o);
            break;
        case 3:
        case 4:
            if (structured_) pair(100, (d.kind & 15) == 3 ? "AcDbDiametricDimension" : "AcDbRadialDimension", o);
            point3(15, d.p15, o);
            num(40, d.leader, o);
            break;
        case 6:
            if (structured_) pair(100, "AcDbOrdinateDimension", o);
            point3(13, d.p13, o);
            point3(14, d.p14, o);
            break;
        default: break;
    }
    entity_added();
}

// A polyline of the structured releases: a flat one as one light polyline record from
// release 14 (its height is the elevation), else a POLYLINE with its VERTEX records and
// SEQEND, a flat one's height in its elevation point.
void writer::polyline_structured(const entity& e, std::string& o) {
    if (!e.is_3d && release_ >= 14) {
        head2000("LWPOLYLINE", e, o);
        pair(100, "AcDbPolyline", o);
        pair(90, std::to_string(e.pts.size()), o);
        pair(70, e.closed ? "1" : "0", o);
        if (!e.pts.empty() && e.pts[0].z != 0) num(38, e.pts[0].z, o);
        for (size_t i = 0; i < e.pts.size(); ++i) {
            num(10, e.pts[i].x, o);
            num(20, e.pts[i].y, o);
            if (i < e.bulges.size() && e.bulges[i] != 0) num(42, e.bulges[i], o);
        }
        return;
    }
    head2000("POLYLINE", e, o);
    const std::string own = hex(next_handle_ - 1);
    pair(100, e.is_3d ? "AcDb3dPolyline" : "AcDb2dPolyline", o);
    pair(66, "1", o);
    point3(10, point{0, 0, e.is_3d || e.pts.empty() ? 0 : e.pts[0].z}, o);
    pair(70, std::to_string((e.closed ? 1 : 0) | (e.is_3d ? 8 : 0)), o);
    for (size_t i = 0; i < e.pts.size(); ++i) {
        head2000("VERTEX", e, o, own.c_str());
        pair(100, "AcDbVertex", o);
        pair(100, e.is_3d ? "AcDb3dPolylineVertex" : "AcDb2dVertex", o);
        point3(10, e.is_3d ? e.pts[i] : point{e.pts[i].x, e.pts[i].y, 0}, o);
        if (!e.is_3d && i < e.bulges.size() && e.bulges[i] != 0) num(42, e.bulges[i], o);
        if (e.is_3d) pair(70, "32", o);
    }
    head2000("SEQEND", e, o, own.c_str());
}

// A text of release 10, which aligns a text only along its line (group 72): a text hung
// from its top or its middle is written on its base line, the height or half of it below
// (across the text's direction), which is where that alignment puts it.
void writer::text_r10(const entity& e, std::string& o) const {
    pair(0, "TEXT", o);
    pair(8, e.layer, o);
    if (e.colour >= 1 && e.colour <= 255) pair(62, std::to_string(e.colour), o);
    const double drop = e.valign == 3 ? e.height : e.valign == 2 ? e.height / 2 : 0;
    const double turn = e.rotation * 3.14159265358979323846 / 180;
    const point base{e.pts[0].x + drop * std::sin(turn), e.pts[0].y - drop * std::cos(turn), e.pts[0].z};
    point3(10, base, o);
    num(40, e.height, o);
    pair(1, e.text, o);
    if (e.rotation != 0) num(50, e.rotation, o);
    if (e.width_factor != 1) num(41, e.width_factor, o);
    if (!e.style.empty()) pair(7, e.style, o);
    if (e.halign != 0) {
        pair(72, std::to_string(e.halign), o);
        point3(11, base, o);
    }
}

std::string writer::add_text_style(const std::string& face, bool bold, bool italic) {
    std::string name = clean_name(face, "TrueType");
    if (bold) name += "_Bold";
    if (italic) name += "_Italic";
    for (style_rec& s : styles_)
        if (s.name == name) {
            // Met for the first time in the second pass: it takes its handle as in the survey.
            if (phase_ == phase::stream && !s.met) {
                s.met = true;
                if (structured_ && handle() != s.handle) stream_failed("the drawing's text styles changed while it was written");
            }
            return name;
        }
    if (phase_ == phase::stream) stream_failed("the drawing's text styles changed while it was written");
    styles_.push_back(style_rec{name, face, structured_ ? handle() : std::string(), bold, italic});
    return name;
}

// A TrueType style: its face as the font, and the face with its weight and slant in the
// application data other readers take a TrueType font from (the font flags' bold and
// italic bits).
void writer::style_body(const style_rec& s, std::string& o) const {
    pair(2, s.name, o);
    pair(70, "0", o);
    num(40, 0, o);
    num(41, 1, o);
    num(50, 0, o);
    pair(71, "0", o);
    num(42, 2.5, o);
    pair(3, s.face, o);
    pair(4, "", o);
    if (release_ <= 10) return;  // application data came with release 11
    pair(1001, "ACAD", o);
    pair(1000, s.face, o);
    pair(1071, std::to_string((s.bold ? 0x2000000L : 0L) | (s.italic ? 0x1000000L : 0L)), o);
}

// A hatch as boundary paths of polylines (bulges for arcs) and one family of pattern lines.
void writer::hatch_structured(const entity& e, std::string& o) {
    head2000("HATCH", e, o);
    pair(100, "AcDbHatch", o);
    point3(10, point{}, o);
    point3(210, point{0, 0, 1}, o);
    pair(2, e.solid ? "SOLID" : "_USER", o);
    pair(70, e.solid ? "1" : "0", o);
    pair(71, "0", o);
    pair(91, std::to_string(e.paths.size()), o);
    for (size_t i = 0; i < e.paths.size(); ++i) {
        const hatch_path& p = e.paths[i];
        // 2 a polyline path, 1 the outermost: the first path is the outline.
        pair(92, i == 0 ? "3" : "2", o);
        bool bulged = false;
        for (double b : p.bulges) bulged = bulged || b != 0;
        pair(72, bulged ? "1" : "0", o);
        pair(73, "1", o);
        pair(93, std::to_string(p.pts.size()), o);
        for (size_t k = 0; k < p.pts.size(); ++k) {
            num(10, p.pts[k].x, o);
            num(20, p.pts[k].y, o);
            if (bulged) num(42, k < p.bulges.size() ? p.bulges[k] : 0.0, o);
        }
        pair(97, "0", o);
    }
    pair(75, "1", o);
    pair(76, e.solid ? "1" : "0", o);
    if (!e.solid) {
        num(52, e.rotation, o);
        num(41, 1.0, o);
        pair(77, "0", o);
        pair(78, "1", o);
        const double a = e.rotation * 3.14159265358979323846 / 180.0;
        num(53, e.rotation, o);
        num(43, 0.0, o);
        num(44, 0.0, o);
        num(45, -std::sin(a) * e.height, o);
        num(46, std::cos(a) * e.height, o);
        pair(79, "0", o);
    }
    pair(98, "0", o);
}

void writer::add(const entity& e) {
    std::string& o = target();
    if (structured_) {
        auto xyz = [&](int base, const point& p) { point3(base, p, o); };
        switch (e.what) {
            case kind::line:
                head2000("LINE", e, o);
                pair(100, "AcDbLine", o);
                xyz(10, e.pts[0]);
                xyz(11, e.pts[1]);
                break;
            case kind::polyline:
                polyline_structured(e, o);
                break;
            case kind::circle:
            case kind::arc:
                head2000(e.what == kind::arc ? "ARC" : "CIRCLE", e, o);
                pair(100, "AcDbCircle", o);
                xyz(10, e.pts[0]);
                size(40, e.radius, o);
                if (e.what == kind::arc) {
                    pair(100, "AcDbArc", o);
                    num(50, e.start_angle, o);
                    num(51, e.end_angle, o);
                }
                break;
            case kind::text:
                head2000("TEXT", e, o);
                pair(100, "AcDbText", o);
                xyz(10, e.pts[0]);
                num(40, e.height, o);
                pair(1, e.text, o);
                if (e.rotation != 0) num(50, e.rotation, o);
                if (e.width_factor != 1) num(41, e.width_factor, o);
                if (!e.style.empty()) pair(7, e.style, o);
                if (e.halign != 0) pair(72, std::to_string(e.halign), o);
                if (e.halign != 0 || e.valign != 0) xyz(11, e.pts[0]);
                pair(100, "AcDbText", o);
                if (e.valign != 0) pair(73, std::to_string(e.valign), o);
                break;
            case kind::point:
                head2000("POINT", e, o);
                pair(100, "AcDbPoint", o);
                xyz(10, e.pts[0]);
                break;
            case kind::face:
            case kind::solid:
                head2000(e.what == kind::face ? "3DFACE" : "SOLID", e, o);
                pair(100, e.what == kind::face ? "AcDbFace" : "AcDbTrace", o);
                for (int i = 0; i < 4; ++i) xyz(10 + i, e.pts[static_cast<size_t>(i) < e.pts.size() ? i : e.pts.size() - 1]);
                break;
            case kind::ellipse:
                head2000("ELLIPSE", e, o);
                pair(100, "AcDbEllipse", o);
                xyz(10, e.pts[0]);
                xyz(11, e.pts[1]);
                // The ratio and the parameters are no lengths: they keep their digits
                // whatever the places asked for lengths (a ratio of 0 is refused).
                for (const auto& [code, v] : {std::pair{40, e.ratio}, {41, e.start_angle}, {42, e.end_angle}}) {
                    char b[64];
                    std::snprintf(b, sizeof b, "%.*f", std::max(precision_, 9), v);
                    pair(code, b, o);
                }
                break;
            case kind::hatch:
                hatch_structured(e, o);
                break;
        }
        entity_added();
        return;
    }
    if (e.what == kind::hatch) return;  // no hatch entity before release 13
    auto common = [&](const char* type) {
        pair(0, type, o);
        pair(8, e.layer, o);
        if (e.colour >= 1 && e.colour <= 255) pair(62, std::to_string(e.colour), o);
    };
    auto xyz = [&](int base, const point& p) { point3(base, p, o); };
    switch (e.what) {
        case kind::line:
            common("LINE");
            xyz(10, e.pts[0]);
            xyz(11, e.pts[1]);
            break;
        case kind::polyline: {
            common("POLYLINE");
            pair(66, "1", o);
            xyz(10, point{0, 0, e.is_3d ? 0 : (e.pts.empty() ? 0 : e.pts[0].z)});
            pair(70, std::to_string((e.closed ? 1 : 0) | (e.is_3d ? 8 : 0)), o);
            for (size_t i = 0; i < e.pts.size(); ++i) {
                pair(0, "VERTEX", o);
                pair(8, e.layer, o);
                xyz(10, e.pts[i]);
                if (i < e.bulges.size() && e.bulges[i] != 0) num(42, e.bulges[i], o);
                if (e.is_3d) pair(70, "32", o);
            }
            pair(0, "SEQEND", o);
            pair(8, e.layer, o);
            break;
        }
        case kind::circle:
            common("CIRCLE");
            xyz(10, e.pts[0]);
            size(40, e.radius, o);
            break;
        case kind::arc:
            common("ARC");
            xyz(10, e.pts[0]);
            size(40, e.radius, o);
            num(50, e.start_angle, o);
            num(51, e.end_angle, o);
            break;
        case kind::text:
            if (release_ <= 10) {
                text_r10(e, o);
                break;
            }
            common("TEXT");
            xyz(10, e.pts[0]);
            num(40, e.height, o);
            pair(1, e.text, o);
            if (e.rotation != 0) num(50, e.rotation, o);
            if (e.width_factor != 1) num(41, e.width_factor, o);
            if (!e.style.empty()) pair(7, e.style, o);
            if (e.halign != 0 || e.valign != 0) {
                pair(72, std::to_string(e.halign), o);
                xyz(11, e.pts[0]);
                pair(73, std::to_string(e.valign), o);
            }
            break;
        case kind::point:
            common("POINT");
            xyz(10, e.pts[0]);
            break;
        case kind::face:
        case kind::solid:
            common(e.what == kind::face ? "3DFACE" : "SOLID");
            for (int i = 0; i < 4; ++i) xyz(10 + i, e.pts[static_cast<size_t>(i) < e.pts.size() ? i : e.pts.size() - 1]);
            break;
        case kind::ellipse:
        case kind::hatch:
            return;  // not in these releases
    }
    entity_added();
}

void writer::head2000_text(std::string& o, unsigned long seed) const {
    auto fixed = [&](int code, const char* v) { pair(code, v, o); };
    auto xyz = [&](int base, const point& p) { point3(base, p, o); };
    // Handles of the tables and of their fixed records.
    struct table_h {
        const char* name;
        const char* handle;
    };
    auto table = [&](const char* name, const char* h, size_t count) {
        fixed(0, "TABLE");
        fixed(2, name);
        fixed(5, h);
        owner_pair("0", o);
        fixed(100, "AcDbSymbolTable");
        pair(70, std::to_string(count), o);
    };
    auto record = [&](const char* kind, const std::string& h, const char* table_handle, const char* sub) {
        fixed(0, kind);
        pair(5, h, o);
        owner_pair(table_handle, o);
        fixed(100, "AcDbSymbolTableRecord");
        fixed(100, sub);
    };

    fixed(0, "SECTION");
    fixed(2, "HEADER");
    fixed(9, "$ACADVER");
    fixed(1, version());
    fixed(9, "$HANDSEED");
    pair(5, hex(seed), o);
    fixed(9, "$EXTMIN");
    xyz(10, lo_);
    fixed(9, "$EXTMAX");
    xyz(10, hi_);
    fixed(0, "ENDSEC");
    fixed(0, "SECTION");
    fixed(2, "CLASSES");
    fixed(0, "ENDSEC");

    fixed(0, "SECTION");
    fixed(2, "TABLES");
    table("VPORT", "8", 1);
    record("VPORT", "29", "8", "AcDbViewportTableRecord");
    fixed(2, "*Active");
    fixed(70, "0");
    const point centre{(lo_.x + hi_.x) / 2, (lo_.y + hi_.y) / 2, 0};
    num(10, 0, o);
    num(20, 0, o);
    num(11, 1, o);
    num(21, 1, o);
    num(12, centre.x, o);
    num(22, centre.y, o);
    num(40, std::max(1.0, hi_.y - lo_.y), o);
    num(41, 1.5, o);
    fixed(0, "ENDTAB");
    table("LTYPE", "5", 3);
    const table_h ltypes[] = {{"ByBlock", "14"}, {"ByLayer", "15"}, {"Continuous", "16"}};
    for (const table_h& l : ltypes) {
        record("LTYPE", l.handle, "5", "AcDbLinetypeTableRecord");
        fixed(2, l.name);
        fixed(70, "0");
        fixed(3, std::string_view(l.name) == "Continuous" ? "Solid line" : "");
        fixed(72, "65");
        fixed(73, "0");
        num(40, 0, o);
    }
    fixed(0, "ENDTAB");
    table("LAYER", "2", layer_list_.size());
    for (size_t i = 0; i < layer_list_.size(); ++i) {
        const layer_rec& l = layer_list_[i];
        record("LAYER", hex(kFirstLayerHandle + i), "2", "AcDbLayerTableRecord");
        pair(2, l.name, o);
        fixed(70, "0");
        const int c = l.colour < 1 || l.colour > 255 ? 7 : l.colour;
        pair(62, std::to_string(l.off ? -c : c), o);
        fixed(6, "Continuous");
    }
    fixed(0, "ENDTAB");
    table("STYLE", "3", 1 + styles_.size());
    record("STYLE", "11", "3", "AcDbTextStyleTableRecord");
    fixed(2, "Standard");
    fixed(70, "0");
    num(40, 0, o);
    num(41, 1, o);
    num(50, 0, o);
    fixed(71, "0");
    num(42, 2.5, o);
    fixed(3, "txt");
    fixed(4, "");
    for (const style_rec& st : styles_) {
        record("STYLE", st.handle, "3", "AcDbTextStyleTableRecord");
        style_body(st, o);
    }
    fixed(0, "ENDTAB");
    table("VIEW", "6", 0);
    fixed(0, "ENDTAB");
    table("UCS", "7", 0);
    fixed(0, "ENDTAB");
    table("APPID", "9", 1);
    record("APPID", "12", "9", "AcDbRegAppTableRecord");
    fixed(2, "ACAD");
    fixed(70, "0");
    fixed(0, "ENDTAB");
    // The dimension style table carries a subclass of its own and its records' handles
    // under code 105.
    fixed(0, "TABLE");
    fixed(2, "DIMSTYLE");
    fixed(5, "A");
    owner_pair("0", o);
    fixed(100, "AcDbSymbolTable");
    fixed(70, "1");
    if (owners_) {
        fixed(100, "AcDbDimStyleTable");
        fixed(71, "0");
    }
    fixed(0, "DIMSTYLE");
    fixed(105, "27");
    owner_pair("A", o);
    fixed(100, "AcDbSymbolTableRecord");
    fixed(100, "AcDbDimStyleTableRecord");
    fixed(2, "Standard");
    fixed(70, "0");
    fixed(0, "ENDTAB");
    table("BLOCK_RECORD", "1", 2 + blocks_.size());
    record("BLOCK_RECORD", kModelSpaceRecord, "1", "AcDbBlockTableRecord");
    fixed(2, "*Model_Space");
    record("BLOCK_RECORD", "1B", "1", "AcDbBlockTableRecord");
    fixed(2, "*Paper_Space");
    for (const block_rec& b : blocks_) {
        record("BLOCK_RECORD", b.record, "1", "AcDbBlockTableRecord");
        pair(2, b.name, o);
    }
    fixed(0, "ENDTAB");
    fixed(0, "ENDSEC");

    fixed(0, "SECTION");
    fixed(2, "BLOCKS");
    static const block_rec spaces[] = {block_rec{"*Model_Space", point{}, kModelSpaceRecord, "20", "21", ""},
                                       block_rec{"*Paper_Space", point{}, "1B", "1C", "1D", ""}};
    for (size_t i = 0; i < 2 + blocks_.size(); ++i) {
        const block_rec& b = i < 2 ? spaces[i] : blocks_[i - 2];
        fixed(0, "BLOCK");
        pair(5, b.begin, o);
        owner_pair(b.record, o);
        fixed(100, "AcDbEntity");
        fixed(8, "0");
        fixed(100, "AcDbBlockBegin");
        pair(2, b.name, o);
        fixed(70, b.name.rfind("*D", 0) == 0 ? "1" : "0");
        xyz(10, b.base);
        pair(3, b.name, o);
        fixed(1, "");
        o += b.body;
        fixed(0, "ENDBLK");
        pair(5, b.end, o);
        owner_pair(b.record, o);
        fixed(100, "AcDbEntity");
        fixed(8, "0");
        fixed(100, "AcDbBlockEnd");
    }
    fixed(0, "ENDSEC");

    fixed(0, "SECTION");
    fixed(2, "ENTITIES");
}

void writer::tail_text(std::string& o) const {
    auto fixed = [&](int code, const char* v) { pair(code, v, o); };
    fixed(0, "ENDSEC");
    if (!structured_) {
        fixed(0, "EOF");
        return;
    }
    fixed(0, "SECTION");
    fixed(2, "OBJECTS");
    // The root dictionary and its group dictionary. Objects name their owners from release
    // 13 on (entities and table records only from 15); the cloning flag (281) is of 15.
    fixed(0, "DICTIONARY");
    fixed(5, "C");
    fixed(330, "0");
    fixed(100, "AcDbDictionary");
    if (owners_) fixed(281, "1");
    fixed(3, "ACAD_GROUP");
    fixed(350, "D");
    fixed(0, "DICTIONARY");
    fixed(5, "D");
    fixed(330, "C");
    fixed(100, "AcDbDictionary");
    if (owners_) fixed(281, "1");
    fixed(0, "ENDSEC");
    fixed(0, "EOF");
}

void writer::head_text(std::string& o, unsigned long seed) const {
    if (structured_) {
        head2000_text(o, seed);
        return;
    }
    pair(0, "SECTION", o);
    pair(2, "HEADER", o);
    pair(9, "$ACADVER", o);
    pair(1, version(), o);
    pair(9, "$EXTMIN", o);
    num(10, lo_.x, o);
    num(20, lo_.y, o);
    num(30, lo_.z, o);
    pair(9, "$EXTMAX", o);
    num(10, hi_.x, o);
    num(20, hi_.y, o);
    num(30, hi_.z, o);
    pair(0, "ENDSEC", o);

    pair(0, "SECTION", o);
    pair(2, "TABLES", o);
    pair(0, "TABLE", o);
    pair(2, "LTYPE", o);
    pair(70, "1", o);
    pair(0, "LTYPE", o);
    pair(2, "CONTINUOUS", o);
    pair(70, "0", o);
    pair(3, "Solid line", o);
    pair(72, "65", o);
    pair(73, "0", o);
    num(40, 0, o);
    pair(0, "ENDTAB", o);
    pair(0, "TABLE", o);
    pair(2, "LAYER", o);
    pair(70, std::to_string(layer_count_), o);
    o += layers_;
    pair(0, "ENDTAB", o);
    pair(0, "TABLE", o);
    pair(2, "STYLE", o);
    pair(70, std::to_string(1 + styles_.size()), o);
    pair(0, "STYLE", o);
    pair(2, "STANDARD", o);
    pair(70, "0", o);
    num(40, 0, o);
    num(41, 1, o);
    num(50, 0, o);
    pair(71, "0", o);
    num(42, 2.5, o);
    pair(3, "txt", o);
    pair(4, "", o);
    for (const style_rec& st : styles_) {
        pair(0, "STYLE", o);
        style_body(st, o);
    }
    pair(0, "ENDTAB", o);
    pair(0, "ENDSEC", o);

    pair(0, "SECTION", o);
    pair(2, "BLOCKS", o);
    for (const block_rec& b : blocks_) {
        pair(0, "BLOCK", o);
        pair(8, "0", o);
        pair(2, b.name, o);
        pair(70, b.name.rfind("*D", 0) == 0 ? "1" : "0", o);
        num(10, b.base.x, o);
        num(20, b.base.y, o);
        num(30, b.base.z, o);
        if (release_ >= 11) pair(3, b.name, o);  // the second name came with release 11
        o += b.body;
        pair(0, "ENDBLK", o);
        pair(8, "0", o);
    }
    pair(0, "ENDSEC", o);
    pair(0, "SECTION", o);
    pair(2, "ENTITIES", o);
}

std::string writer::text() const {
    std::string o;
    head_text(o, next_handle_ + 1);
    o += entities_;
    tail_text(o);
    return o;
}

void writer::set_binary(bool binary) {
    binary_ = binary;
    if (binary_) precision_ = 16;
    smallest_ = 0.5 * std::pow(10.0, -precision_);
}

namespace {

// Writes all of `bytes` to an open file; false when a write fails.
bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD done = 0;
        if (!WriteFile(file, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
        bytes.remove_prefix(done);
    }
    return true;
}

// The text of a file as it is written: itself, or its binary form (the sentinel before
// the first piece); false when it cannot be made.
bool file_bytes(std::string_view text, bool binary, bool wide, bool first, std::string& bytes) {
    if (!binary) return true;
    bytes.clear();
    if (first) {
        std::string sentinel;
        text_to_binary(std::string(), wide, sentinel);
        bytes = sentinel;
    }
    return append_binary(text, wide, bytes);
}

}  // namespace

bool writer::save(const std::string& path, std::string* error) const {
    // As every whole file is written: a private temporary file of a name nobody can
    // foresee, made anew beside the target, renamed over it once complete; a link under
    // the target's name is replaced, never written through. The file goes out in its three
    // parts, never joined into one copy of the whole.
    std::string head, tail, bytes;
    head_text(head, next_handle_ + 1);
    tail_text(tail);
    HANDLE file = kr::rewrite_begin(path.c_str());
    if (file == INVALID_HANDLE_VALUE) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    bool first = true;
    for (const std::string* part : {static_cast<const std::string*>(&head), &entities_, static_cast<const std::string*>(&tail)}) {
        if (!file_bytes(*part, binary_, structured_, first, bytes)) {
            CloseHandle(file);
            if (error) *error = "cannot write " + path + " in binary form";
            return false;
        }
        first = false;
        if (!write_all(file, binary_ ? std::string_view(bytes) : std::string_view(*part))) {
            CloseHandle(file);
            if (error) *error = "cannot write " + path;
            return false;
        }
    }
    if (!kr::rewrite_commit(file)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

void writer::begin_survey() {
    phase_ = phase::survey;
    entities_.clear();
}

bool writer::stream_failed(const std::string& why) {
    // What went wrong first is what the caller is told.
    if (stream_error_.empty()) stream_error_ = why.rfind("cannot write", 0) == 0 ? why : "cannot write " + path_ + ": " + why;
    return false;
}

bool writer::flush(std::string& text, bool first) {
    if (stream_error_.empty()) {
        std::string bytes;
        if (!file_bytes(text, binary_, structured_, first, bytes)) {
            stream_failed("cannot write " + path_ + " in binary form");
        } else if (!write_all(HANDLE(file_), binary_ ? std::string_view(bytes) : std::string_view(text))) {
            stream_failed("cannot write " + path_);
        } else {
            written_ += binary_ ? bytes.size() : text.size();
            if (written_ - behind_ >= kWriteBehindStep) {
                kr::file_write_behind(HANDLE(file_));
                behind_ = written_;
            }
        }
    }
    text.clear();
    return stream_error_.empty();
}

bool writer::begin_stream(const std::string& path, std::string* error) {
    if (phase_ != phase::survey || file_ != 0) {
        if (error) *error = "cannot write " + path + ": no survey of the drawing was made";
        return false;
    }
    HANDLE file = kr::rewrite_begin(path.c_str());
    if (file == INVALID_HANDLE_VALUE) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    file_ = file.v;
    path_ = path;
    // The survey took every handle the file holds: the header's seed lies beyond them.
    // The second pass takes them again from the first.
    surveyed_handles_ = next_handle_;
    std::string head;
    head_text(head, surveyed_handles_ + 1);
    next_handle_ = kFirstEntityHandle;
    count_ = 0;
    blocks_met_ = 0;
    for (style_rec& st : styles_) st.met = false;
    entities_.clear();
    entities_.reserve(kStreamPiece + (kStreamPiece >> 2));
    phase_ = phase::stream;
    if (!flush(head, true)) {
        if (error) *error = stream_error_;
        return false;
    }
    return true;
}

bool writer::finish(std::string* error) {
    if (phase_ != phase::stream || file_ == 0) {
        if (error) *error = "cannot write the file: it was not begun";
        return false;
    }
    HANDLE file = HANDLE(file_);
    if (stream_error_.empty() && (next_handle_ != surveyed_handles_ || blocks_met_ != blocks_.size()))
        stream_failed("the drawing's objects changed while it was written");
    if (stream_error_.empty()) {
        tail_text(entities_);
        flush(entities_, false);
    }
    phase_ = phase::memory;
    file_ = 0;
    if (!stream_error_.empty()) {
        CloseHandle(file);  // the temporary file goes; the target is untouched
        if (error) *error = stream_error_;
        return false;
    }
    if (!kr::rewrite_commit(file)) {
        if (error) *error = "cannot write " + path_;
        return false;
    }
    return true;
}

}  // namespace dxf
