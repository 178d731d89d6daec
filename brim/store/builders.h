// The incremental object builders: 2D line sets, 3D line sets and 3D faces, built vertex
// by vertex in an open-object slot of the current drawing's store and committed in their
// stored form (data_records.h). The developer interface's line and face functions, the
// drawing commands and every other maker of line sets build through them.
//
// One builder of each kind exists for the whole program, and the three share the
// drawing record's id of the object under construction (building_id, -1000 when none),
// so one object is built at a time in a drawing. Beginning a new object abandons one the
// builders still hold in that drawing, so that its slot is not lost. A builder belongs to
// the drawing that was current when it began.
//
// An object that would outgrow the largest record is split: the full part is committed
// and a new one begins at its last vertex, so the parts join.
#pragma once
#include <cstdint>

#include "store/objid.h"

// Results beside ids.
inline constexpr int32_t kBuildNone = -990;      // KRO_OFF: nothing under construction
inline constexpr int32_t kBuildRefused = -997;   // KRO_ERROR
inline constexpr int16_t kErrCollinear = -951;   // the application error number of a collinear face vertex

// ---- 2D line sets ------------------------------------------------------------------------
// 0, or -99 when no object could be begun.
int lineset_begin(int32_t x, int32_t y, int16_t layer, int16_t style, int16_t weight, const char* name);
// The id under construction (temporary), or the id of the part committed when this
// vertex filled the line set; -990 when nothing is under construction or a split (or
// the append) failed, which leaves nothing under construction. A vertex equal to the
// last one is not added.
object_id lineset_add_vertex(int16_t pen, int32_t x, int32_t y);
// One step back: the vertex that is now last (the start point when none is left). 0,
// -98 when only the start point is left, -97 when there was nothing to remove, -99 when
// nothing is under construction.
int lineset_pop_vertex(int32_t* x, int32_t* y);
// Finish 1 commits (keeping the sequence number of reuse_id when it is not 0), 0
// discards. The committed id, 0 for a discarded line set; a line set without a vertex
// after the first is never committed: the id of the part an earlier split of this build
// committed, else -990.
object_id lineset_end(int16_t finish, object_id reuse_id);
int lineset_max_vertices();

// ---- 3D line sets ---------------------------------------------------------------------------
int lineset3d_begin(const int32_t p[3], int16_t layer, int16_t style, int16_t weight, const char* name);
object_id lineset3d_add_vertex(int16_t pen, const int32_t p[3]);
int lineset3d_pop_vertex(int32_t p[3]);
// Discarded (-990) when it has no vertex after the first or finish is 0.
object_id lineset3d_end(int16_t finish, object_id reuse_id);
int lineset3d_max_vertices();

// ---- 3D faces --------------------------------------------------------------------------------
// Begins a face on the settings' current layer with its first two vertices. 0, or -99.
int face3d_begin(const int32_t first[3], const int32_t second[3], int16_t second_pen);
// The face's id under construction, or the id of the face committed by a split; -997
// with the application error number -951 when the third vertex lies on the line of the
// first two (nothing is added; another point may follow); -990 when nothing is under
// construction.
object_id face3d_add_vertex(int16_t pen, const int32_t p[3]);
// 0 with the vertex that is now last; -98 with the first vertex when only it is left;
// -99 when there is nothing to remove.
int face3d_pop_vertex(int32_t p[3]);
// The committed id, or -990 when discarded (finish 0, or no vertex after the first).
object_id face3d_end(int16_t finish);
int face3d_max_vertices();

