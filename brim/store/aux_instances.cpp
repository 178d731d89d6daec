// Aux instances (kinds 12 and 112): their extents, their drawing, the copy of an aux data
// object for the other mode, and the subtype of a "CADAUX" instance.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "store/object_header.h"
#include "store/objid.h"
#include "core/drawing_records.h"
#include "geometry/geo2d.h"
#include "geometry/geo3d.h"
#include "geometry/xform_stack.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/reference.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/ref_records.h"
#include "store/record_read.h"
#include "store/store.h"

namespace {

// Resolves aux instances: their box in the drawing, the aux data object behind them, and that
// object's counterpart for the current 2D or 3D mode. The entry points that take an instance first
// decode its placement, then follow the aux id through the store, or take the next record of the
// reference walk when there is no id to follow. Mode copies are tied to their original by an index
// kept in both record heads, with a table as the quick way from index to copy. Record pointers are
// looked up again by id after steps that may disturb them.
double read_f64(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

// The placement of an instance, or false when its data is too short to hold one.
struct instance_place {
    // One factor per axis; the 2D extents use the first two, and of the angles, which are in
    // degrees, only the first.
    double scale[3];
    double angle[3];
    object_id aux_id;
};

bool place_of(const object_header* instance, const uint8_t* data, instance_place* out) {
    // The test reaches the end of the 4-byte master id, and relies on the scales and angles lying
    // before it.
    if (instance->bytecn < kObjHeaderBytes + kInstanceMasterId + 4) return false;
    for (int i = 0; i < 3; ++i) {
        out->scale[i] = read_f64(data + kInstanceScaleX + 8 * i);
        out->angle[i] = read_f64(data + kInstanceRotation + 8 * i);
    }
    out->aux_id = read_i32(data + kInstanceMasterId);
    return true;
}

int32_t scaled(int32_t v, double factor) { return geo_round(static_cast<double>(v) * factor); }

// A negative factor swaps the ends of an axis: 10 to 30 scaled by -1 gives -10 to -30, put back
// here as -30 to -10.
void order_box(int32_t min[3], int32_t max[3], int dims) {
    for (int i = 0; i < dims; ++i)
        if (min[i] > max[i]) std::swap(min[i], max[i]);
}

// Relies on the 3D page kinds being numbered from PAGE_LAYER_3D upwards.
bool same_mode_page(int page_kind) { return (page_kind >= PAGE_LAYER_3D) == (app->mode_3d != 0); }

// The aux data object named by an instance of the store, or the record that follows an
// instance in the reference stream (id 0), with its bytes.
struct aux_found {
    // A null record means nothing was found. A record with a null type is one whose type is
    // unknown or whose data did not load, so callers must test both.
    object_header* record = nullptr;
    aux_type* type = nullptr;
    uint8_t* data = nullptr;
};

// The stream branch takes whatever record comes next, so it must run while the walk stands at this
// instance.
aux_found find_aux(const object_header* instance, object_id aux_id) {
    aux_found f;
    if (aux_id == 0 || instance->segid == 0) {
        object_header* next = nullptr;
        if (ref_walk_next(&next, 0) != 0 || next == nullptr) return f;
        aux_record* head = aux_head(next);
        if (head == nullptr) return f;
        char name[kAuxTypeNameMax + 1];
        aux_type_name_cut(head->name, name);
        f.record = next;
        f.type = aux_type_find(name);
        // The reference walk has checked the data that follows a record not inline.
        f.data = (head->flags & AUX_DWGPAGE) ? reinterpret_cast<uint8_t*>(head) + kAuxHeadBytes
                                              : reinterpret_cast<uint8_t*>(next) + next->bytecn;
        return f;
    }
    object_header* h = nullptr;
    if (obj_get(aux_id, &h) != 0 || h->type != KIND_AUX_DATA) return f;
    f.record = h;
    f.type = aux_record_type(h);
    if (f.type != nullptr && aux_load_data(h, &f.data) != 0) f.type = nullptr;
    return f;
}

// The copy of an aux data object that an earlier call made for this mode: same name,
// length and bytes, on a page of this mode, carrying the same copy index.
bool is_copy_of(object_header* candidate, object_header* original) {
    // Because the bytes are compared, an original edited after its copy was made no longer matches
    // it, and a new copy is then made.
    if (candidate == nullptr || candidate == original || candidate->type != KIND_AUX_DATA) return false;
    if ((candidate->flags & (OBJ_DELETED | OBJ_PURGE)) || !same_mode_page(candidate->page_kind)) return false;
    const aux_record* a = aux_head(candidate);
    const aux_record* b = aux_head(original);
    if (a == nullptr || b == nullptr || a->length != b->length || std::strncmp(a->name, b->name, 9) != 0)
        return false;
    uint8_t* da = nullptr;
    uint8_t* db = nullptr;
    if (aux_load_data(candidate, &da) != 0 || aux_load_data(original, &db) != 0) return false;
    return a->length == 0 || std::memcmp(da, db, static_cast<size_t>(a->length)) == 0;
}

object_id find_copy(object_header* original, int16_t index) {
    // A table slot may hold an id that has since been deleted or belongs to other data, so the
    // entry counts only when the full comparison agrees.
    if (index > 0 && index < kAuxCopyTableSize) {
        object_header* h = nullptr;
        if (obj_get(aux_copy_table[index], &h) == 0 && is_copy_of(h, original)) return h->segid;
    }
    // From 500 up (and whenever the table was reset since): the aux pages of this mode.
    const std::vector<int> kinds = app->mode_3d ? std::vector<int>{PAGE_AUX_3D, PAGE_AUX_TYPED_3D}
                                                : std::vector<int>{PAGE_AUX, PAGE_AUX_TYPED};
    for (int p = 0; p <= cur_settings->highest_page && p < kMaxPages; ++p) {
        const page_entry* pe = &cur_krd->pages[p];
        if (pe->layer < 0) break;
        if (pe->buffer == nullptr || (pe->kind != kinds[0] && pe->kind != kinds[1])) continue;
        for (int at = 0; at + kObjHeaderBytes <= pe->used;) {
            auto* h = reinterpret_cast<object_header*>(pe->buffer + at);
            // A length shorter than a header would stall or misalign the walk, so the rest of the
            // page is skipped.
            if (h->bytecn < kObjHeaderBytes) break;
            const aux_record* head = aux_head(h);
            // The index is compared first, so the data is loaded only for likely records.
            if (head != nullptr && head->copy_index == index && is_copy_of(h, original)) return h->segid;
            at += h->bytecn;
        }
    }
    return kStoreOff;
}

}  // namespace

// Turns the corners about the origin and takes the upright box around them. In 2D, a box from 0,0
// to 10,4 turned by 90 degrees becomes -4,0 to 0,10. With two dimensions the third entries are
// left as they were.
void aux_box_rotate_extents(int dims, const double* angles, int32_t min[3], int32_t max[3]) {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    const int corners = dims == 3 ? 8 : 4;
    double m[16];
    if (dims == 3) matrix_from_angles(angles[0], angles[1], angles[2], m);
    const double s = sin_deg(angles[0]), c = cos_deg(angles[0]);
    for (int k = 0; k < corners; ++k) {
        // The bits of k choose the low or high end of each axis, so 4 or 8 steps visit each corner
        // once.
        const double x = (k & 1) ? max[0] : min[0];
        const double y = (k & 2) ? max[1] : min[1];
        const double z = (k & 4) ? max[2] : min[2];
        double out[3];
        if (dims == 3) {
            // Row vectors: the point times the matrix.
            for (int j = 0; j < 3; ++j) out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j];
        } else {
            out[0] = x * c - y * s;
            out[1] = x * s + y * c;
            out[2] = 0;
        }
        for (int j = 0; j < dims; ++j) {
            if (out[j] < lo[j]) lo[j] = out[j];
            if (out[j] > hi[j]) hi[j] = out[j];
        }
    }
    for (int j = 0; j < dims; ++j) {
        min[j] = geo_round(lo[j]);
        max[j] = geo_round(hi[j]);
    }
}

