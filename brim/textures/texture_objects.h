// What the texture generators read from and write to the drawing: the region of a
// boundary list, new line sets, circles and arcs in a given pen, the measures of a
// texture symbol, and the pieces of a symbol cut at the region.
#pragma once
#include <cstdint>
#include <vector>

#include "kro_records.h"
#include "store/objid.h"
#include "textures/texture_region.h"

struct osl;

struct texture_pen {
    int16_t layer, colour, style, weight;
};
texture_pen texture_current_pen();

// The region bounded by the line sets, circles and arcs among `ids`.
region texture_region_of(const std::vector<object_id>& ids);
// Every object id of a selection list, in list order.
std::vector<object_id> texture_list_ids(osl* list);

// Builds one line set from segments (a move to each segment's start that does not join
// the last end). Split over several line sets when it grows past the largest record.
// The ids committed (none for no segments); false on a store failure.
struct texture_lineset_builder {
    texture_pen pen;
    bool begun = false;
    int32_t last_x = 0, last_y = 0;
    std::vector<object_id> made;
    bool add(KRO_DD_POINT a, KRO_DD_POINT b);
    bool finish();
};

// An arc (or a circle when start and end are equal and `whole`) in the pen: its id, or 0.
object_id texture_make_arc(const texture_pen& pen, KRO_DD_POINT centre, int32_t radius, KRO_DD_POINT start,
                           KRO_DD_POINT end);
object_id texture_make_circle(const texture_pen& pen, KRO_DD_POINT centre, int32_t radius);

// A texture symbol's measures from an instance placed at the origin with the scale.
struct symbol_measures {
    int32_t min_x, min_y, max_x, max_y, ref_x, ref_y;
    int32_t width() const { return max_x - min_x; }
    int32_t height() const { return max_y - min_y; }
};
bool texture_measure_symbol(object_id master, double scale, symbol_measures* out);

// The drawn members of a master placed at `at` with the scale, turned by `angle`
// degrees, nested masters followed (their own rotation is not): line sets as segments and circles and arcs, each with its pen.
struct symbol_piece {
    int kind;  // 1 segment, 3 circle, 4 arc
    texture_pen pen;
    region_segment segment;
    region_circle circle;
};
void texture_symbol_pieces(object_id master, KRO_DD_POINT at, double scale, double angle,
                           std::vector<symbol_piece>* out);
