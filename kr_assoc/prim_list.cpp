// The current primitive list: what a generator emits between KraInit and the making of
// the associative object, each primitive kept in the form it is stored in an object's
// record (an int16 type code, the int16 flags, then the fields of its kind).
#include <cstring>
#include <string>
#include <vector>

#include "kra.h"

namespace {

// Builds in memory the byte records of the primitives that will make up an associative object. The
// Kra functions each append one entry to a single process-wide list, with its type code held apart
// and the rest of its fields already serialised by the writer. A sequence begins with KraInit,
// which empties the list and arms the lead flags; the add calls then follow in drawing order. At
// the end kra_prim_list_bytes joins the entries into one block behind a size and a count.
constexpr int16_t kDone = 2;
enum prim_code : int16_t {
    kPrimLine = 2, kPrimCircle = 3, kPrimArc = 4, kPrimText = 5, kPrimLeadText = 6, kPrimHLine = 7,
    kPrimVLine = 8, kPrimSymbol = 9, kPrimLeadSymbol = 10, kPrimGeometry = 11, kPrimAngle = 12,
    kPrimTTText = 13, kPrimLeadTTText = 14,
};

struct prim {
    int16_t code;
    std::vector<uint8_t> form;  // the stored form, flags first
};

// While a first flag is true, the next primitive of that kind is stored in its lead form, which
// carries extra fields; later ones leave those fields out. Order therefore matters: the lead entry
// has to stay ahead of the short ones.
struct prim_state {
    std::vector<prim> list;
    bool text_first = true, symbol_first = true, tt_first = true;
} g;

class writer {
public:
    explicit writer(std::vector<uint8_t>& out) : out_(out) {}
    void i16(int16_t v) { put(&v, 2); }
    void i32(int32_t v) { put(&v, 4); }
    void f64(double v) { put(&v, 8); }
    void point(const KRO_DD_POINT* p) { i32(p->x), i32(p->y); }
    // The length goes ahead as an int16 and no terminator is stored, so a reader must rely on the
    // count. A null pointer is written as length 0 with no bytes after it.
    void text(const char* s) {
        const size_t n = s ? std::strlen(s) : 0;
        i16(static_cast<int16_t>(n));
        put(s, n);
    }

private:
    void put(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);  // little-endian machines only (the store checks)
    }
    std::vector<uint8_t>& out_;
};

// The reference points into the list's own storage, so it is good only until the next add. The
// flags are written here so that each form starts with them.
prim& add(int16_t code, int16_t flags) {
    g.list.push_back({code, {}});
    writer(g.list.back().form).i16(flags);
    return g.list.back();
}

void line_base(writer& w, const KRO_DD_POINT* start, int16_t colour, int16_t style, int16_t weight) {
    w.i16(colour);
    w.i16(weight);
    w.i16(style);
    w.point(start);
}

void text_base(writer& w, const KRO_DD_POINT* position, int32_t height, const char* text) {
    w.point(position);
    w.i32(height);
    w.text(text);
}

}  // namespace