// The box starts as the bare position and stays so when the data is too short, the object is
// absent or its type gives no extents; the result is 0 in those cases too. In 2D, a range of -5 to
// 10 with factor 2 at position 100 becomes 90 to 120.
int aux_extents(const object_header* instance, const uint8_t* data, int32_t min[3], int32_t max[3]) {
    min[0] = max[0] = instance->pos_x;
    min[1] = max[1] = instance->pos_y;
    min[2] = max[2] = instance->pos_z;
    instance_place place;
    if (!place_of(instance, data, &place)) return 0;
    object_header* aux = nullptr;
    if (obj_get(place.aux_id, &aux) != 0 || aux->type != KIND_AUX_DATA) return 0;
    aux_type* type = aux_record_type(aux);
    uint8_t* bytes = nullptr;
    if (type == nullptr || type->extent == nullptr || aux_load_data(aux, &bytes) != 0) return 0;
    // Read before the type's callback, so the record pointer is not needed after it.
    const int32_t flags = aux_head(aux)->flags;
    if (aux_type_is_cadaux(type) && cadaux_builtin.set_call_context) cadaux_builtin.set_call_context(0, instance, aux);
    int32_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    type->extent(instance->segid, bytes, lo, hi);
    if (kind_is_3d(instance->type)) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = scaled(lo[i], place.scale[i]);
            hi[i] = scaled(hi[i], place.scale[i]);
        }
        order_box(lo, hi, 3);
        // Rotation comes after scaling, because the factors apply along the object's own axes.
        aux_box_rotate_extents(3, place.angle, lo, hi);
        // The sum is formed in 64 bits and then clamped, as a far position plus a large box can
        // exceed 32 bits.
        min[2] = geo::clamp32(static_cast<int64_t>(lo[2]) + instance->pos_z);
        max[2] = geo::clamp32(static_cast<int64_t>(hi[2]) + instance->pos_z);
    } else {
        if (!(place.scale[0] == 1.0 && place.scale[1] == 1.0)) {
            for (int i = 0; i < 2; ++i) {
                lo[i] = scaled(lo[i], place.scale[i]);
                hi[i] = scaled(hi[i], place.scale[i]);
            }
            order_box(lo, hi, 2);
        }
        // AUX_NOROTATION counts only for 2D instances; the 3D branch always turns the box.
        if (!(flags & AUX_NOROTATION) && place.angle[0] != 0.0) aux_box_rotate_extents(2, place.angle, lo, hi);
    }
    min[0] = geo::clamp32(static_cast<int64_t>(lo[0]) + instance->pos_x);
    min[1] = geo::clamp32(static_cast<int64_t>(lo[1]) + instance->pos_y);
    max[0] = geo::clamp32(static_cast<int64_t>(hi[0]) + instance->pos_x);
    max[1] = geo::clamp32(static_cast<int64_t>(hi[1]) + instance->pos_y);
    return 0;
}

