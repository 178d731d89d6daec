// Decoding, encoding, measuring and mapping the primitives of a stored list.
#include "kra_prims.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "text/text_settings.h"
#include "kra_record.h"
#include "kro_constants.h"

namespace kra {

namespace {

// A forward cursor over a byte range. A read that would pass the end returns a zero value, leaves
// the position alone and clears `ok_`, which is not set again, so a caller can read a whole
// primitive and test `ok()` once afterwards.
class reader {
public:
    reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    template <class T>
    T take() {
        T v{};
        if (at_ + sizeof v > n_) {
            ok_ = false;
            return v;
        }
        // Fields are packed without padding, so a value may start at an unaligned address and has
        // to be copied out rather than read through a cast pointer.
        std::memcpy(&v, p_ + at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    KRO_DD_POINT point() {
        KRO_DD_POINT q;
        q.x = take<int32_t>();
        q.y = take<int32_t>();
        return q;
    }
    std::string text() {
        const auto n = take<int16_t>();
        // The length is stored as a signed 16-bit count with no terminator after the text. A
        // negative one must be refused before the cast to `size_t` would turn it into a huge
        // number.
        if (n < 0 || at_ + static_cast<size_t>(n) > n_) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + at_), static_cast<size_t>(n));
        at_ += static_cast<size_t>(n);
        return s;
    }
    bool ok() const { return ok_; }
    size_t at() const { return at_; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
    bool ok_ = true;
};

void put_point(std::vector<uint8_t>& b, KRO_DD_POINT p) {
    append<int32_t>(b, p.x);
    append<int32_t>(b, p.y);
}

// The inverse of `reader::text`. The text is cut at 32767 bytes, the largest length the 16-bit
// count can hold.
void put_text(std::vector<uint8_t>& b, const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), 32767);
    append<int16_t>(b, static_cast<int16_t>(n));
    b.insert(b.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

namespace {

// The block opens with its total length in bytes, these 8 header bytes included, and the number of
// primitives. `size` may be larger than that length, since other data can follow the block. On
// false, `out` may hold the primitives read before the failure.
bool decode_block(const uint8_t* block, size_t size, std::vector<prim>* out) {
    out->clear();
    reader r(block, size);
    const auto bytes = r.take<int32_t>();
    const auto count = r.take<int32_t>();
    if (!r.ok() || bytes < 8 || static_cast<size_t>(bytes) > size || count < 0) return false;
    // Limited to the block's own length, not to the buffer, so that a wrong count cannot read on
    // into what follows. A block of 40 bytes leaves 32 for primitives.
    reader in(block + 8, static_cast<size_t>(bytes) - 8);
    for (int32_t i = 0; i < count; ++i) {
        prim p;
        p.code = in.take<int16_t>();
        p.flags = in.take<int16_t>();
        switch (p.code) {
            case kLine:
            case kHLine:
            case kVLine: {
                p.colour = in.take<int16_t>();
                p.weight = in.take<int16_t>();
                p.style = in.take<int16_t>();
                p.a = in.point();
                if (p.code == kLine) {
                    p.b = in.point();
                } else if (p.code == kHLine) {
                    // Only the signed distance from end to start is stored: start (100, 50) with
                    // 30 gives the end (70, 50), and a negative distance puts the end to the
                    // right.
                    p.b = {p.a.x - in.take<int32_t>(), p.a.y};
                } else {
                    p.b = {p.a.x, p.a.y - in.take<int32_t>()};
                }
                // Horizontal and vertical lines become plain lines here, so the code below handles
                // one kind with both ends filled in; `encode` chooses the short form again.
                p.code = kLine;
                break;
            }
            case kCircle:
            case kArc:
                p.colour = in.take<int16_t>();
                p.weight = in.take<int16_t>();
                p.style = in.take<int16_t>();
                p.a = in.point();
                p.radius = in.take<int32_t>();
                if (p.code == kArc) {
                    p.b = in.point();
                    p.c = in.point();
                }
                break;
            case kText:
            case kLeadText:
            case kTTText:
            case kLeadTTText:
                p.a = in.point();
                p.height = in.take<int32_t>();
                p.text = in.text();
                // Bit 2 of the flags tells that a displacement follows. It comes before the
                // leading text's attributes, and `encode` must keep that order.
                if (p.flags & 2) {
                    p.dx = in.take<double>();
                    p.dy = in.take<double>();
                }
                if (p.code == kLeadText)
                    for (int16_t& v : p.lead) v = in.take<int16_t>();
                if (p.code == kLeadTTText) {
                    p.font = in.text();
                    p.font_style = in.take<int16_t>();
                    p.rotation = in.take<double>();
                }
                break;
            case kSymbol:
            case kLeadSymbol:
                p.a = in.point();
                p.rotation = in.take<double>();
                if (p.code == kLeadSymbol) p.scale = in.take<double>();
                break;
            case kGeometry:
                p.a = in.point();
                p.b = in.point();
                break;
            case kAngle: p.angle = in.take<double>(); break;
            // Primitives carry no length of their own, so an unknown one cannot be skipped and the
            // whole block is refused.
            default: return false;
        }
        // Each primitive takes at least its 4 bytes of code and flags, so a count larger than the
        // block can hold ends here or at the unknown code above, not after billions of rounds.
        if (!in.ok()) return false;
        out->push_back(std::move(p));
    }
    return true;
}

// The last block decoded, byte for byte, and its primitives. A regeneration reads an
// object's record several times over (erased, asked for edited texts, regenerated,
// drawn again) and a block that comes back unchanged is not decoded again.
struct decoded_block {
    std::vector<uint8_t> bytes;
    std::vector<prim> list;
};

// One block is remembered at a time, created on first use; `decode` is the only function that
// reads or replaces it.
decoded_block& last_decoded() {
    static decoded_block last;
    return last;
}

}  // namespace

bool decode(const uint8_t* block, size_t size, std::vector<prim>* out) {
    decoded_block& last = last_decoded();
    int32_t bytes = 0;
    if (size >= 8) std::memcpy(&bytes, block, sizeof bytes);
    // The header is tested before the comparison, because `memcmp` reads as many bytes as the
    // header declares and these must lie within the buffer.
    const bool whole = size >= 8 && bytes >= 8 && static_cast<size_t>(bytes) <= size;
    if (whole && last.bytes.size() == static_cast<size_t>(bytes) &&
        std::memcmp(last.bytes.data(), block, last.bytes.size()) == 0) {
        *out = last.list;
        return true;
    }
    // A block that fails to decode leaves the remembered one in place, so the bytes and the list
    // kept there belong together.
    if (!decode_block(block, size, out)) return false;
    last.bytes.assign(block, block + bytes);
    last.list = *out;
    return true;
}

// Writes the fields in exactly the order `decode_block` reads them; a change to one needs the same
// change in the other. The first 8 bytes are held free for the length and count, known only at the
// end.
std::vector<uint8_t> encode(const std::vector<prim>& list) {
    std::vector<uint8_t> b(8, 0);
    for (const prim& p : list) {
        // The code is worked out afresh from the ends, since a line may have been turned since it
        // was decoded. Equal x is tested first, so a line of no length is stored as vertical with
        // distance 0.
        int16_t code = p.code;
        if (code == kLine || code == kHLine || code == kVLine)
            code = p.a.x == p.b.x ? kVLine : p.a.y == p.b.y ? kHLine : kLine;
        append<int16_t>(b, code);
        append<int16_t>(b, p.flags);
        switch (code) {
            case kLine:
            case kHLine:
            case kVLine:
                append<int16_t>(b, p.colour);
                append<int16_t>(b, p.weight);
                append<int16_t>(b, p.style);
                put_point(b, p.a);
                if (code == kLine) put_point(b, p.b);
                else if (code == kHLine) append<int32_t>(b, p.a.x - p.b.x);
                else append<int32_t>(b, p.a.y - p.b.y);
                break;
            case kCircle:
            case kArc:
                append<int16_t>(b, p.colour);
                append<int16_t>(b, p.weight);
                append<int16_t>(b, p.style);
                put_point(b, p.a);
                append<int32_t>(b, p.radius);
                if (code == kArc) {
                    put_point(b, p.b);
                    put_point(b, p.c);
                }
                break;
            case kText:
            case kLeadText:
            case kTTText:
            case kLeadTTText:
                put_point(b, p.a);
                append<int32_t>(b, p.height);
                put_text(b, p.text);
                if (p.flags & 2) {
                    append<double>(b, p.dx);
                    append<double>(b, p.dy);
                }
                if (code == kLeadText)
                    for (int16_t v : p.lead) append<int16_t>(b, v);
                if (code == kLeadTTText) {
                    put_text(b, p.font);
                    append<int16_t>(b, p.font_style);
                    append<double>(b, p.rotation);
                }
                break;
            case kSymbol:
            case kLeadSymbol:
                put_point(b, p.a);
                append<double>(b, p.rotation);
                if (code == kLeadSymbol) append<double>(b, p.scale);
                break;
            case kGeometry:
                put_point(b, p.a);
                put_point(b, p.b);
                break;
            case kAngle: append<double>(b, p.angle); break;
            default: break;
        }
    }
    put<int32_t>(b, 0, static_cast<int32_t>(b.size()));
    put<int32_t>(b, 4, static_cast<int32_t>(list.size()));
    return b;
}

KRO_TRUETYPE_INFO truetype_settings(const prim* lead, const prim& p) {
    KRO_TRUETYPE_INFO t{};
    const std::string face = lead != nullptr && !lead->font.empty() ? lead->font : std::string("Arial");
    // At most one byte less than the array is copied, so the zero from the initialisation stays as
    // terminator.
    std::memcpy(t.fontname, face.data(), std::min(face.size(), sizeof t.fontname - 1));
    // The size field has 16 bits: a height of 0 becomes 1 and one of 40000 becomes 32767.
    t.fontsize = static_cast<int16_t>(std::clamp<int32_t>(p.height, 1, INT16_MAX));
    t.fontstyle = lead != nullptr ? lead->font_style : 0;
    t.rotation = lead != nullptr ? lead->rotation : 0.0;
    t.hjus = static_cast<int16_t>(KRO_LEFT);
    t.vjus = static_cast<int16_t>(KRO_BOTTOM);
    return t;
}

// The first one in the list counts. The pointer refers into the list and holds only while the list
// is not resized.
const prim* leading_truetype(const std::vector<prim>& list) {
    for (const prim& p : list)
        if (p.code == kLeadTTText) return &p;
    return nullptr;
}

KRO_TEXT_INFO text_settings(const prim& lead, const prim& p) {
    KRO_TEXT_INFO t{};
    t.height = p.height;
    t.char_sp = lead.lead[4];
    t.rotation = lead.lead[3];
    // The width is stored in percent: 80 gives a factor of 0.8.
    t.width_factor = lead.lead[0] * 0.01;
    t.font = lead.lead[2];
    t.slant = lead.lead[1];
    t.hjus = static_cast<int16_t>(KRO_LEFT);
    t.vjus = static_cast<int16_t>(KRO_BOTTOM);
    t.line_spacing = 1.0;
    return t;
}

namespace {

// Widens the box to take in a point. The y axis points up, so `bottom` takes the smaller value.
void grow(KRO_WORLD_RECT* r, int32_t x, int32_t y) {
    r->left = std::min(r->left, x);
    r->right = std::max(r->right, x);
    r->bottom = std::min(r->bottom, y);
    r->top = std::max(r->top, y);
}

// The box of a text as drawn with the settings its list gives it (`tt_lead`: the list's
// leading TrueType text, or null).
bool text_box(const prim& lead, const prim* tt_lead, const prim& p, KRO_WORLD_RECT* box) {
    KRO_DD_POINT at = p.a;
    if (p.code == kTTText || p.code == kLeadTTText) {
        const KRO_TRUETYPE_INFO t = truetype_settings(tt_lead, p);
        return KroGetTrueTypeExtents(&at, p.text.c_str(), &t, box) == KRO_OK;
    }
    const KRO_TEXT_INFO t = text_settings(lead, p);
    return KroGetTextExtents(&at, p.text.c_str(), &t, box) == KRO_OK;
}

// Never null: a list without a leading text gets a static stand-by whose width is 100 percent, as
// a zero width would give a width factor of 0.
const prim* leading_text(const std::vector<prim>& list) {
    for (const prim& p : list)
        if (p.code == kLeadText) return &p;
    static const prim none = [] {
        prim p;
        p.lead[0] = 100;
        return p;
    }();
    return &none;
}

}  // namespace

bool extents(const std::vector<prim>& list, const int32_t* marker_box, KRO_WORLD_RECT* out) {
    // The box starts inside out so that the first point sets all four sides. A list with nothing
    // to measure returns true with the box still in this state, left greater than right.
    KRO_WORLD_RECT r{INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX};
    const prim* lead = leading_text(list);
    const prim* tt_lead = leading_truetype(list);
    // Carried from a leading symbol to the symbols after it. A symbol ahead of any leading one has
    // scale 0 and counts with its position alone.
    double scale = 0;
    for (const prim& p : list) {
        switch (p.code) {
            case kLine: grow(&r, p.a.x, p.a.y), grow(&r, p.b.x, p.b.y); break;
            case kCircle:
                grow(&r, p.a.x - p.radius, p.a.y - p.radius);
                grow(&r, p.a.x + p.radius, p.a.y + p.radius);
                break;
            case kArc: grow(&r, p.a.x, p.a.y), grow(&r, p.b.x, p.b.y), grow(&r, p.c.x, p.c.y); break;
            case kText:
            case kLeadText:
            case kTTText:
            case kLeadTTText: {
                // An empty text adds nothing here, not even its position, unlike in
                // `text_extents`.
                if (p.text.empty()) break;
                KRO_WORLD_RECT box;
                if (!text_box(*lead, tt_lead, p, &box)) return false;
                grow(&r, box.left, box.bottom);
                grow(&r, box.right, box.top);
                break;
            }
            case kLeadSymbol:
            case kSymbol:
                if (p.code == kLeadSymbol) scale = p.scale;
                grow(&r, p.a.x, p.a.y);
                if (marker_box != nullptr) {
                    // The marker's box turned with the symbol: its corners bound it.
                    const double t = p.rotation * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
                    for (int i = 0; i < 4; ++i) {
                        // Bit 0 of `i` picks the x side and bit 1 the y side, so 0 to 3 visit the
                        // four corners. With scale 2 and a rotation of 90 degrees, the corner (10,
                        // 0) becomes (20, 0) and then (0, 20) from the symbol's position.
                        const double x = marker_box[i & 1 ? 2 : 0] * scale, y = marker_box[i & 2 ? 3 : 1] * scale;
                        grow(&r, p.a.x + static_cast<int32_t>(std::lround(x * c - y * s)),
                             p.a.y + static_cast<int32_t>(std::lround(x * s + y * c)));
                    }
                }
                break;
            // Geometry points and angles do not widen the box.
            default: break;
        }
    }
    *out = r;
    return true;
}

void apply(std::vector<prim>& list, const point_map& map) {
    // The leading texts are copied, so that measuring does not depend on primitives the loop is
    // rewriting.
    const prim lead = *leading_text(list);
    const prim* found = leading_truetype(list);
    const prim tt_lead = found != nullptr ? *found : prim{};
    for (prim& p : list) {
        switch (p.code) {
            case kLine:
            case kGeometry:
                p.a = map.at(p.a);
                p.b = map.at(p.b);
                break;
            // The radius stays as it is, because moving, turning and mirroring keep distances.
            case kCircle: p.a = map.at(p.a); break;
            case kArc:
                p.a = map.at(p.a);
                p.b = map.at(p.b);
                p.c = map.at(p.c);
                if (map.mirrors()) std::swap(p.b, p.c);  // still counter-clockwise from start to end
                break;
            case kText:
            case kLeadText:
            case kTTText:
            case kLeadTTText: {
                // The text's centre follows the map; the text stays upright and readable.
                KRO_WORLD_RECT box;
                // A text with no box to take a centre from has its position mapped directly.
                if (p.text.empty() || !text_box(lead, found != nullptr ? &tt_lead : nullptr, p, &box)) {
                    p.a = map.at(p.a);
                    break;
                }
                // The sum is made in 64 bits, as two large coordinates of the same sign would
                // overflow 32.
                const KRO_DD_POINT c{static_cast<int32_t>((static_cast<int64_t>(box.left) + box.right) / 2),
                                     static_cast<int32_t>((static_cast<int64_t>(box.bottom) + box.top) / 2)};
                const KRO_DD_POINT m = map.at(c);
                // The position shifts by as much as the centre does. A text at (0, 0) with the box
                // 0 to 40 by 0 to 10 has its centre at (20, 5); mirrored about x = 100 the centre
                // goes to (180, 5) and the position to (160, 0), so the text covers 160 to 200 and
                // still reads forwards.
                p.a = {p.a.x + (m.x - c.x), p.a.y + (m.y - c.y)};
                break;
            }
            case kSymbol:
            case kLeadSymbol:
                p.a = map.at(p.a);
                p.rotation = map.turn(p.rotation);
                break;
            default: break;
        }
    }
}

}  // namespace kra

namespace kra {

bool text_extents(const std::vector<prim>& list, size_t i, KRO_WORLD_RECT* out) {
    if (i >= list.size()) return false;
    // A primitive that carries no text, such as a line, also ends here and gives the single point
    // `a`.
    if (list[i].text.empty()) {
        *out = {list[i].a.x, list[i].a.y, list[i].a.x, list[i].a.y};
        return true;
    }
    // Measured with the same leading texts as in `extents`, so the box is the one this text adds
    // there.
    return text_box(*leading_text(list), leading_truetype(list), list[i], out);
}

}  // namespace kra