extern "C" {

int16_t KraInit() {
    g.list.clear();
    g.text_first = g.symbol_first = g.tt_first = true;
    return kDone;
}

// Unlike KraInit this leaves the first flags as they are: after a text has been added and the list
// reset, the next text still takes the short form.
int16_t KraReset() {
    g.list.clear();
    return kDone;
}

int16_t KraAddLinePrimitive(const KRO_DD_POINT* start, const KRO_DD_POINT* end, int16_t colour, int16_t style,
                            int16_t weight) {
    // Vertical is tested first, so a line of zero length becomes a VLine with extent 0.
    // Axis-parallel lines store one signed extent, start minus end, instead of a second point:
    // (0,0) to (50,0) is an HLine with -50.
    const int16_t code = start->x == end->x ? kPrimVLine : start->y == end->y ? kPrimHLine : kPrimLine;
    prim& p = add(code, 0);
    writer w(p.form);
    line_base(w, start, colour, style, weight);
    if (code == kPrimLine)
        w.point(end);
    else if (code == kPrimHLine)
        w.i32(start->x - end->x);
    else
        w.i32(start->y - end->y);
    return kDone;
}

int16_t KraAddCirclePrimitive(const KRO_DD_POINT* centre, int32_t radius, int16_t colour, int16_t style,
                              int16_t weight) {
    prim& p = add(kPrimCircle, 0);
    writer w(p.form);
    w.i16(colour), w.i16(weight), w.i16(style);
    w.point(centre);
    w.i32(radius);
    return kDone;
}

int16_t KraAddArcPrimitive(const KRO_DD_POINT* centre, const KRO_DD_POINT* start, const KRO_DD_POINT* end,
                           int32_t radius, int16_t colour, int16_t style, int16_t weight) {
    prim& p = add(kPrimArc, 0);
    writer w(p.form);
    w.i16(colour), w.i16(weight), w.i16(style);
    w.point(centre);
    w.i32(radius);
    w.point(start);
    w.point(end);
    return kDone;
}

int16_t KraAddGeometryPrimitive(const KRO_DD_POINT* first, const KRO_DD_POINT* second) {
    prim& p = add(kPrimGeometry, 0);
    writer w(p.form);
    w.point(first);
    w.point(second);
    return kDone;
}

int16_t KraAddAnglePrimitive(double angle) {
    prim& p = add(kPrimAngle, 0);
    writer(p.form).f64(angle);
    return kDone;
}

// Reports success but adds no entry, so the count and the block stay unchanged.
int16_t KraAddNodePrimitive() { return kDone; }

int16_t KraAddSymbolPrimitive(int32_t, const KRO_DD_POINT* position, double x_scale, double, double rotation) {
    const bool lead = g.symbol_first;
    g.symbol_first = false;
    prim& p = add(lead ? kPrimLeadSymbol : kPrimSymbol, 0);
    writer w(p.form);
    w.point(position);
    w.f64(rotation);
    if (lead) w.f64(x_scale);
    return kDone;
}

int16_t KraAddTextPrimitive(const KRO_DD_POINT* position, const char* text, int32_t height, int16_t width,
                            int16_t slant, int16_t font, int32_t, int32_t, int16_t rotation, int16_t spacing, int32_t,
                            int32_t, int32_t, int16_t flags) {
    const bool lead = g.text_first;
    g.text_first = false;
    prim& p = add(lead ? kPrimLeadText : kPrimText, flags);
    writer w(p.form);
    text_base(w, position, height, text);
    if (lead) {
        w.i16(width);
        // Slant is stored relative to 45, so 60 becomes 15; the rotation below is divided as an
        // integer, so 905 becomes 90.
        w.i16(static_cast<int16_t>(slant - 45));
        w.i16(font);
        w.i16(static_cast<int16_t>(rotation / 10));
        w.i16(spacing);
    }
    return kDone;
}

int16_t KraAddTTTextPrimitive(const KRO_DD_POINT* position, const char* text, double rotation, const char* font,
                              int16_t size, int16_t style, int16_t flags) {
    const bool lead = g.tt_first;
    g.tt_first = false;
    prim& p = add(lead ? kPrimLeadTTText : kPrimTTText, flags);
    writer w(p.form);
    text_base(w, position, size, text);
    if (lead) {
        w.text(font);
        w.i16(style);
        w.f64(rotation);
    }
    return kDone;
}

}  // extern "C"

int32_t kra_prim_count() { return static_cast<int32_t>(g.list.size()); }

// Returns the full size whether or not it copied, so a caller can ask with a null buffer first and
// allocate from the answer. A single horizontal line gives 30: 8 for the header, 2 for the code
// and 20 for its form.
int32_t kra_prim_list_bytes(uint8_t* out, int32_t capacity) {
    std::vector<uint8_t> block;
    writer w(block);
    int32_t size = 8;
    for (const prim& p : g.list) size += 2 + static_cast<int32_t>(p.form.size());
    w.i32(size);
    w.i32(static_cast<int32_t>(g.list.size()));
    for (const prim& p : g.list) {
        w.i16(p.code);
        block.insert(block.end(), p.form.begin(), p.form.end());
    }
    if (out != nullptr && capacity >= size) std::memcpy(out, block.data(), block.size());
    return size;
}
