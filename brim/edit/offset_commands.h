// Offset of single objects and of chains of line sets and arcs.
#pragma once
#include <cstdint>

#include "draw/segment_objects.h"
#include "geometry/segment_chain.h"

// The offset state: the distance last entered (program lifetime) and the side, which
// rests at +1 between commands.
struct offset_state_rec {
    int32_t distance = 0;
    int16_t side = 1;
};
extern offset_state_rec offset_state;

// The side of a pick against an object: a line set +1 left of its picked segment,
// circles and arcs -1 inside or on, +1 outside; ellipses +1 beyond the longer axis
// radius, else -1.
int16_t offset_pick_side(const seg_object& o, seg_point pick);
// An ellipse offset by sd (side x distance): each axis radius grows by sd along the
// first axis's direction; the ends of a drawn part keep their angles against the axis.
// Coordinates are cut towards zero. false when a new radius is 0 or less or above
// `max_radius` (nothing is made).
struct ellipse_points {
    seg_point centre, axis1, axis2, start, end;
};
bool offset_ellipse_points(const ellipse_points& old, int64_t sd, int64_t max_radius, ellipse_points* out);

// Offsets one object by side x distance with the current pen: the new id, 0 when
// nothing was made ("Radius less than zero" is shown for a radius out of range).
object_id offset_object(const seg_object& o, int16_t side, int32_t distance);
// A chain offset of linked members, made with the current pen in one undo group; the
// bridging arcs are asked for with "OK to fit arc:". The number of objects made.
int offset_chain_make(const std::vector<chain_member>& members, int16_t side, int32_t distance);
// A member read from an object (line sets and arcs); false for other kinds.
bool chain_member_of(const seg_object& o, chain_member* m);

int32_t cmd_offset(int16_t id);
