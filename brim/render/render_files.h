// The scratch files of hidden-line removal and shading: the polygon file, the two forms
// of the triangle file, and a buffered binary stream over the file layer for them.
//
// Every number is little-endian; each record's layout is its packed struct below, and the
// put and get functions write and read it field by field.
//
// Polygon file: an 8-byte head {int32 polygon count, int16 coplanar-holes switch, 2
// spare}, then per polygon its poly_rec, n doubles of x, n of y, n of depth and n edge
// flag bytes (flag i: the edge from vertex i-1 to i; flag 0 the closing edge of a face;
// 2 an object edge, 1 a clipping edge that is never drawn).
//
// Hidden-line triangle file: a 36-byte tri_head, one 60-byte comp_head per polygon,
// then per polygon a 12-byte count record {number, triangles t, edges e}, e 52-byte
// edges, t 72-byte triangles and t 40-byte plane records (zero until the visibility pass
// fills them). Depth comes first in every record.
//
// Shading triangle file: a 16-byte shade_head, 32-byte screen triangles, then line
// records of 12 + 8n bytes.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/triangulate.h"

inline constexpr int16_t kKindLineset3d = 101;
inline constexpr int16_t kKindFace3d = 102;

#pragma pack(push, 1)
struct poly_rec {
    int16_t layer, style, colour;
    uint8_t spare[6];
    double min[3];  // x, y, depth
    double max[3];
    int16_t kind;       // 101 line set, 102 face
    int16_t face_type;  // 0 opaque
    int16_t count;
    uint8_t spare2[2];
};
struct tri_head {
    int32_t count;
    double scale;
    int32_t window[4];  // minimum x, minimum y, maximum x, maximum y
    int32_t centre[2];
};
struct comp_head {
    int16_t layer, style, colour, spare;
    int32_t link;   // the file position of the component's count record
    double min[3];  // depth, x, y
    double max[3];
};
struct hl_plane {
    double a, b, c, d, l;
};
struct shade_head {
    int32_t triangles, lines;
    int16_t width, height;
    int16_t limit_x, limit_y;  // the pixel of the window's maximum corner
};
struct screen_tri {
    int16_t min_x, min_y, max_x, max_y;
    int16_t index, face_type;
    int16_t v[3][3];  // x, y, depth of each vertex
    int16_t spare;
};
#pragma pack(pop)

inline constexpr size_t kPolyHeadBytes = 8;
inline constexpr size_t kPolyRecBytes = 68;
inline constexpr size_t kTriHeadBytes = 36;
inline constexpr size_t kCompHeadBytes = 60;
inline constexpr size_t kCountRecBytes = 12;
inline constexpr size_t kEdgeBytes = 52;
inline constexpr size_t kTriBytes = 72;
inline constexpr size_t kPlaneBytes = 40;
inline constexpr size_t kShadeHeadBytes = 16;
inline constexpr size_t kScreenTriBytes = 32;
static_assert(sizeof(poly_rec) == kPolyRecBytes);
static_assert(sizeof(tri_head) == kTriHeadBytes);
static_assert(sizeof(comp_head) == kCompHeadBytes);
static_assert(sizeof(hl_plane) == kPlaneBytes);
static_assert(sizeof(shade_head) == kShadeHeadBytes);
static_assert(sizeof(screen_tri) == kScreenTriBytes);
static_assert(sizeof(hl_tri) == kTriBytes);
static_assert(offsetof(poly_rec, min) == 12 && offsetof(poly_rec, kind) == 60 && offsetof(poly_rec, count) == 64);
static_assert(offsetof(comp_head, link) == 8 && offsetof(comp_head, max) == 36);

