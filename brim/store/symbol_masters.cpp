// Master and instance records: their parts, placing instances, their extents and nesting,
// growing, removing and re-pointing masters.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "store/transform.h"

notice<object_id> attributes_instance_removed{};
notice<object_id, object_id> attributes_instance_copied{};
question<int, object_id, object_id> attributes_instance_renumbered{};
notice<> attributes_all_dropped{};

namespace {

// Rounds to the nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3). The limits
// are tested first because a double outside the 32-bit range cannot be cast to int32_t with a
// defined result.
int32_t saturate(double v) {
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::llround(v));
}

// Copied bytewise, since a position inside a record's data need not be aligned for a double.
double read_f64(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

// The members of a master, read into a vector (the record may move while they are used).
std::vector<object_id> members_of(object_id master) {
    // An id that is not found, or a record that is no readable master, yields an empty list, so
    // callers loop over nothing instead of testing for failure.
    object_header* m = nullptr;
    if (obj_locate(master, &m) != 0) return {};
    const int32_t* ids = nullptr;
    const int n = obj_member_list(m, &ids);
    std::vector<object_id> out(static_cast<size_t>(n));
    if (n > 0) std::memcpy(out.data(), ids, 4 * static_cast<size_t>(n));
    return out;
}

bool is_instance(int kind) {
    return kind == KIND_SYMBOL || kind == KIND_GROUP || kind == KIND_SYMBOL_3D || kind == KIND_GROUP_3D;
}

// Counts levels of instances: a symbol of plain lines is 1, a group holding that symbol is 2. Aux
// members are not descended into and add no level. The guard ends the recursion if masters nest
// each other in a circle.
int depth_of(const object_header* instance, int guard) {
    if (instance->type == KIND_AUX || instance->type == KIND_AUX_3D) return 1;
    if (guard > kSymMaxNesting) return 1;
    const std::vector<object_id> ids = members_of(instance_master(instance));
    int deepest = 0;
    for (object_id id : ids) {
        object_header* m = nullptr;
        if (obj_get(id, &m) != 0 || !is_instance(m->type)) continue;
        deepest = std::max(deepest, depth_of(m, guard + 1));
    }
    return 1 + deepest;
}

// Depth-first search that stops at the first aux found. Beyond kSymMaxNesting levels it answers
// false, so a circular nesting ends too.
bool master_has_aux(object_id master, int guard) {
    if (guard > kSymMaxNesting) return false;
    for (object_id id : members_of(master)) {
        object_header* m = nullptr;
        if (obj_get(id, &m) != 0) continue;
        if (m->type == KIND_AUX || m->type == KIND_AUX_3D) return true;
        if ((m->type == KIND_GROUP || m->type == KIND_GROUP_3D || m->type == KIND_SYMBOL || m->type == KIND_SYMBOL_3D) &&
            master_has_aux(instance_master(m), guard + 1))
            return true;
    }
    return false;
}

// Re-points the symbol instances of `name` nested in a master at `new_id`; true when the
// master nests the name at some depth.
bool repoint_nested(object_id master, const char* name, object_id new_id, int guard) {
    if (guard > kSymMaxNesting) return false;
    bool uses = false;
    for (object_id id : members_of(master)) {
        object_header* m = nullptr;
        if (obj_get(id, &m) != 0) continue;
        if (m->type == KIND_SYMBOL && strcasecmp(sym_instance_name(m), name) == 0) {
            uses = true;
            if (new_id != 0) {
                std::memcpy(obj_data(m) + 48, &new_id, 4);
                // The new master may have another size, so the instance's box is made again before
                // the levels above it read it.
                sym_instance_extents(m);
                obj_mark_modified(m);
            }
        } else if (m->type == KIND_GROUP || m->type == KIND_SYMBOL) {
            if (repoint_nested(instance_master(m), name, new_id, guard + 1)) {
                uses = true;
                // An instance's box is built from its members' header boxes, so the nested ones
                // must be done first. The record is looked up again because the recursion may have
                // left m stale.
                if (new_id != 0 && obj_get(id, &m) == 0) sym_instance_extents(m);
            }
        }
    }
    return uses;
}

}  // namespace

