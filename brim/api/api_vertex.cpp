// The vertex edits of 2D and 3D line sets and of 3D faces. Moves are rebuilt like
// insertions and deletions, so that they too are undone, redrawn and mark the drawing
// modified.
#include "store/assoc_records.h"
#include "api/api_vertex.h"

#include <cstring>
#include <vector>

#include "api/api_builders.h"
#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "core/drawing_records.h"
#include "geometry/geo2d.h"
#include "store/transform.h"
#include "kro_constants.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo.h"
#include "store/vertex_layout.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
// A pen value belongs to the stretch that leads to its vertex from the one before, so the first
// vertex's pen never reaches the record.
constexpr int16_t kPenMove = 1;
constexpr int16_t kPenDraw = 2;

// Coordinates are 64 bits wide so that adding a 32-bit offset to a 32-bit position cannot wrap
// before in_world has judged the sum.
struct vertex {
    int64_t x, y, z;  // absolute
    int16_t pen;
};

// A working copy of one object: read_lineset fills it, an edit changes only `v`, and rebuild turns
// it back into a record. The stored object stays untouched until commit, so an edit may return an
// error at any point before that.
struct lineset {
    std::vector<uint8_t> head;  // the object header
    std::vector<vertex> v;      // all vertices, the reference point first
    std::vector<uint8_t> tail;  // what follows the vertices (a database key)
};

// Fails for a missing or deleted object, for another kind, and for a layout whose entries are not
// 12 bytes, that is three 32-bit offsets. The 2D calls rely on the default kind; the 3D calls pass
// KIND_LINESET_3D.
bool read_lineset(int32_t id, lineset* out, int kind = KIND_LINESET) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0 || (h->flags & OBJ_DELETED) || h->type != kind) return false;
    vertex_layout lay{};
    if (!lineset_layout_of(h, &lay) || lay.stride != 12) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(h);
    out->head.assign(bytes, bytes + kObjHeaderBytes);
    out->v.clear();
    // The reference point lives in the header and not among the entries, so `v` holds lay.count +
    // 1 vertices and index 0 is always the reference point.
    out->v.push_back({h->pos_x, h->pos_y, h->pos_z, kPenDraw});
    for (int i = 0; i < lay.count; ++i) {
        int32_t dx, dy, dz;
        vertex_offsets(lay, i, &dx, &dy, &dz);
        out->v.push_back({int64_t{h->pos_x} + dx, int64_t{h->pos_y} + dy, int64_t{h->pos_z} + dz, vertex_pen(lay, i)});
    }
    // Whatever lies between the last entry and the record's end is carried over byte for byte.
    const uint8_t* end = lay.entries + lay.count * lay.stride;
    out->tail.assign(end, bytes + h->bytecn);
    return true;
}

// The 32-bit range is tested first because the casts for geo_point_in_world would otherwise cut a
// large value down to one that might pass. For z only the 32-bit range counts.
bool in_world(int64_t x, int64_t y, int64_t z = 0) {
    return x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX && z >= INT32_MIN && z <= INT32_MAX &&
           geo_point_in_world(static_cast<int32_t>(x), static_cast<int32_t>(y)) == 0;
}

// The record of the changed line set: pen flags are kept whenever one vertex moves
// without drawing.
std::vector<uint8_t> record_of(const lineset& l) {
    // The stored count leaves out the reference point: four vertices in `v` give n = 3.
    const auto n = static_cast<int16_t>(l.v.size() - 1);
    bool flags = false;
    for (size_t i = 1; i < l.v.size(); ++i) flags = flags || l.v[i].pen != kPenDraw;
    std::vector<uint8_t> r(l.head);
    auto put16 = [&](int16_t v) { r.insert(r.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 2); };
    auto put32 = [&](int32_t v) { r.insert(r.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); };
    put16(n);
    // The second count is the number of pen bytes, either n or 0. With n = 3 and one move, the
    // header is followed by 2 + 2 + 3 + 36 bytes and the tail; with all stretches drawn the 3 pen
    // bytes drop out.
    put16(flags ? n : 0);
    if (flags)
        for (size_t i = 1; i < l.v.size(); ++i) r.push_back(static_cast<uint8_t>(l.v[i].pen));
    // Offsets are all taken from the first vertex, so moving it rewrites every entry while the
    // others stay in place. With x values 10 and 30 the offset is 20; after the first moves to 15
    // it is 15, and the second is still at 30.
    const vertex& first = l.v[0];
    for (size_t i = 1; i < l.v.size(); ++i) {
        put32(static_cast<int32_t>(l.v[i].x - first.x));
        put32(static_cast<int32_t>(l.v[i].y - first.y));
        put32(static_cast<int32_t>(l.v[i].z - first.z));
    }
    r.insert(r.end(), l.tail.begin(), l.tail.end());
    // Taken only after the last insert, since growing the vector may move its bytes and leave an
    // earlier pointer dangling.
    auto* h = reinterpret_cast<object_header*>(r.data());
    h->pos_x = static_cast<int32_t>(first.x);
    h->pos_y = static_cast<int32_t>(first.y);
    h->pos_z = static_cast<int32_t>(first.z);
    h->bytecn = static_cast<int16_t>(r.size());
    // The extents are worked out last, when position, length and entries already hold their new
    // values.
    if (h->type == KIND_LINESET_3D)
        obj_extents_3d(h);
    else
        lineset_record_extents(h);
    return r;
}

