// The 2D and 3D line-set builders.
//
// While a line set is built its record holds the head {n, f} and one 14-byte entry
// {pen, dx, dy, dz} per vertex after the first, with f negative (-1, or -2 once a move
// was added) so that every reader takes the record in its building form. The end
// rewrites the entries into the stored form: the flag array when a move was added, then
// the 12-byte offsets.
#include "store/builders.h"

#include <cstring>

#include "core/drawing_records.h"
#include "core/memory.h"
#include "store/builders_internal.h"
#include "geometry/data_records.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "store/store.h"

namespace {

// Builds line sets vertex by vertex; one set of functions serves both kinds, told apart by the
// line_builder passed in. begin opens a slot and writes an empty head, add_vertex and pop_vertex
// append and remove entries, and end rewrites them and commits. The builder's temp_id must match
// the drawing's building_id, which record_of checks, so a builder whose object was displaced
// answers that nothing is under construction. The helpers in namespace builders work on that
// shared id and take the head size as a parameter, so faces can use them too.
constexpr int16_t kBuildingNoMove = -1;
constexpr int16_t kBuildingWithMove = -2;
constexpr int kEntryBytes = 14;
constexpr int kHeadBytes = 4;

struct line_builder {
    int16_t kind;       // KIND_LINESET or KIND_LINESET_3D
    int16_t page_kind;  // PAGE_LAYER or PAGE_LAYER_3D
    bool is_3d;
    int32_t temp_id;    // 0 when idle
    int32_t ref[3];     // the first vertex, the reference point
    int32_t last[3];    // the last vertex added
    object_id split_id;  // 2D: the part an overflow split committed during this build
};

line_builder builder_2d{KIND_LINESET, PAGE_LAYER, false, 0, {}, {}, 0};
line_builder builder_3d{KIND_LINESET_3D, PAGE_LAYER_3D, true, 0, {}, {}, 0};

object_header* record_of(const line_builder& b) { return builders::building_record(b.kind, b.temp_id); }

// Forgets the slot without ending it, so the slot must already have been discarded or committed,
// or not have been opened.
void go_idle(line_builder& b) {
    b.temp_id = 0;
    std::memset(b.ref, 0, sizeof b.ref);
    std::memset(b.last, 0, sizeof b.last);
    b.split_id = 0;
    if (cur_krd != nullptr) cur_krd->building_id = kNoObject;
}

void discard(line_builder& b) {
    obj_end(b.temp_id, 0, 0, 0);
    go_idle(b);
}

int begin(line_builder& b, const int32_t p[3], int16_t layer, int16_t style, int16_t weight, const char* name) {
    if (cur_krd == nullptr || cur_settings == nullptr) return -99;
    builders::abandon_current();
    b.temp_id = 0;
    b.split_id = 0;
    cur_krd->building_layer = layer;
    builders::set_current_point(p);
    std::memcpy(b.ref, p, sizeof b.ref);
    std::memcpy(b.last, p, sizeof b.last);

    // The store takes the header's pen from the settings.
    const int16_t saved_style = cur_settings->current_style, saved_weight = cur_settings->current_weight;
    // Swapped for the one call and restored before its result is looked at, so a failure leaves
    // the settings unchanged too.
    cur_settings->current_style = style;
    cur_settings->current_weight = weight;
    const int32_t t = obj_begin(b.kind, layer, b.page_kind);
    cur_settings->current_style = saved_style;
    cur_settings->current_weight = saved_weight;
    if (t == kStoreOff) {
        go_idle(b);
        return -99;
    }
    b.temp_id = t;
    cur_krd->building_id = t;
    // Layer, name, style and weight stay in the drawing record so that add_vertex can read them
    // back when it reopens after a split.
    str_copy_n(cur_krd->building_name, name ? name : "", kBuildingNameSize);
    cur_krd->building_style = style;
    cur_krd->building_weight = weight;

    uint8_t head[kHeadBytes];
    lineset_data_write({0, kBuildingNoMove}, head);
    if (obj_add_data(t, head, kHeadBytes) == kStoreOff) {
        discard(b);
        return -99;
    }
    return 0;
}

// Rewrites the building form into the stored form and ends the slot. The committed id,
// 0 for a discarded record, -990 when the commit failed.
object_id finish_record(line_builder& b, int16_t finish, object_id reuse_id) {
    object_header* r = record_of(b);
    const lineset_data head = lineset_data_read(obj_data(r));
    const int n = head.n;
    if (!finish) {
        discard(b);
        return 0;
    }
    const int flag_bytes = builders::rewrite_entries(b.temp_id, kHeadBytes, n, head.f != kBuildingNoMove && head.f != 0);
    // Never committed in the building form.
    if (flag_bytes < 0 || (r = record_of(b)) == nullptr) {
        discard(b);
        return kBuildNone;
    }
    // The head's f changes meaning here: from the negative building mark to the size of the flag
    // array, 0 when no move was added.
    lineset_data_write({static_cast<int16_t>(n), static_cast<int16_t>(flag_bytes)}, obj_data(r));
    const object_id id = builders::commit(b.temp_id, reuse_id);
    go_idle(b);
    return id;
}

object_id end(line_builder& b, int16_t finish, object_id reuse_id) {
    object_header* r = record_of(b);
    if (r == nullptr) return kBuildNone;
    const object_id split = b.split_id;
    if (lineset_data_read(obj_data(r)).n == 0) {
        discard(b);
        // The 3D builder keeps no split id.
        return split != 0 ? split : kBuildNone;
    }
    return finish_record(b, finish, reuse_id);
}

object_id add_vertex(line_builder& b, int16_t pen, const int32_t p[3]) {
    object_header* r = record_of(b);
    if (r == nullptr) return kBuildNone;
    // The start point counts as the last one at first. A repeated point is dropped whatever its
    // pen, so a move to the same place is not recorded.
    if (std::memcmp(p, b.last, sizeof b.last) == 0) return b.temp_id;

    uint8_t entry[kEntryBytes];
    // The difference is taken in 64 bits and cut to 32, and pop_vertex adds it back the same way,
    // so the wrap cancels out: from -2000000000 to 2000000000 is 4000000000, stored as -294967296,
    // and adding that to the reference gives 2000000000 again.
    const building_vertex v{pen, static_cast<int32_t>(int64_t{p[0]} - b.ref[0]),
                            static_cast<int32_t>(int64_t{p[1]} - b.ref[1]),
                            b.is_3d ? static_cast<int32_t>(int64_t{p[2]} - b.ref[2]) : 0};
    building_vertex_write(v, entry);
    if (obj_add_data(b.temp_id, entry, kEntryBytes) == kStoreOff) {
        discard(b);
        return kBuildNone;
    }
    r = record_of(b);  // the slot's buffer may have moved
    lineset_data head = lineset_data_read(obj_data(r));
    ++head.n;
    // This mark stays: popping the move vertex does not set f back, so the flag array is still
    // written.
    if (pen == kPenMove) head.f = kBuildingWithMove;
    lineset_data_write(head, obj_data(r));
    std::memcpy(b.last, p, sizeof b.last);
    // Tested after the append, so a record is committed as soon as it is full and the next vertex
    // goes into a new one.
    if (head.n < builders::max_vertices(kObjHeaderBytes + kHeadBytes)) return b.temp_id;

    // Full: commit this part and go on with a new one from its last vertex.
    const int16_t layer = cur_krd->building_layer, style = cur_krd->building_style;
    const int16_t weight = cur_krd->building_weight;
    // A copy, because begin writes the name into building_name itself. A 3D set carries its name
    // on to the next part; a 2D one goes on unnamed.
    char name[kBuildingNameSize];
    str_copy_n(name, b.is_3d ? cur_krd->building_name : "", kBuildingNameSize);
    const object_id part = finish_record(b, 1, 0);
    if (part == kBuildNone) return kBuildNone;
    if (begin(b, p, layer, style, weight, name) != 0) return kBuildNone;
    // Set after begin, which clears it. lineset_end returns this id if no further vertex follows.
    if (!b.is_3d) b.split_id = part;
    return part;
}

int pop_vertex(line_builder& b, int32_t p[3]) {
    object_header* r = record_of(b);
    if (r == nullptr) return -99;
    lineset_data head = lineset_data_read(obj_data(r));
    if (head.n <= 0) return -97;
    int32_t now_last[3];
    if (head.n == 1) {
        std::memcpy(now_last, b.ref, sizeof now_last);
    } else {
        // n - 2 is the index of the entry before the last: with n = 3 the last is entry 2, and
        // entry 1, at byte 4 + 14 = 18, becomes the new last.
        const building_vertex v = building_vertex_read(obj_data(r) + kHeadBytes + (head.n - 2) * kEntryBytes);
        now_last[0] = static_cast<int32_t>(int64_t{b.ref[0]} + v.dx);
        now_last[1] = static_cast<int32_t>(int64_t{b.ref[1]} + v.dy);
        now_last[2] = static_cast<int32_t>(int64_t{b.ref[2]} + v.dz);
    }
    --head.n;
    lineset_data_write(head, obj_data(r));
    obj_slot_trim(b.temp_id, -kEntryBytes, 1);
    r->bytecn = static_cast<int16_t>(r->bytecn - kEntryBytes);
    std::memcpy(b.last, now_last, sizeof b.last);
    std::memcpy(p, now_last, sizeof now_last);
    return head.n == 0 ? -98 : 0;
}

}  // namespace

