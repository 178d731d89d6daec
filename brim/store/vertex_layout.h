// Where the vertices of line-set and face records lie. Line sets (kinds 1 and 101) keep
// the vertex count n and a pen-flag field f: f = 0 no flags, 12-byte {dx, dy, dz}
// entries from data offset 4; f > 0 f flag bytes, then the 12-byte entries; f < 0 the
// 14-byte building form {pen, dx, dy, dz}. Faces (kind 102) keep n with the first
// vertex, then the vertices after the first from data offset 8 plus the flag size; a
// face still being built (first pen 1) holds 14-byte entries from offset 8.
// The counts are cut to what the record really holds.
#pragma once
#include <cstdint>

#include "store/object_header.h"

struct vertex_layout {
    const uint8_t* entries;  // first stored vertex (the one after the reference point)
    int stride;              // 12, or 14 in the building form
    int count;               // stored vertices after the first
    const uint8_t* flags;    // one pen byte per stored vertex, or null
};

// False when the record is too short to hold the layout's head.
bool lineset_layout_of(const object_header* record, vertex_layout* out);
bool face3d_layout_of(const object_header* record, vertex_layout* out);

// Offsets of stored vertex i (0-based) and its pen flag (1 move, 2 draw).
void vertex_offsets(const vertex_layout& v, int i, int32_t* dx, int32_t* dy, int32_t* dz);
int16_t vertex_pen(const vertex_layout& v, int i);
