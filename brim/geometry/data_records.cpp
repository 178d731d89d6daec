// Little-endian reading and writing of the object data records.
#include "geometry/data_records.h"

namespace {

// Converts the data records to bytes and back one field at a time, through the put and get
// helpers, so neither the machine's byte order nor the alignment of p matters. Each write function
// has a read function using the same offsets, and the two must change together or stored records
// are misread. No function checks a length: the caller provides the full record size.
void put_points(uint8_t* p, const int32_t* values, int count) {
    for (int i = 0; i < count; ++i) put_le32(p + 4 * i, values[i]);
}
void get_points(const uint8_t* p, int32_t* values, int count) {
    for (int i = 0; i < count; ++i) values[i] = get_le32(p + 4 * i);
}

}  // namespace

void lineset_data_write(const lineset_data& d, uint8_t* p) {
    put_le16(p, d.n);
    put_le16(p + 2, d.f);
}
// The braces fill the fields in their declared order, so reordering the struct would silently
// exchange n and f.
lineset_data lineset_data_read(const uint8_t* p) { return {get_le16(p), get_le16(p + 2)}; }

void face3d_data_write(const face3d_data& d, uint8_t* p) {
    put_le16(p, d.n);
    put_le16(p + 2, d.face_type);
    put_le16(p + 4, d.first_pen);
    put_le16(p + 6, d.flag_field);
}
face3d_data face3d_data_read(const uint8_t* p) { return {get_le16(p), get_le16(p + 2), get_le16(p + 4), get_le16(p + 6)}; }

void vertex_offset_write(const vertex_offset& d, uint8_t* p) {
    put_le32(p, d.dx);
    put_le32(p + 4, d.dy);
    put_le32(p + 8, d.dz);
}
vertex_offset vertex_offset_read(const uint8_t* p) { return {get_le32(p), get_le32(p + 4), get_le32(p + 8)}; }

// The pen takes bytes 0 and 1, so the offsets start at byte 2 and the entry is 2 + 12 = 14 bytes.
void building_vertex_write(const building_vertex& d, uint8_t* p) {
    put_le16(p, d.pen);
    vertex_offset_write({d.dx, d.dy, d.dz}, p + 2);
}
building_vertex building_vertex_read(const uint8_t* p) {
    const vertex_offset o = vertex_offset_read(p + 2);
    return {get_le16(p), o.dx, o.dy, o.dz};
}

void circle_data_write(const circle_data& d, uint8_t* p) { put_le32(p, d.radius); }
circle_data circle_data_read(const uint8_t* p) { return {get_le32(p)}; }

void arc_data_write(const arc_data& d, uint8_t* p) {
    // The order in this array is the stored layout: radius at 0, start at 4, end at 12.
    // arc_data_read relies on the same order.
    const int32_t v[5] = {d.radius, d.start_x, d.start_y, d.end_x, d.end_y};
    put_points(p, v, 5);
}
arc_data arc_data_read(const uint8_t* p) {
    int32_t v[5];
    get_points(p, v, 5);
    return {v[0], v[1], v[2], v[3], v[4]};
}

void ellipse_data_write(const ellipse_data& d, uint8_t* p) {
    // Four points of three 4-byte values each, hence steps of 12 and 48 bytes in all.
    put_points(p, d.axis1, 3);
    put_points(p + 12, d.axis2, 3);
    put_points(p + 24, d.start, 3);
    put_points(p + 36, d.end, 3);
}
ellipse_data ellipse_data_read(const uint8_t* p) {
    ellipse_data d;
    get_points(p, d.axis1, 3);
    get_points(p + 12, d.axis2, 3);
    get_points(p + 24, d.start, 3);
    get_points(p + 36, d.end, 3);
    return d;
}