// Reads a master's data as four 16-bit values, the name area, then the member ids at 4 bytes each.
// False means the record is too short or its sizes are impossible, and *out may then be partly
// filled. The name points into the record and lasts only as long as the record stays put.
bool master_of(const object_header* master, master_view* out) {
    if (master->bytecn < kObjHeaderBytes + kSymMasterHeadBytes) return false;
    const uint8_t* d = obj_data(master);
    out->load_mark = read_i16(d);
    out->attr_flag = read_i16(d + 2);
    out->name_area = read_i16(d + 4);
    out->count = read_i16(d + 6);
    const int avail = master->bytecn - kObjHeaderBytes - kSymMasterHeadBytes;
    if (out->name_area < 0 || out->name_area > avail || out->count < 0) return false;
    // A count larger than the record can hold is cut to what fits: with 20 bytes behind the head,
    // a name area of 8 and a count of 5, (20 - 8) / 4 leaves 3 members.
    if (out->count > (avail - out->name_area) / 4) out->count = static_cast<int16_t>((avail - out->name_area) / 4);
    const char* area = reinterpret_cast<const char*>(d + kSymMasterHeadBytes);
    // A name without a terminating zero inside its area reads as empty, so that string functions
    // cannot run on into the member ids.
    out->name = out->name_area > 0 && std::memchr(area, '\0', static_cast<size_t>(out->name_area)) ? area : "";
    return true;
}

// Overwrites only the first 16-bit value, which master_of reads as load_mark; a record too short
// for the head is left alone.
void master_set_mark(object_header* master, int16_t mark) {
    if (master->bytecn >= kObjHeaderBytes + kSymMasterHeadBytes) std::memcpy(obj_data(master), &mark, 2);
}

// The name follows the fixed instance part. A record that ends there, or whose text has no
// terminating zero within the record, gives an empty string, never null. The pointer is into the
// record itself.
const char* sym_instance_name(const object_header* h) {
    if (h->bytecn <= kObjHeaderBytes + kSymInstanceBytes) return "";
    const char* text = reinterpret_cast<const char*>(obj_data(h)) + kSymInstanceBytes;
    const size_t room = static_cast<size_t>(h->bytecn - kObjHeaderBytes - kSymInstanceBytes);
    return std::memchr(text, '\0', room) ? text : "";
}

// The master's id lies behind six doubles (three scales, three angles), at bytes 48 to 51, hence
// the least data length of 52.
int32_t instance_master(const object_header* instance) {
    if (instance->bytecn < kObjHeaderBytes + 52) return kNoMasterId;
    return read_i32(obj_data(instance) + 48);
}

// *ids points into the record, so it must be used or copied before any operation that may move
// records; members_of makes such a copy. It is null when 0 is returned.
int obj_member_list(const object_header* record, const int32_t** ids) {
    *ids = nullptr;
    master_view v;
    if (!master_of(record, &v) || v.count <= 0) return 0;
    *ids = reinterpret_cast<const int32_t*>(obj_data(record) + kSymMasterHeadBytes + v.name_area);
    return v.count;
}

// Makes the box from the header boxes of the master's members, which must therefore be up to date.
// Returns -99, with the box unchanged, when the instance is too short or its master cannot be had.
int sym_instance_extents(object_header* instance) {
    // The id is kept because the record is looked up afresh at the end, after the member lookups.
    const object_id id = instance->segid;
    object_header* master = nullptr;
    if (instance->bytecn < kObjHeaderBytes + 52 || obj_get(instance_master(instance), &master) != 0) return -99;
    const uint8_t* d = obj_data(instance);
    const double sx = read_f64(d), sy = read_f64(d + 8), angle = read_f64(d + 24) * M_PI / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double px = instance->pos_x, py = instance->pos_y;
    int32_t x1, y1, x2, y2;
    extents_start(&x1, &y1, &x2, &y2);
    const std::vector<object_id> ids = members_of(master->segid);
    for (object_id mid : ids) {
        object_header* m = nullptr;
        // A member whose box has its corners the wrong way round has no usable extents and adds
        // nothing.
        if (obj_get(mid, &m) != 0 || m->x1 > m->x2 || m->y1 > m->y2) continue;
        const double xs[2] = {static_cast<double>(m->x1), static_cast<double>(m->x2)};
        const double ys[2] = {static_cast<double>(m->y1), static_cast<double>(m->y2)};
        for (double x : xs)
            for (double y : ys) {
                // All four corners are taken, as a turned box can have its extremes at any of
                // them. Scaling comes first, then the turn, then the shift: corner (10, 5) with
                // scales 2 and 1, angle 90 and position (100, 50) becomes (20, 5), then (-5, 20),
                // and ends at (95, 70).
                const double u = x * sx, v = y * sy;
                extents_add_point(&x1, &y1, &x2, &y2, saturate(px + u * c - v * s), saturate(py + u * s + v * c));
            }
    }
    if (obj_locate(id, &instance) != 0) return -99;
    // Still the wrong way round means that no member added a point; the box then shrinks to the
    // instance's position.
    if (x1 > x2) x1 = x2 = instance->pos_x, y1 = y2 = instance->pos_y;
    instance->x1 = x1;
    instance->y1 = y1;
    instance->x2 = x2;
    instance->y2 = y2;
    return 0;
}