// ---- Little-endian fields ----------------------------------------------------------------
struct le_out {
    uint8_t* p;
    void i16(int16_t v) {
        const uint16_t u = uint16_t(v);
        *p++ = uint8_t(u), *p++ = uint8_t(u >> 8);
    }
    // On a little-endian machine a value's bytes are already in the file's order: they
    // are copied whole (the scratch files carry millions of these).
    void i32(int32_t v) {
        const uint32_t u = uint32_t(v);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p, &u, 4);
            p += 4;
        } else {
            for (int i = 0; i < 4; ++i) *p++ = uint8_t(u >> (8 * i));
        }
    }
    void f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p, &u, 8);
            p += 8;
        } else {
            for (int i = 0; i < 8; ++i) *p++ = uint8_t(u >> (8 * i));
        }
    }
    void bytes(const void* b, size_t n) {
        std::memcpy(p, b, n);
        p += n;
    }
};
struct le_in {
    const uint8_t* p;
    int16_t i16() {
        const uint16_t u = uint16_t(p[0] | p[1] << 8);
        p += 2;
        return int16_t(u);
    }
    int32_t i32() {
        uint32_t u = 0;
        if constexpr (std::endian::native == std::endian::little) std::memcpy(&u, p, 4);
        else for (int i = 0; i < 4; ++i) u |= uint32_t(p[i]) << (8 * i);
        p += 4;
        return int32_t(u);
    }
    double f64() {
        uint64_t u = 0;
        if constexpr (std::endian::native == std::endian::little) std::memcpy(&u, p, 8);
        else for (int i = 0; i < 8; ++i) u |= uint64_t(p[i]) << (8 * i);
        p += 8;
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    void bytes(void* b, size_t n) {
        std::memcpy(b, p, n);
        p += n;
    }
};

void poly_rec_put(const poly_rec& r, uint8_t out[kPolyRecBytes]);
void poly_rec_get(const uint8_t in[kPolyRecBytes], poly_rec& r);
void tri_head_put(const tri_head& h, uint8_t out[kTriHeadBytes]);
void tri_head_get(const uint8_t in[kTriHeadBytes], tri_head& h);
void comp_head_put(const comp_head& h, uint8_t out[kCompHeadBytes]);
void comp_head_get(const uint8_t in[kCompHeadBytes], comp_head& h);
void edge_put(const hl_edge& e, uint8_t out[kEdgeBytes]);
void edge_get(const uint8_t in[kEdgeBytes], hl_edge& e);
void tri_put(const hl_tri& t, uint8_t out[kTriBytes]);
void tri_get(const uint8_t in[kTriBytes], hl_tri& t);
void plane_put(const hl_plane& p, uint8_t out[kPlaneBytes]);
void plane_get(const uint8_t in[kPlaneBytes], hl_plane& p);
void shade_head_put(const shade_head& h, uint8_t out[kShadeHeadBytes]);
void shade_head_get(const uint8_t in[kShadeHeadBytes], shade_head& h);
void screen_tri_put(const screen_tri& t, uint8_t out[kScreenTriBytes]);
void screen_tri_get(const uint8_t in[kScreenTriBytes], screen_tri& t);

// ---- A scratch file ------------------------------------------------------------------------
// Opened in the temporary folder through the file layer: created or emptied, no sharing,
// never through a link. Writes are gathered and reads run ahead in 64 KB blocks.
struct scratch_file {
    int32_t handle = -1;
    std::string name;
    std::vector<uint8_t> out;
    std::vector<uint8_t> in;
    size_t in_at = 0;
    uint32_t in_base = 0;  // file position of in[0]
    uint32_t position = 0; // the logical position
    bool failed = false;
};

// "<temp>\<tag><drawing>.<user>" (with the drawing name) or "<temp>\<tag>.<user>".
std::string scratch_name(const char* tag, bool with_drawing);
bool scratch_open(scratch_file& f, const std::string& name);
bool scratch_write(scratch_file& f, const void* data, size_t count);
bool scratch_read(scratch_file& f, void* data, size_t count);
bool scratch_seek(scratch_file& f, uint32_t position);
bool scratch_flush(scratch_file& f);
uint32_t scratch_tell(const scratch_file& f);
void scratch_close_remove(scratch_file& f);
