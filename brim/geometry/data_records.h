// The data parts of the basic drawing objects, behind their 72-byte object header: line
// sets (kinds 1 and 101), 3D faces (102), circles (3), arcs (4) and ellipses (15). Nodes
// (8, 108) have none. They lie in the page buffers and in drawing files byte for byte as
// declared here, every number little-endian; offsets are from the start of the data part.
//
// Line set: n (vertices after the first; the first is the header's reference point),
// then the pen-flag field f: 0 no flags (every vertex draws), f > 0 the size of the flag
// array that follows (one byte per vertex, n rounded up to a multiple of 4, padded with
// 0), f < 0 the building form, in which every vertex is a 14-byte entry with its own pen.
// Then the vertices as 12-byte offsets from the reference point.
//
// Face: n (vertices including the first), face type, the first vertex's pen (1 while the
// face is built, 2 once finished), the flag field (-1 none yet and 1 after a move while
// building; finished: 0 or the flag array's size, n - 1 rounded up to 4), the flags,
// then n - 1 offsets of 12 bytes. While the face is built its vertices are 14-byte
// entries right after the head.
#pragma once
#include <cstddef>
#include <cstdint>

// Pen flags of a vertex.
inline constexpr int16_t kPenMove = 1;  // KRO_MOVETO
inline constexpr int16_t kPenDraw = 2;  // KRO_DRAWTO

// The first pen word of a face.
inline constexpr int16_t kFacePenBuilding = 1;
inline constexpr int16_t kFacePenFinished = 2;

#pragma pack(push, 1)
struct lineset_data {
    int16_t n;
    int16_t f;
};
struct face3d_data {
    int16_t n;
    int16_t face_type;   // KRO_FACE_OPAQUE 0, KRO_FACE_TRANSLUCENT 1, KRO_FACE_CLEAR 2
    int16_t first_pen;
    int16_t flag_field;
};
// A stored vertex: offsets from the reference point (dz 0 in 2D line sets).
struct vertex_offset {
    int32_t dx, dy, dz;
};
// A vertex in the building form.
struct building_vertex {
    int16_t pen;
    int32_t dx, dy, dz;
};
struct circle_data {
    int32_t radius;  // the centre is the reference point
};
// Counter-clockwise from start to end about the reference point; absolute points.
struct arc_data {
    int32_t radius;
    int32_t start_x, start_y;
    int32_t end_x, end_y;
};
// Absolute points: the end of the first axis (its distance from the centre is the first
// semi-axis, its direction the rotation), the end of the second axis, and the start and
// end of the drawn part (equal for a whole ellipse).
struct ellipse_data {
    int32_t axis1[3];
    int32_t axis2[3];
    int32_t start[3];
    int32_t end[3];
};
#pragma pack(pop)

static_assert(sizeof(lineset_data) == 4);
static_assert(offsetof(lineset_data, f) == 2);
static_assert(sizeof(face3d_data) == 8);
static_assert(offsetof(face3d_data, face_type) == 2);
static_assert(offsetof(face3d_data, first_pen) == 4);
static_assert(offsetof(face3d_data, flag_field) == 6);
static_assert(sizeof(vertex_offset) == 12);
static_assert(sizeof(building_vertex) == 14);
static_assert(offsetof(building_vertex, dx) == 2);
static_assert(offsetof(building_vertex, dz) == 10);
static_assert(sizeof(circle_data) == 4);
static_assert(sizeof(arc_data) == 20);
static_assert(offsetof(arc_data, start_x) == 4);
static_assert(offsetof(arc_data, end_x) == 12);
static_assert(sizeof(ellipse_data) == 48);
static_assert(offsetof(ellipse_data, axis2) == 12);
static_assert(offsetof(ellipse_data, start) == 24);
static_assert(offsetof(ellipse_data, end) == 36);

// The size of a pen-flag array: one byte per vertex, rounded up to a multiple of 4.
inline int flag_array_size(int vertices) { return (vertices + 3) / 4 * 4; }

// ---- Little-endian reading and writing of the records ---------------------------------
// Every function takes the start of the record's bytes (which need not be aligned).

inline void put_le16(uint8_t* p, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}
inline void put_le32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
inline int16_t get_le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
inline int32_t get_le32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

void lineset_data_write(const lineset_data& d, uint8_t* p);
lineset_data lineset_data_read(const uint8_t* p);
void face3d_data_write(const face3d_data& d, uint8_t* p);
face3d_data face3d_data_read(const uint8_t* p);
void vertex_offset_write(const vertex_offset& d, uint8_t* p);
vertex_offset vertex_offset_read(const uint8_t* p);
void building_vertex_write(const building_vertex& d, uint8_t* p);
building_vertex building_vertex_read(const uint8_t* p);
void circle_data_write(const circle_data& d, uint8_t* p);
circle_data circle_data_read(const uint8_t* p);
void arc_data_write(const arc_data& d, uint8_t* p);
arc_data arc_data_read(const uint8_t* p);
void ellipse_data_write(const ellipse_data& d, uint8_t* p);
ellipse_data ellipse_data_read(const uint8_t* p);
