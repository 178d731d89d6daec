// The primitives of a stored primitive list, decoded into one plain record each so that
// they can be drawn, measured, moved and mirrored, and encoded back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kro_records.h"

struct object_header;

namespace kra {

enum prim_code : int16_t {
    kLine = 2, kCircle = 3, kArc = 4, kText = 5, kLeadText = 6, kHLine = 7, kVLine = 8, kSymbol = 9,
    kLeadSymbol = 10, kGeometry = 11, kAngle = 12, kTTText = 13, kLeadTTText = 14,
};

struct prim {
    int16_t code = 0;
    int16_t flags = 0;
    int16_t colour = 0, weight = 0, style = 0;
    KRO_DD_POINT a{}, b{}, c{};  // line start/end; circle and arc centre (a), start (b), end (c);
                                 // text and symbol position (a); geometry points (a, b)
    int32_t radius = 0;
    int32_t height = 0;          // text height, or the TrueType size
    std::string text, font;
    double dx = 0, dy = 0;       // a moved text's displacement
    int16_t lead[5] = {};        // a leading text's width, slant, font, rotation, spacing
    int16_t font_style = 0;
    double rotation = 0;         // symbols and leading TrueType texts, degrees
    double scale = 0;            // a leading symbol
    double angle = 0;            // an angle primitive
};

// Decodes a prim_list_block: false when a code is unknown or the block is cut short.
bool decode(const uint8_t* block, size_t size, std::vector<prim>* out);
// Encodes a list as a prim_list_block (lines get the code their ends call for).
std::vector<uint8_t> encode(const std::vector<prim>& list);

// The shared text settings of a list's texts: the leading text's attributes with this
// text's height.
KRO_TEXT_INFO text_settings(const prim& lead, const prim& p);
// The shared TrueType settings of a list's TrueType texts: the leading TrueType text's face,
// style and rotation (or the defaults when the list has none) with this text's size,
// left and bottom justified.
KRO_TRUETYPE_INFO truetype_settings(const prim* lead, const prim& p);
// The list's leading TrueType text, or null.
const prim* leading_truetype(const std::vector<prim>& list);

// Extents of a list (left, top, right, bottom), the markers measured with `marker_box`
// (the marker master's box at scale 1, or null when none): false when a text cannot be
// measured.
bool extents(const std::vector<prim>& list, const int32_t* marker_box, KRO_WORLD_RECT* out);

// The segments of the marker master's line sets at a symbol primitive's place, turned by
// its rotation and scaled by `scale`, handed to `segment` with the member they belong to;
// false as soon as `segment` answers false.
bool marker_segments(int32_t master, const prim& p, double scale,
                     const std::function<bool(KRO_DD_POINT, KRO_DD_POINT, const object_header&)>& segment);
// The marker master an object's record names (0 when none is loaded), and in `unit` the
// scale that brings the master's units to the drawing's, as an instance of it takes.
int32_t marker_master(const std::vector<uint8_t>& record, double* unit);

// A point map (move, rotate, mirror) applied to every primitive: `turn` gives the new
// direction of a direction in degrees; `mirrors` swaps arc ends and keeps texts readable.
struct point_map {
    virtual ~point_map() = default;
    virtual KRO_DD_POINT at(KRO_DD_POINT p) const = 0;
    virtual double turn(double degrees) const = 0;
    virtual bool mirrors() const = 0;
};
void apply(std::vector<prim>& list, const point_map& map);

// The box of the i-th primitive of a list, a text drawn with the list's settings (an
// empty text: its position).
bool text_extents(const std::vector<prim>& list, size_t i, KRO_WORLD_RECT* out);

}  // namespace kra
