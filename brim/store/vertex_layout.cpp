// Vertex layouts of line-set and face records.
#include "store/record_read.h"
#include "store/vertex_layout.h"

#include <cstring>

// Turns a record's raw bytes into a vertex_layout that the accessors index without a bounds check,
// so callers must keep i from 0 to below count. lineset_get_vertex makes that check itself, then
// adds the stored offsets to the record's position.
bool face3d_layout_of(const object_header* record, vertex_layout* out) {
    *out = vertex_layout{nullptr, 12, 0, nullptr};
    const int avail = record->bytecn - kObjHeaderBytes;
    if (avail < 8) return false;
    const uint8_t* data = obj_data(record);
    const int n = read_i16(data);
    const int first_pen = read_i16(data + 4);
    const int field = read_i16(data + 6);
    // While a face is built (first pen 1) its vertices are 14-byte entries with their
    // own pens right after the head, and the field is a state word, not a flag size.
    if (first_pen == 1) {
        out->entries = data + 8;
        out->stride = 14;
        // n counts the first vertex too, which has no entry: n = 4 with 30 bytes left wants 3 and
        // gets 30 / 14 = 2.
        out->count = vertices_fitting(n - 1, avail - 8, 14);
        return true;
    }
    int flag_bytes = field > 0 ? field : 0;
    // Keeps the entries pointer within the record; flags filling the rest leave a count of 0.
    if (flag_bytes > avail - 8) flag_bytes = avail - 8;
    out->flags = flag_bytes > 0 ? data + 8 : nullptr;
    out->entries = data + 8 + flag_bytes;
    out->count = vertices_fitting(n - 1, avail - 8 - flag_bytes, 12);
    return true;
}

void vertex_offsets(const vertex_layout& v, int i, int32_t* dx, int32_t* dy, int32_t* dz) {
    // A 14-byte entry starts with its 2-byte pen.
    const uint8_t* e = v.entries + i * v.stride + (v.stride == 14 ? 2 : 0);
    *dx = read_i32(e);
    *dy = read_i32(e + 4);
    *dz = read_i32(e + 8);
}

int16_t vertex_pen(const vertex_layout& v, int i) {
    if (v.stride == 14) return read_i16(v.entries + i * v.stride);
    if (v.flags != nullptr) return v.flags[i];
    return 2;
}

int lineset_get_vertex(const object_header* record, int n, int32_t* x, int32_t* y, int16_t* pen) {
    *x = 0;
    *y = 0;
    *pen = 1;
    vertex_layout v;
    if (!lineset_layout_of(record, &v) || n < 1 || n > v.count + 1) return -99;
    if (n == 1) {
        *x = record->pos_x;
        *y = record->pos_y;
        return 0;
    }
    int32_t dx, dy, dz;
    // Vertex 2 is stored entry 0, and each offset counts from vertex 1, not from the vertex
    // before.
    vertex_offsets(v, n - 2, &dx, &dy, &dz);
    *x = static_cast<int32_t>(static_cast<int64_t>(record->pos_x) + dx);
    *y = static_cast<int32_t>(static_cast<int64_t>(record->pos_y) + dy);
    *pen = vertex_pen(v, n - 2);
    return 0;
}
