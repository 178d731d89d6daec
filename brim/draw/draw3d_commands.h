// The 3D drawing commands: 3D line sets (2000), 3D faces (2001) and 3D nodes (2002).
// Each loops until Esc at its first prompt or another command; objects are made through
// the interface's 3D builders, so they are logged for undo and recorded like a macro's.
#pragma once
#include <cstdint>

struct object_header;

int32_t cmd_draw_3dline(int16_t id);
int32_t cmd_draw_3dface(int16_t id);
int32_t cmd_draw_3dnode(int16_t id);

// Reopens a committed 3D line set for more vertices: the builder starts again at its
// first vertex with its pen and takes every vertex; the old object is erased, drawn over
// segment by segment and marked deleted, and its pen becomes current. KRO_OK with the
// last vertex, else KRO_ERROR (not a 3D line set).
int32_t lineset3d_reopen(int32_t id, int32_t last[3]);
// Every segment of a 3D line set in the colour with the object's style (weight 1).
void lineset3d_draw_segments(const object_header* record, int16_t colour);
// The edges of a 3D face from its first vertex through its last, without the closing
// edge, in the colour with the face's style and weight: KRO_OK, or KRO_ERROR when the id
// is no 3D face.
int32_t face3d_draw_edges(int32_t id, int16_t colour);