// Scales and angles are filled only when both record and type are found. The record pointer leads
// into the store or the reference stream, not to a copy of its own.
aux_instance_found aux_instance_find(const object_header* instance) {
    aux_instance_found out;
    instance_place place;
    if (!place_of(instance, obj_data(instance), &place)) return out;
    const aux_found found = find_aux(instance, place.aux_id);
    if (found.record == nullptr || found.type == nullptr) return out;
    for (int i = 0; i < 3; ++i) {
        out.scale[i] = place.scale[i];
        out.angle[i] = place.angle[i];
    }
    out.record = found.record;
    out.type = found.type;
    out.data = found.data;
    return out;
}

// Gives the original's id when its page already suits the mode, else an existing copy, else a new
// one.
object_id aux_for_current_mode(const object_header* instance) {
    instance_place place;
    if (!place_of(instance, obj_data(instance), &place)) return kStoreOff;
    object_header* h = nullptr;
    if (obj_get(place.aux_id, &h) != 0 || h->type != KIND_AUX_DATA) return kStoreOff;
    if (same_mode_page(h->page_kind)) return h->segid;
    aux_record* head = aux_head(h);
    if (head == nullptr) return kStoreOff;
    if (head->copy_index != 0) {
        const object_id copy = find_copy(h, head->copy_index);
        if (copy != kStoreOff) return copy;
        // Taken again by id, so that pointers from before the search are not relied on.
        if (obj_get(place.aux_id, &h) != 0 || (head = aux_head(h)) == nullptr) return kStoreOff;
    }
    // The copy carries the original's index too, so that it is found again when the
    // table no longer holds it.
    const int16_t index = ++aux_copy_count;
    head->copy_index = index;
    obj_mark_modified(h);
    uint8_t* data = nullptr;
    // Marking the drawing modified can send a notice to other code, so record, head and data are
    // fetched afresh.
    if (obj_get(place.aux_id, &h) != 0 || (head = aux_head(h)) == nullptr || aux_load_data(h, &data) != 0)
        return kStoreOff;
    char name[kAuxTypeNameMax + 1];
    aux_type_name_cut(head->name, name);
    // The cleared flag tells that the original's bytes follow its head directly, which need not
    // hold for the copy.
    const int32_t length = head->length, flags = head->flags & ~AUX_DWGPAGE;
    // The data may lie in a page that the new record moves: it goes with its own copy.
    std::vector<uint8_t> bytes(data, data + length);
    aux_create_event = AUX_EVENT_MODE_COPY;
    const object_id made = aux_create_object(name, bytes.data(), length, flags, app->mode_3d ? 11 : 10);
    // The original keeps its new index after a failure; a later call searches under it and,
    // finding no copy, takes the next index.
    if (made == KRO_ERROR) return kStoreOff;
    object_header* copy = nullptr;
    if (obj_locate(made, &copy) == 0)
        if (aux_record* ch = aux_head(copy)) ch->copy_index = index;
    if (index > 0 && index < kAuxCopyTableSize) aux_copy_table[index] = made;
    return made;
}

// Gives 0 for a record that is no aux instance or has no id to follow, -1 for an aux object of
// another type, and kStoreOff when the data is too short or the object cannot be had. Either
// output may be null, and outputs already set stay set on a later failure.
int aux_instance_subtype(const object_header* record, const uint8_t** instance_data, object_header** aux_data) {
    if (instance_data) *instance_data = nullptr;
    if (aux_data) *aux_data = nullptr;
    if (record == nullptr || record->type != KIND_AUX) return 0;
    instance_place place;
    if (!place_of(record, obj_data(record), &place)) return kStoreOff;
    if (instance_data) *instance_data = obj_data(record);
    if (place.aux_id == 0 || record->segid == 0) return 0;
    object_header* h = nullptr;
    if (obj_get(place.aux_id, &h) != 0 || h->type != KIND_AUX_DATA) return kStoreOff;
    if (aux_data) *aux_data = h;
    aux_type* type = aux_record_type(h);
    if (!aux_type_is_cadaux(type)) return -1;
    uint8_t* bytes = nullptr;
    // The subtype is the first 16-bit value of the data, so at least 2 bytes must be there.
    if (aux_load_data(h, &bytes) != 0 || aux_head(h)->length < 2) return kStoreOff;
    return read_i16(bytes);
}
