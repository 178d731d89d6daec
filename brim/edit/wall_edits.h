// The double-line wall edits: junctions fixed (corner and Y, cross, open and closed T),
// openings cut for a door or window and closed again. Each works on the segments a
// selection list holds and runs inside the caller's undo group.
#pragma once
#include <cstdint>

#include "geometry/segment_engine.h"
#include "store/objid.h"
#include "store/osl.h"

// The segments of the list crossed by the window c1-c2, grouped for the operation
// (1 corner, 2 open Y, 3 cross, 4 open T, 5 closed T): the grouping's result, with the
// groups in out1 and out2, or -99.
int16_t fixpar_collect(osl* list, int16_t operation, seg_point c1, seg_point c2, seg_rec out1[SEG_MAX],
                       seg_rec out2[SEG_MAX]);
// Corner and Y: n walls (pairs of lines in walls) joined at their joints. 0, -98 or -99.
int16_t fixpar_apply(const seg_rec* walls, int n, seg_point c1, seg_point c2, int16_t mode);
// Cross: the four lines of two crossing walls opened between their crossings. 0, -98.
int16_t fixpar_join_pairs(const seg_rec first[2], const seg_rec second[2]);
// T: the stem's lines end on the through line, which an open T cuts between them.
int16_t fixpar_classify_ends(bool open, const seg_rec* first, const seg_rec* second, seg_point c1, seg_point c2,
                             int16_t result, int16_t mode);

// The line set holding a drawn segment from (x1, y1) to (x2, y2) among the live objects:
// its vertex number (from 1) with the id, or -99.
int16_t wall_find_segment(const seg_rec& s, object_id* id);
// Rewrites a segment's two ends (the line set rebuilt under a new id, logged), drawn in
// the mode: 0, or -99.
int16_t wall_set_segment(const seg_rec& old, const seg_rec& now, int16_t mode);
// Cuts a segment between two points on it, the one nearer its first end first: 0 or -99.
int16_t wall_cut_segment(const seg_rec& s, seg_point a, seg_point b);

// The opening of a door or window: the wall segments found at the pick point, the
// opening's direction, the gap cut with its jambs and the symbol placed. 0, or the
// error number (-947 .. -938) with nothing changed but what the undo group holds.
struct opening_request {
    object_id master = 0;
    seg_point pick{}, direction{};
    int16_t justification = 3;  // 3 centre, 4 left, 5 right
    double scale_x = 1.0, scale_y = 1.0;
};
int16_t openseg_apply(osl* list, const opening_request& request, seg_point* placed);

// Closing an opening: the pieces (and jambs) selected in the list replaced by segments
// across the gap, the symbols in the gap deleted. 0, -98 or -99.
int16_t closeseg_apply(osl* list, int16_t mode);