namespace builders {

object_header* building_record(int kind, int32_t temp_id) {
    if (cur_krd == nullptr || temp_id == 0 || cur_krd->building_id != temp_id) return nullptr;
    object_header* r = nullptr;
    if (obj_locate(temp_id, &r) != 0 || r->type != kind) return nullptr;
    return r;
}

// Needs a current drawing. The builder that held the object keeps its old temp_id; building_record
// then refuses it, because building_id has changed.
void abandon_current() {
    const int32_t id = cur_krd->building_id;
    if (id != kNoObject && objid_is_temp(id)) obj_end(id, 0, 0, 0);
    cur_krd->building_id = kNoObject;
}

int rewrite_entries(int32_t temp_id, int head_bytes, int count, bool flags) {
    object_header* r = nullptr;
    if (obj_locate(temp_id, &r) != 0) return -1;
    const int flag_bytes = flags ? flag_array_size(count) : 0;
    // With 5 entries and a move, 8 flag bytes and 60 offset bytes, 68 in all, replace 70 bytes of
    // entries.
    const int tail_bytes = flag_bytes + 12 * count;
    if (tail_bytes == 0) return 0;
    // Built in separate memory, since the entries must be read before the trim drops them.
    auto* tail = static_cast<uint8_t*>(mem_alloc(static_cast<uint32_t>(tail_bytes)));
    if (tail == nullptr) return -1;
    const uint8_t* entries = obj_data(r) + head_bytes;
    for (int i = 0; i < count; ++i) {
        const building_vertex v = building_vertex_read(entries + i * kEntryBytes);
        if (flags) tail[i] = static_cast<uint8_t>(v.pen);
        vertex_offset_write({v.dx, v.dy, v.dz}, tail + flag_bytes + 12 * i);
    }
    obj_slot_trim(temp_id, -count * kEntryBytes, 1);
    r->bytecn = static_cast<int16_t>(kObjHeaderBytes + head_bytes);
    const bool written = obj_add_data(temp_id, tail, tail_bytes) != kStoreOff;
    mem_free(tail);
    return written ? flag_bytes : -1;
}

object_id commit(int32_t temp_id, object_id reuse_id) {
    object_id id = 0;
    // Both 0 and kStoreOff count as failure, so neither reaches the undo log as an id.
    if (obj_end_and_draw(temp_id, &id, 1, reuse_id) != 0 || id == 0 || id == kStoreOff) return kBuildNone;
    undo_log_create(id);
    return id;
}

// The division rounds down: 100 free bytes hold 7 entries. head_bytes must include the object
// header.
int max_vertices(int head_bytes) { return (obj_max_record_bytes() - head_bytes) / kEntryBytes; }

void set_current_point(const int32_t p[3]) { std::memcpy(app->current_point, p, sizeof app->current_point); }

}  // namespace builders

