// The texture generators: an area filled with hatch lines or symbol rows, and a run of
// texture symbols along a segment.
#pragma once
#include <cstdint>
#include <vector>

#include "kro_records.h"
#include "store/objid.h"

// Fills the region bounded by the line sets, circles and arcs among `boundary` with the
// drawing's texture settings (hatch lines when the current texture is hatching or the
// master is 0). 0, or -99 (after "Too many objects" where a row or piece met more than
// the lists hold); what was made before a failure stays.
int area_texture_build(const std::vector<object_id>& boundary, object_id master, KRO_DD_POINT origin,
                       KRO_DD_POINT dense);

// Copies of the master from `first` towards `second`, turned to the run, the last one cut
// square to the run at `second`. With `shift` the first copy's left edge lies on `first`.
// Every object made is added to `made` when given. 0, or -99.
int line_texture_build(object_id master, KRO_DD_POINT first, KRO_DD_POINT second, bool shift,
                       std::vector<object_id>* made);

// The side of a point to the line through a and b: +1 or -1 (a vertical line: -1 left of it).
int half_plane_side(KRO_DD_POINT a, KRO_DD_POINT b, double x, double y);