// The changed record in place of the old object (one undo group), drawn in `colour`.
int16_t commit(int32_t id, const std::vector<uint8_t>& record, int16_t colour, int32_t* new_id) {
    // The old object is erased from the display while its id still names it in the old shape; if
    // the store then refuses the record, it is drawn again in its own colour. `new_id` is written
    // only on success and may be null.
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    const object_id made = obj_commit_rebuilt(id, record);
    if (made == kStoreOff) {
        KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        return kError;
    }
    KroEditDraw(made, colour);
    if (new_id != nullptr) *new_id = made;
    return kOk;
}

// Common last step of the line set edits. Everything is checked before commit, so a refused edit
// changes neither the store nor the display. At least two vertices must remain.
int16_t rebuild(int32_t id, const lineset& l, int16_t colour, int32_t* new_id) {
    // The size is taken from the vector, because the header's length field is only 16 bits wide
    // and could not show an overlong record.
    if (l.v.size() < 2 || record_of(l).size() > static_cast<size_t>(obj_max_record_bytes())) return kError;
    for (const vertex& p : l.v)
        if (!in_world(p.x, p.y, p.z)) return kError;
    const int16_t done = commit(id, record_of(l), colour, new_id);
    assoc_update_modified();
    return done;
}

// Only the verdict of draw_mode_word matters here; the word it writes is dropped. The edits call
// this first, so that a bad colour is refused before anything is read.
bool colour_ok(int16_t colour) {
    char word[24];
    return draw_mode_word(colour, word, sizeof word);
}

}  // namespace

