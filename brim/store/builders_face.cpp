// The 3D face builder.
//
// While a face is built its record holds the head {n, face type, first pen 1, flag
// field} and one 14-byte entry {pen, dx, dy, dz} per vertex after the first. The end
// rewrites the entries into the stored form and marks the face finished (first pen 2).
#include <cstring>

#include "core/drawing_records.h"
#include "store/builders.h"
#include "store/builders_internal.h"
#include "geometry/data_records.h"
#include "geometry/geo3d.h"
#include "store/store.h"

namespace {

constexpr int kEntryBytes = 14;
constexpr int kHeadBytes = 8;
constexpr int16_t kFlagsNone = -1;
constexpr int16_t kFlagsMoved = 1;

struct face_builder {
    int32_t temp_id;   // 0 when idle
    int32_t first[3];  // the first vertex: reference point and plane-test point
    int32_t last[3];
    int16_t count;     // vertices held, the first included
};

face_builder face{};

object_header* record() { return builders::building_record(KIND_FACE_3D, face.temp_id); }

void go_idle() {
    face = face_builder{};
    if (cur_krd != nullptr) cur_krd->building_id = kNoObject;
}

void discard() {
    obj_end(face.temp_id, 0, 0, 0);
    go_idle();
}

int32_t offset(int32_t p, int32_t ref) { return static_cast<int32_t>(int64_t{p} - ref); }

}  // namespace

int face3d_begin(const int32_t first[3], const int32_t second[3], int16_t second_pen) {
    if (cur_krd == nullptr || cur_settings == nullptr) return -99;
    builders::abandon_current();
    face = face_builder{};
    face.count = 1;
    std::memcpy(face.first, first, sizeof face.first);
    std::memcpy(face.last, first, sizeof face.last);
    builders::set_current_point(first);
    const int32_t t = obj_begin(KIND_FACE_3D, cur_settings->active_layer, PAGE_LAYER_3D);
    if (t == kStoreOff) {
        go_idle();
        return -99;
    }
    face.temp_id = t;
    cur_krd->building_id = t;
    uint8_t head[kHeadBytes];
    face3d_data_write({1, cur_settings->face_type, kFacePenBuilding, kFlagsNone}, head);
    if (obj_add_data(t, head, kHeadBytes) == kStoreOff) {
        discard();
        return -99;
    }
    face3d_add_vertex(second_pen, second);
    return 0;
}

object_id face3d_add_vertex(int16_t pen, const int32_t p[3]) {
    object_header* r = record();
    if (r == nullptr) return kBuildNone;
    face3d_data head = face3d_data_read(obj_data(r));
    if (head.n == 2) {
        double normal[3];
        if (geo_plane_normal(face.first, face.last, p, normal) == 0) {
            app->kr_errno = kErrCollinear;
            return kBuildRefused;
        }
    }
    uint8_t entry[kEntryBytes];
    building_vertex_write({pen, offset(p[0], face.first[0]), offset(p[1], face.first[1]), offset(p[2], face.first[2])},
                          entry);
    if (obj_add_data(face.temp_id, entry, kEntryBytes) == kStoreOff) {
        discard();
        return kBuildNone;
    }
    r = record();  // the slot's buffer may have moved
    std::memcpy(face.last, p, sizeof face.last);
    ++head.n;
    ++face.count;
    if (pen == kPenMove) head.flag_field = kFlagsMoved;
    face3d_data_write(head, obj_data(r));
    if (head.n < face3d_max_vertices()) return face.temp_id;

    // Full: commit this face and go on with a new one from the same first vertex.
    int32_t first[3], last[3];
    std::memcpy(first, face.first, sizeof first);
    std::memcpy(last, face.last, sizeof last);
    const object_id part = face3d_end(1);
    if (part == kBuildNone) return kBuildNone;
    if (face3d_begin(first, last, pen) != 0) return kBuildNone;
    return part;
}

int face3d_pop_vertex(int32_t p[3]) {
    object_header* r = record();
    if (r == nullptr) return -99;
    face3d_data head = face3d_data_read(obj_data(r));
    if (head.n <= 1) return -99;
    --head.n;
    --face.count;
    face3d_data_write(head, obj_data(r));
    obj_slot_trim(face.temp_id, -kEntryBytes, 1);
    r->bytecn = static_cast<int16_t>(r->bytecn - kEntryBytes);
    if (head.n == 1) {
        std::memcpy(face.last, face.first, sizeof face.last);
    } else {
        const building_vertex v = building_vertex_read(obj_data(r) + kHeadBytes + (head.n - 2) * kEntryBytes);
        face.last[0] = static_cast<int32_t>(int64_t{face.first[0]} + v.dx);
        face.last[1] = static_cast<int32_t>(int64_t{face.first[1]} + v.dy);
        face.last[2] = static_cast<int32_t>(int64_t{face.first[2]} + v.dz);
    }
    std::memcpy(p, face.last, sizeof face.last);
    return head.n == 1 ? -98 : 0;
}

object_id face3d_end(int16_t finish) {
    object_header* r = record();
    if (r == nullptr) return kBuildNone;
    face3d_data head = face3d_data_read(obj_data(r));
    // Only an empty face is dropped; one of its first vertex alone is committed as it is.
    if (!finish || head.n <= 0) {
        discard();
        return kBuildNone;
    }
    const int flag_bytes = builders::rewrite_entries(face.temp_id, kHeadBytes, head.n - 1, head.flag_field > 0);
    if (flag_bytes < 0 || (r = record()) == nullptr) {
        discard();
        return kBuildNone;
    }
    head.flag_field = static_cast<int16_t>(flag_bytes);
    head.first_pen = kFacePenFinished;
    face3d_data_write(head, obj_data(r));
    const object_id id = builders::commit(face.temp_id, 0);
    go_idle();
    return id;
}

int face3d_max_vertices() { return builders::max_vertices(kObjHeaderBytes + kHeadBytes); }
