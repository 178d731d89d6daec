// The transform engine: moves, turns, scales, mirrors and duplicates drawing objects in
// place by id. The engine changes records and marks them modified; it draws nothing,
// so the callers erase before and draw after.
//
// Every operation works out all the new points of an object before it changes any of
// them: an object of which one point would leave the world is left whole as it was and
// the operation fails ("Error in rotation", "Error in scaling", "Unable to scale",
// "Error in mirroring"), so that no object is ever committed half-turned.
//
// Line sets and ellipses turned, scaled or mirrored are rebuilt as new objects (the old
// record flagged deleted, every selection list renamed, all of it logged for undo); the
// other kinds keep their id and log their old shape as a refit record, so that undo puts
// back the very coordinates they had.
#pragma once
#include <cstdint>
#include <vector>

#include "store/object_header.h"
#include "store/objid.h"

// The conversions of the instance placement, kept as the program has always had them.
inline constexpr double kXfTwoPi = 6.283185311718;
inline constexpr double kXfDegPerRad = 57.29577951508;
inline constexpr double kXfRadPerDeg = 0.017453292519944003;

// An angle brought into 0 .. 360: below 0 add 360, above 360 subtract 360 (360 stays).
double xf_normalise_angle(double angle);

// The placement of an instance after a rotation r and the factors fx, fy: the scales and
// the angle (degrees) are updated in place.
void instance_compose_2d(double* x_scale, double* y_scale, double* angle, double r, double fx, double fy);

// Moves a record by (dx, dy): 0, or -99 with nothing changed when a point would leave
// the world.
int obj_record_move_2d(object_header* record, int32_t dx, int32_t dy);
int obj_move_2d(object_id id, int32_t dx, int32_t dy);
// 3D: the reference point and extents (with z), and a 2D record's absolute points.
int obj_record_move_3d(object_header* record, int32_t dx, int32_t dy, int32_t dz);
int obj_move_3d(object_id id, int32_t dx, int32_t dy, int32_t dz);
// Turns a 3D object about the base point by the angles about x, y and z (degrees), in
// place: 3D line sets, faces, nodes, instances and aux instances. Every point is worked
// out first; when one would leave the world nothing changes ("Error in rotation"). An
// instance's box is measured again through its members. 0, or -99.
int obj_record_rotate_3d(object_header* record, const int32_t base[3], const double angles[3]);
int obj_rotate_3d(object_id id, const int32_t base[3], const double angles[3]);
// The same on a copy committed under a new id (see obj_commit_rebuilt), so that undo
// gives back the very record: the new id, or -990 with the object as it was.
object_id obj_turn_3d(object_id id, const int32_t base[3], const double angles[3]);

// Turns an object about (cx, cy) by angle degrees counter-clockwise: the object's id, the
// new id of a rebuilt object, or -990 when there is no such object or it cannot turn.
object_id obj_rotate_2d(object_id id, int32_t cx, int32_t cy, double angle);
// Scales an object about the origin: as obj_rotate_2d.
object_id obj_scale_2d(object_id id, double fx, double fy);
// Scales an object about (px, py): moved there, scaled and moved back.
object_id obj_scale_about_2d(object_id id, int32_t px, int32_t py, double fx, double fy);
// Mirrors an object about the line a b: as obj_rotate_2d.
object_id obj_mirror_2d(object_id id, const int32_t a[2], const int32_t b[2]);

// Duplicates an object onto a layer (0: its own) and moves the copy by (dx, dy): 0 with
// the copy's id in *made, or -99 (nothing left behind).
int obj_dup_move_2d(object_id id, int32_t dx, int32_t dy, int layer, object_id* made);
int obj_dup_move_3d(object_id id, int32_t dx, int32_t dy, int32_t dz, int layer, object_id* made);

// A changed copy of an object's record committed as a new object in one undo group of
// the caller's: its creation logged, a database relation moved, the old id replaced in
// every selection list and flagged deleted. The new id, or -990 with the old object as
// it was.
object_id obj_commit_rebuilt(object_id old_id, const std::vector<uint8_t>& record);

// Logs an object's present shape as a refit record (circles, arcs, texts, instances,
// nodes), so that undo puts it back.
void obj_log_refit(object_id id);

// ---- Instance walks -------------------------------------------------------------------
// An object's extents are found by walking it: a symbol or group instance pushes its
// placement on the instance-transform stack (see xform_stack.h), raises the nesting
// level and walks every member of its master on a scratch copy, so that nested instances
// are measured by their members' own geometry placed through every level, and a master
// is never written. A nested instance whose placement turns by whole quarters, or met
// after the walk has measured 200,000 members, is measured by its stored box placed. While the level is above 0 each point is placed through the stack's
// top entry.

// Widens the accumulators (min x, min y, max x, max y) by the object placed at the
// current nesting level: 0, or -990 when a master or member is missing (the stack and
// the level are as they were).
int obj_walk_extents_2d(const object_header* record, int32_t acc[4]);
// The same in 3D (min x, y, z, max x, y, z), -99 on a missing master or member.
int obj_walk_extents_3d(const object_header* record, int32_t acc[6]);
// The accumulators set to the world turned inside out (z takes the x limits).
void extents_start_3d(int32_t acc[6]);
// Recomputes an object's stored extents by walking it from the top level: 0, or -990
// when there is no such object or the walk fails (the extents are then as they were).
int obj_recalc_extents(object_id id);

// Expansion: while an instance is expanded (xf_expanding 1, nesting level above 0), a
// real new object copied from a member is placed by the stack's top entry: points mapped,
// radii and text sizes scaled, texts turned, arcs and ellipses kept counter-clockwise
// under a mirrored placement, nested instances given the composed placement; its extents
// recomputed and the record marked modified. 0, or -99 with the record unchanged
// outside an expansion or when it cannot take the placement (3D: nested instances and
// aux instances keep their own placement and are refused).
int obj_record_expand_2d(object_header* record);
int obj_record_expand_3d(object_header* record);

// Recomputes a line set's extents from all its vertices.
void lineset_record_extents(object_header* record);