// ---- 2D line sets ------------------------------------------------------------------------

int lineset_begin(int32_t x, int32_t y, int16_t layer, int16_t style, int16_t weight, const char* name) {
    const int32_t p[3] = {x, y, 0};
    return begin(builder_2d, p, layer, style, weight, name);
}

object_id lineset_add_vertex(int16_t pen, int32_t x, int32_t y) {
    const int32_t p[3] = {x, y, 0};
    return add_vertex(builder_2d, pen, p);
}

int lineset_pop_vertex(int32_t* x, int32_t* y) {
    int32_t p[3];
    const int result = pop_vertex(builder_2d, p);
    // p is filled for these two results; for -97 and -99 it is unset, and the caller's values
    // stay.
    if (result == 0 || result == -98) {
        *x = p[0];
        *y = p[1];
    }
    return result;
}

object_id lineset_end(int16_t finish, object_id reuse_id) { return end(builder_2d, finish, reuse_id); }

int lineset_max_vertices() { return builders::max_vertices(kObjHeaderBytes + kHeadBytes); }

// ---- 3D line sets ---------------------------------------------------------------------------

int lineset3d_begin(const int32_t p[3], int16_t layer, int16_t style, int16_t weight, const char* name) {
    return begin(builder_3d, p, layer, style, weight, name);
}

object_id lineset3d_add_vertex(int16_t pen, const int32_t p[3]) { return add_vertex(builder_3d, pen, p); }

int lineset3d_pop_vertex(int32_t p[3]) { return pop_vertex(builder_3d, p); }

object_id lineset3d_end(int16_t finish, object_id reuse_id) {
    object_header* r = record_of(builder_3d);
    if (r == nullptr) return kBuildNone;
    // Handled here because end would answer 0 for finish 0, where a 3D set gives -990.
    if (!finish || lineset_data_read(obj_data(r)).n == 0) {
        discard(builder_3d);
        return kBuildNone;
    }
    return finish_record(builder_3d, 1, reuse_id);
}

// Both kinds use the same head and entry sizes, so the capacity is the same.
int lineset3d_max_vertices() { return lineset_max_vertices(); }