// The master's z1 serves here as its units, not as a height: with 1000 points per unit in the
// drawing and 500 in z1 the factor is 2. A z1 of 0 or equal to the drawing's max_x counts as no
// unit and gives 1.
double sym_unit_scale(const object_header* master) {
    const int32_t unit = master->z1;
    if (app->adjust_symbol_scale && unit != 0 && unit != cur_krd->max_x && cur_settings->points_per_unit > 0)
        return static_cast<double>(cur_settings->points_per_unit) / unit;
    return 1.0;
}

// Places a 2-D instance and returns its id, or kNoMasterId on failure. The page kind the master
// lies on decides whether a group, symbol or aux instance is made. The point must lie within the
// drawing's limits, borders included.
object_id sym_insert_instance(object_id master_id, int32_t x, int32_t y, double x_scale, double y_scale, double angle,
                              int page_kind) {
    object_header* master = nullptr;
    if (cur_krd == nullptr || obj_get(master_id, &master) != 0) return kNoMasterId;
    if (x < cur_krd->min_x || x > cur_krd->max_x || y < cur_krd->min_y || y > cur_krd->max_y) return kNoMasterId;
    int kind;
    switch (master->page_kind) {
        case PAGE_GROUPS: kind = KIND_GROUP; break;
        case PAGE_SYMBOLS: kind = KIND_SYMBOL; break;
        case PAGE_AUX: case PAGE_AUX_TYPED: kind = KIND_AUX; break;
        default: return kNoMasterId;
    }
    const double k = sym_unit_scale(master);
    // Zeroed, so the bytes not filled below are defined and the copied name is followed by its
    // terminating zero.
    uint8_t data[kSymInstanceBytes + 16] = {};
    const double values[6] = {x_scale * k, y_scale * k, 1.0, angle, 0.0, 0.0};
    std::memcpy(data, values, sizeof values);
    std::memcpy(data + 48, &master_id, 4);
    int length = kSymInstanceBytes;
    master_view v;
    if (kind == KIND_SYMBOL && master_of(master, &v)) {
        const size_t n = std::min<size_t>(std::strlen(v.name), kSymNameMax);
        std::memcpy(data + kSymInstanceBytes, v.name, n);
        // The extra byte is the terminating zero, without which sym_instance_name would read the
        // name as empty: a name of 5 letters adds 6 bytes.
        length += static_cast<int>(n) + 1;
    }
    // The builder takes no position argument; the point is handed over in the current point, which
    // must be set before the object is begun.
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = 0;
    // Layer 0 of the layer pages holds no drawing objects (the store keeps its emptied
    // pages there, and an object begun for it would have the free slot's id 0): an
    // instance asked for there goes on the first drawing layer.
    const int layer = page_kind == PAGE_LAYER && cur_settings->active_layer == 0 ? 1 : cur_settings->active_layer;
    int32_t t;
    if (obj_begin_checked(kind, layer, page_kind, &t) != 0) return kNoMasterId;
    object_id id = 0;
    if (obj_append_data(t, data, length) != 0 || obj_end_and_draw(t, &id, 1, 0) != 0) {
        // Ends the build without committing, so that a failure does not keep one of the few open
        // slots occupied.
        obj_end(t, 0, 0, 0);
        return kNoMasterId;
    }
    object_header* made = nullptr;
    if (obj_locate(id, &made) != 0) return kNoMasterId;
    if (kind == KIND_AUX) {
        obj_recalc_extents(id);
    } else {
        sym_instance_extents(made);
    }
    undo_log_create(id);
    return id;
}

