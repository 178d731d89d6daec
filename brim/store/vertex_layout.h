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
#include "store/record_read.h"

struct vertex_layout {
    const uint8_t* entries;  // first stored vertex (the one after the reference point)
    int stride;              // 12, or 14 in the building form
    int count;               // stored vertices after the first
    const uint8_t* flags;    // one pen byte per stored vertex, or null
};

// The count wanted, cut to the entries of `stride` bytes that the available bytes hold.
inline int vertices_fitting(int wanted, int available_bytes, int stride) {
    if (wanted < 0 || available_bytes <= 0) return 0;
    const int room = available_bytes / stride;
    return wanted < room ? wanted : room;
}

// False when the record is too short to hold the layout's head. Inline: the drawers ask
// it for every line set of a redraw.
inline bool lineset_layout_of(const object_header* record, vertex_layout* out) {
    *out = vertex_layout{nullptr, 12, 0, nullptr};
    const int avail = record->bytecn - kObjHeaderBytes;
    if (avail < 4) return false;
    const uint8_t* data = obj_data(record);
    const int n = read_i16(data);
    const int f = read_i16(data + 2);
    if (f < 0) {
        out->entries = data + 4;
        out->stride = 14;
        out->count = vertices_fitting(n, avail - 4, 14);
    } else {
        const int flag_bytes = f < avail - 4 ? f : avail - 4;
        out->flags = f > 0 ? data + 4 : nullptr;
        out->entries = data + 4 + flag_bytes;
        out->count = vertices_fitting(n, avail - 4 - flag_bytes, 12);
        if (f > 0 && out->count > flag_bytes) out->count = flag_bytes;
    }
    return true;
}
bool face3d_layout_of(const object_header* record, vertex_layout* out);

// Offsets of stored vertex i (0-based) and its pen flag (1 move, 2 draw).
void vertex_offsets(const vertex_layout& v, int i, int32_t* dx, int32_t* dy, int32_t* dz);
int16_t vertex_pen(const vertex_layout& v, int i);

// Vertex n (from 1) of a line-set record in absolute coordinates with its pen flag
// (1 move, 2 draw); -99 and (0, 0) with flag 1 outside 1 to the vertex count + 1.
int lineset_get_vertex(const object_header* record, int n, int32_t* x, int32_t* y, int16_t* pen);