extern "C" {

// `after` runs from -1, which puts the new vertex before the first, to n, which appends it. Any
// `units` other than KRO_ABS_UNITS makes the point relative to vertex `after`, or to the first
// vertex for -1.
int16_t KroVertexAdd(int32_t id, int16_t after, const KRO_DD_POINT* point, int16_t pen, int16_t units, int16_t colour,
                     int32_t* new_id) {
    lineset l;
    if (point == nullptr || !colour_ok(colour) || !read_lineset(id, &l)) return kError;
    const int n = static_cast<int>(l.v.size()) - 1;
    if (after < -1 || after > n) return kError;
    const vertex& from = l.v[after < 0 ? 0 : after];
    // Computed in full before the insert, which would invalidate `from`. A 2D line set lies at one
    // height, so z comes from the first vertex.
    vertex added{units == KRO_ABS_UNITS ? int64_t{point->x} : from.x + point->x,
                 units == KRO_ABS_UNITS ? int64_t{point->y} : from.y + point->y, l.v[0].z, kPenDraw};
    if (after < 0) {
        // The new first vertex; the old first follows it drawn.
        l.v.insert(l.v.begin(), added);
    } else {
        added.pen = pen == KRO_MOVETO ? kPenMove : kPenDraw;
        l.v.insert(l.v.begin() + after + 1, added);
        // The stretch from the new vertex to its follower is drawn, even if the follower was
        // reached by a move before. With after = n there is no follower and the test fails.
        if (after + 2 < static_cast<int>(l.v.size())) l.v[after + 2].pen = kPenDraw;
    }
    return rebuild(id, l, colour, new_id);
}

int16_t KroVertexDelete(int32_t id, int16_t vertex, int16_t colour, int32_t* new_id) {
    lineset l;
    if (!colour_ok(colour) || !read_lineset(id, &l)) return kError;
    const int n = static_cast<int>(l.v.size()) - 1;
    // A line set with a single stretch (n = 1) is refused, as one vertex cannot form a line.
    // Deleting vertex 0 makes the next vertex the reference point.
    if (vertex < 0 || vertex > n || n < 2) return kError;
    l.v.erase(l.v.begin() + vertex);
    return rebuild(id, l, colour, new_id);
}

// The unnamed parameter is not used: the vertex keeps its stored pen. Relative values count from
// the vertex's own present position.
int16_t KroVertexMove(int32_t id, int16_t vertex, int32_t x, int32_t y, int16_t, int16_t units, int16_t colour,
                      int32_t* new_id) {
    lineset l;
    if (!colour_ok(colour) || !read_lineset(id, &l)) return kError;
    const int n = static_cast<int>(l.v.size()) - 1;
    if (vertex < 0 || vertex > n) return kError;
    // `auto` is needed because the parameter `vertex` hides the type of the same name in this
    // function.
    auto& p = l.v[static_cast<size_t>(vertex)];
    p.x = units == KRO_ABS_UNITS ? x : p.x + x;
    p.y = units == KRO_ABS_UNITS ? y : p.y + y;
    return rebuild(id, l, colour, new_id);
}

// Unlike the 2D call, z comes from the point, and a follower of an inserted vertex keeps its pen.
int16_t Kro3DVertexAdd(int32_t id, int16_t after, const KRO_DDD_POINT* point, int16_t pen, int16_t units,
                       int16_t colour, int32_t* new_id) {
    lineset l;
    if (point == nullptr || !colour_ok(colour) || !read_lineset(id, &l, KIND_LINESET_3D)) return kError;
    const int n = static_cast<int>(l.v.size()) - 1;
    if (after < -1 || after > n) return kError;
    const vertex& from = l.v[after < 0 ? 0 : after];
    const bool absolute = units == KRO_ABS_UNITS;
    const int16_t given_pen = pen == KRO_MOVETO ? kPenMove : kPenDraw;
    vertex added{absolute ? int64_t{point->x} : from.x + point->x, absolute ? int64_t{point->y} : from.y + point->y,
                 absolute ? int64_t{point->z} : from.z + point->z, kPenDraw};
    if (after < 0) {
        // The new first vertex; the old first follows it with the caller's pen.
        l.v[0].pen = given_pen;
        l.v.insert(l.v.begin(), added);
    } else {
        added.pen = given_pen;
        l.v.insert(l.v.begin() + after + 1, added);
    }
    return rebuild(id, l, colour, new_id);
}

// Vertex 0 may go too, its follower then becoming the reference point. When the whole object is
// deleted instead, `new_id` is not written.
int16_t Kro3DVertexDelete(int32_t id, int16_t vertex, int16_t colour, int32_t* new_id) {
    lineset l;
    if (!colour_ok(colour) || !read_lineset(id, &l, KIND_LINESET_3D)) return kError;
    const int n = static_cast<int>(l.v.size()) - 1;
    if (vertex < 0 || vertex > n) return kError;
    // A line of two vertices has no line left without one of them.
    if (n < 2) return KroEditDelete(id) == KRO_OK ? kOk : kError;
    l.v.erase(l.v.begin() + vertex);
    // After the erase this index holds the former follower, which is now joined by a drawn stretch
    // to the vertex before the gap: deleting 1 of 0 to 3 makes old 2 the new 1, drawn. Deleting
    // the last vertex leaves nothing at the index.
    if (vertex < static_cast<int>(l.v.size())) l.v[static_cast<size_t>(vertex)].pen = kPenDraw;
    return rebuild(id, l, colour, new_id);
}

int16_t Kro3DVertexMove(int32_t id, int16_t vertex, const KRO_DDD_POINT* point, int16_t, int16_t units,
                        int16_t colour, int32_t* new_id) {
    lineset l;
    if (point == nullptr || !colour_ok(colour) || !read_lineset(id, &l, KIND_LINESET_3D)) return kError;
    const int n = static_cast<int>(l.v.size()) - 1;
    if (vertex < 0 || vertex > n) return kError;
    auto& p = l.v[static_cast<size_t>(vertex)];
    const bool absolute = units == KRO_ABS_UNITS;
    p.x = absolute ? point->x : p.x + point->x;
    p.y = absolute ? point->y : p.y + point->y;
    p.z = absolute ? point->z : p.z + point->z;
    return rebuild(id, l, colour, new_id);
}

// Faces do not pass through lineset and record_of: the old record is copied whole and only its
// offsets, position and extents are replaced, so its length and all other bytes stay as they were.
int16_t Kro3DFaceVertexMove(int32_t id, int16_t vertex, const KRO_DDD_POINT* point, int16_t, int16_t units,
                            int16_t colour, int32_t* new_id) {
    object_header* h = nullptr;
    if (point == nullptr || !colour_ok(colour) || obj_get(id, &h) != 0 || (h->flags & OBJ_DELETED) ||
        h->type != KIND_FACE_3D)
        return kError;
    vertex_layout lay{};
    // Index 0 is the reference point and 1 to lay.count are the stored entries, hence lay.count
    // itself is a valid index.
    if (!face3d_layout_of(h, &lay) || lay.stride != 12 || vertex < 0 || vertex > lay.count) return kError;
    // The face's vertices, absolute: the reference point, then the stored ones.
    std::vector<struct vertex> v{{h->pos_x, h->pos_y, h->pos_z, kPenDraw}};
    for (int i = 0; i < lay.count; ++i) {
        int32_t dx, dy, dz;
        vertex_offsets(lay, i, &dx, &dy, &dz);
        v.push_back({int64_t{h->pos_x} + dx, int64_t{h->pos_y} + dy, int64_t{h->pos_z} + dz, kPenDraw});
    }
    auto& p = v[static_cast<size_t>(vertex)];
    const bool absolute = units == KRO_ABS_UNITS;
    p.x = absolute ? point->x : p.x + point->x;
    p.y = absolute ? point->y : p.y + point->y;
    p.z = absolute ? point->z : p.z + point->z;
    // Checked before the offsets are narrowed to 32 bits below. `struct` is needed to reach the
    // type behind the parameter `vertex`.
    for (const struct vertex& q : v)
        if (!in_world(q.x, q.y, q.z)) return kError;
    // The record copied with the offsets written again from the (maybe new) reference point.
    const auto* bytes = reinterpret_cast<const uint8_t*>(h);
    std::vector<uint8_t> record(bytes, bytes + h->bytecn);
    auto* r = reinterpret_cast<object_header*>(record.data());
    // The position of the entries is kept as a distance from the record's start, so that it
    // applies to the copy as well as to the stored bytes.
    const size_t entries = static_cast<size_t>(lay.entries - bytes);
    // Every entry is rewritten, since moving vertex 0 changes all the offsets even though the
    // other corners stay put.
    for (int i = 0; i < lay.count; ++i) {
        const int32_t d[3] = {static_cast<int32_t>(v[i + 1].x - v[0].x), static_cast<int32_t>(v[i + 1].y - v[0].y),
                              static_cast<int32_t>(v[i + 1].z - v[0].z)};
        std::memcpy(record.data() + entries + static_cast<size_t>(i) * 12, d, sizeof d);
    }
    r->pos_x = static_cast<int32_t>(v[0].x);
    r->pos_y = static_cast<int32_t>(v[0].y);
    r->pos_z = static_cast<int32_t>(v[0].z);
    obj_extents_3d(r);
    return commit(id, record, colour, new_id);
}

}  // extern "C"

// Moves several vertices of a 2D line set by one shared offset in a single rebuild, so the object
// is replaced once and gets one new id.
int16_t lineset_move_vertices(int32_t id, const std::vector<int16_t>& which, int32_t dx, int32_t dy, int16_t colour,
                              int32_t* new_id) {
    lineset l;
    if (!colour_ok(colour) || !read_lineset(id, &l)) return kError;
    const int n = static_cast<int>(l.v.size()) - 1;
    std::vector<bool> moved(l.v.size(), false);
    // A vertex listed twice moves once: {2, 2} with dx = 5 shifts vertex 2 by 5, not 10. One index
    // out of range refuses the whole call, as the shifts so far touched only the copy. An empty
    // list still rebuilds the object.
    for (int16_t v : which) {
        if (v < 0 || v > n) return kError;
        if (moved[static_cast<size_t>(v)]) continue;
        moved[static_cast<size_t>(v)] = true;
        l.v[static_cast<size_t>(v)].x += dx;
        l.v[static_cast<size_t>(v)].y += dy;
    }
    return rebuild(id, l, colour, new_id);
}