// The 3-D counterpart takes the scales as given, without sym_unit_scale, and puts the instance on
// the active layer of the 3-D layer pages.
object_id sym3_insert_instance(object_id master_id, const int32_t point[3], const double scales[3],
                               const double angles[3]) {
    object_header* master = nullptr;
    if (cur_krd == nullptr || obj_get(master_id, &master) != 0) return kNoMasterId;
    int kind;
    switch (master->page_kind) {
        case PAGE_GROUPS_3D: kind = KIND_GROUP_3D; break;
        case PAGE_SYMBOLS_3D: kind = KIND_SYMBOL_3D; break;
        case PAGE_AUX_3D: kind = KIND_AUX_3D; break;
        default: return kNoMasterId;
    }
    uint8_t data[kSymInstanceBytes + 16] = {};
    const double values[6] = {scales[0], scales[1], scales[2], angles[0], angles[1], angles[2]};
    std::memcpy(data, values, sizeof values);
    std::memcpy(data + 48, &master_id, 4);
    int length = kSymInstanceBytes;
    master_view v;
    if (kind == KIND_SYMBOL_3D && master_of(master, &v)) {
        const size_t n = std::min<size_t>(std::strlen(v.name), kSymNameMax);
        std::memcpy(data + kSymInstanceBytes, v.name, n);
        length += static_cast<int>(n) + 1;
    }
    for (int i = 0; i < 3; ++i) app->current_point[i] = point[i];
    int32_t t;
    if (obj_begin_checked(kind, cur_settings->active_layer, PAGE_LAYER_3D, &t) != 0) return kNoMasterId;
    object_id id = 0;
    if (obj_append_data(t, data, length) != 0 || obj_end_and_draw(t, &id, 1, 0) != 0) {
        obj_end(t, 0, 0, 0);
        return kNoMasterId;
    }
    undo_log_create(id);
    return id;
}

int sym_nesting_depth(const object_header* instance) { return depth_of(instance, 0); }
int sym3_nesting_depth(const object_header* instance) { return depth_of(instance, 0); }

int sym_master_has_aux(object_id master) { return master_has_aux(master, 0) ? 1 : 0; }

// Returns 1 when the member was added and 0 when not, unlike the store's own result codes. The
// enlarged master is a new record with a new id, handed out through `grown`. Masters with a
// database key are refused: the key sits at the end of the record, where the new member id has to
// go.
int obj_add_member(std::vector<object_id>* instances, object_id master_id, object_id member, object_id* grown) {
    object_header* m = nullptr;
    master_view v;
    if (obj_get(master_id, &m) != 0 || (m->app_flags & APP_DB_KEY) || !master_of(m, &v) ||
        v.count >= group_max_members())
        return 0;
    // Rebuilt one slot larger: the record is packed in its page.
    const object_header old = *m;
    std::vector<uint8_t> body(obj_data(m), obj_data(m) + kSymMasterHeadBytes + v.name_area + 4 * v.count);
    const int16_t count = static_cast<int16_t>(v.count + 1);
    // The count at byte 6 must agree with the list: 3 members become 4 and the body grows by
    // exactly 4 bytes, or master_of would not see the new one.
    std::memcpy(body.data() + 6, &count, 2);
    body.insert(body.end(), reinterpret_cast<const uint8_t*>(&member), reinterpret_cast<const uint8_t*>(&member) + 4);
    app->current_point[0] = app->current_point[1] = app->current_point[2] = 0;
    int32_t t;
    if (obj_begin_checked(KIND_MASTER, 0, old.page_kind, &t) != 0) return 0;
    object_id id = 0;
    if (obj_append_data(t, body.data(), static_cast<int>(body.size())) != 0 || obj_end_and_draw(t, &id, 1, 0) != 0) {
        obj_end(t, 0, 0, 0);
        return 0;
    }
    object_header* made = nullptr;
    if (obj_locate(id, &made) != 0) return 0;
    obj_copy_props(made, &old);
    made->app_flags = static_cast<int16_t>(made->app_flags | APP_ATTRIBUTES);
    made->flags = old.flags;
    // The old record goes without its members: they now belong to the new one.
    obj_remove(master_id);
    if (grown != nullptr) *grown = id;
    if (instances != nullptr)
        for (object_id& inst : *instances) {
            object_header* h = nullptr;
            // An instance that has gone, or that refers to another master, is passed over; the
            // list itself is not changed.
            if (obj_get(inst, &h) != 0 || instance_master(h) != master_id) continue;
            std::memcpy(obj_data(h) + 48, &id, 4);
            obj_mark_modified(h);
        }
    return 1;
}

