// Reading and making the objects the construction edits work on: line sets, circles and
// arcs as points, and new objects made from points with a given pen, logged for undo
// and drawn. Shared by trim, extend, offset, chain offset, fillet, chamfer and break.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/segment_trim.h"
#include "store/object_header.h"
#include "store/objid.h"

struct seg_pen {
    int16_t layer, colour, style, weight;
};

struct seg_object {
    object_id id = 0;
    int16_t kind = 0;  // KIND_LINESET, KIND_CIRCLE, KIND_ARC or another kind
    seg_pen pen{};
    bool filled = false;   // area filled
    bool keyed = false;    // carries a database key
    std::vector<trim_vertex> verts;  // line sets
    seg_point centre{};    // circles and arcs
    int32_t radius = 0;
    seg_point start{}, end{};  // arcs, counter-clockwise; ellipses: the drawn part
    seg_point axis1{}, axis2{};  // ellipses: the two axis ends
};

// false when the object is unknown or deleted.
bool seg_object_read(object_id id, seg_object* out);
// The pen of the current settings.
seg_pen seg_current_pen();

// New objects, logged for undo and drawn in their own colour: the id, or 0.
object_id seg_make_lineset(const seg_pen& pen, const std::vector<trim_vertex>& pts);
object_id seg_make_arc(const seg_pen& pen, seg_point centre, int32_t radius, seg_point start, seg_point end);
object_id seg_make_circle(const seg_pen& pen, seg_point centre, int32_t radius);
// An ellipse from its centre, axis ends and the ends of its drawn part (equal for a
// whole ellipse).
object_id seg_make_ellipse(const seg_pen& pen, seg_point centre, seg_point axis1, seg_point axis2, seg_point start,
                           seg_point end);
// Erases and deletes an object (logged for undo): false when the store refused.
bool seg_delete(object_id id);

// The drawn segment of a line set nearest to a point: the index of its first vertex
// (from 0), or -1. A foot inside the segment's box counts by its distance, else the
// nearer end.
int seg_nearest_segment(const std::vector<trim_vertex>& v, seg_point p);

// The pick aperture of the current view in world units (at least 1).
int32_t seg_pick_aperture();

// Replaces a line set by two, cutting its segment from vertex n to vertex n + 1
// (counted from 1) between the two ends of the segment record: the first from vertex 1
// to the record's first end, the second from its second end to the last vertex. Both
// are made before the old line set is deleted, in one undo group; a keyed line set's
// key does not pass to the pieces (the user is told). 0 with the new ids, or -99 with
// nothing changed.
int16_t lineset_cut_segment(const seg_rec* segs, int k, int n, object_id id, object_id* first, object_id* second);