void sym_master_remove(object_id master) {
    // The loop runs over a copy of the member list, since removing records may move the master.
    // The master goes last because it holds that list.
    for (object_id id : members_of(master))
        if (id != kNoMasterId) obj_remove(id);
    obj_remove(master);
}

void sym3_master_remove(object_id master) { sym_master_remove(master); }

// Returns the ids of the top-level objects that use the name, directly or nested. With new_id 0 it
// only finds them; otherwise it also re-points them and renews their boxes.
std::vector<object_id> sym_repoint_instance_ids(const char* name, object_id new_id) {
    std::vector<object_id> shown;
    if (cur_krd == nullptr || name == nullptr) return shown;
    walk_filter_all(1);
    // Ids are gathered first and changed only after the walk, so that the changes cannot disturb
    // it. The sign tells the cases apart: a symbol 57 of that name is kept as 57, a group 58 that
    // may nest it as -58.
    std::vector<object_id> hits;
    object_header* r = nullptr;
    app->walk_restart = 1;
    while (obj_walk_next(&r, 0) == 0) {
        if (r->type == KIND_SYMBOL && strcasecmp(sym_instance_name(r), name) == 0) {
            hits.push_back(r->segid);
        } else if (r->type == KIND_GROUP || r->type == KIND_SYMBOL) {
            hits.push_back(-r->segid);  // looked into below, when the walk is over
        }
    }
    walk_filter_all(0);
    for (object_id h : hits) {
        const bool direct = h > 0;
        const object_id id = direct ? h : -h;
        if (obj_get(id, &r) != 0) continue;
        if (direct) {
            // Only the id is written here; the box and the modified mark follow below, for direct
            // and nested hits alike.
            if (new_id != 0) std::memcpy(obj_data(r) + 48, &new_id, 4);
        } else if (!repoint_nested(instance_master(r), name, new_id, 0)) {
            continue;
        }
        // Looked up again, as repoint_nested works on other records in between and r may no longer
        // be valid.
        if (obj_get(id, &r) != 0) continue;
        if (new_id != 0) {
            sym_instance_extents(r);
            obj_mark_modified(r);
        }
        if (obj_get(id, &r) == 0 && !(r->flags & (OBJ_DELETED | OBJ_PURGE))) shown.push_back(id);
    }
    return shown;
}

// Moves position and box of a record of any kind, but coordinates within the data only for arcs
// and ellipses.
void sym_record_move(object_header* r, int32_t dx, int32_t dy, int32_t dz) {
    r->pos_x += dx;
    r->pos_y += dy;
    r->pos_z += dz;
    // A box with its corners the wrong way round is left as it is, so that it keeps meaning no
    // extents.
    if (r->x1 <= r->x2 && r->y1 <= r->y2) {
        r->x1 += dx;
        r->x2 += dx;
        r->y1 += dy;
        r->y2 += dy;
        // In 2-D records z1 need not be a height (sym_unit_scale reads a master's units from it),
        // so only 3-D kinds have it shifted.
        if (kind_is_3d(r->type) && r->z1 <= r->z2) {
            r->z1 += dz;
            r->z2 += dz;
        }
    }
    uint8_t* d = obj_data(r);
    const int data = r->bytecn - kObjHeaderBytes;
    auto shift = [&](int offset, int32_t by) {
        // A coordinate that would reach past the end of the record is skipped, so a short record
        // never has the bytes behind it overwritten.
        if (offset + 4 > data) return;
        int32_t v = read_i32(d + offset);
        v += by;
        std::memcpy(d + offset, &v, 4);
    };
    // An arc holds two x, y pairs, from bytes 4 and 12; the first four bytes are no coordinate
    // moved here.
    if (r->type == KIND_ARC) {
        shift(4, dx);
        shift(8, dy);
        shift(12, dx);
        shift(16, dy);
    } else if (r->type == KIND_ELLIPSE) {
        // Four points of three coordinates, 12 bytes each: for p = 2 the x, y and z lie at bytes
        // 24, 28 and 32.
        for (int p = 0; p < 4; ++p) {
            shift(12 * p, dx);
            shift(12 * p + 4, dy);
            shift(12 * p + 8, dz);
        }
    }
}
