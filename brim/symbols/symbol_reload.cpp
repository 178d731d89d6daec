// Relinking symbol and group instances to their masters when a drawing is opened.
#include "symbols/symbol_reload.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "store/symbol_masters.h"
#include "store/transform.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_internal.h"

namespace {

// One pass (2D or 3D). Names whose load failed are kept so that every further instance
// of a missing symbol fails at once, without a second message for the same file.
struct reload_pass {
    const sym_dims* dims;
    std::set<std::string> failed;
};

// Points the instance at `master` (-990 for none) and, for a master, recomputes its extents.
void link_instance(object_id id, object_id master, const sym_dims& d) {
    object_header* r = nullptr;
    if (obj_get(id, &r) != 0) return;
    std::memcpy(obj_data(r) + 48, &master, 4);
    obj_mark_modified(r);
    if (master == kNoMasterId) return;
    if (d.dims == 2) {
        sym_instance_extents(r);
    } else {
        // Turning the instance by no angle recomputes its extents.
        const int32_t base[3] = {r->pos_x, r->pos_y, r->pos_z};
        const double angles[3] = {0, 0, 0};
        obj_rotate_3d(id, base, angles);
    }
}

// Relinks one symbol instance to the master of its name: true when it has one now.
bool relink_symbol(reload_pass* pass, object_id id) {
    const sym_dims& d = *pass->dims;
    object_header* r = nullptr;
    if (obj_get(id, &r) != 0 || r->bytecn < kObjHeaderBytes + kSymInstanceBytes) return false;
    // The name comes from the file: only a plain symbol name reaches a path.
    char name[kSymNameMax + 1];
    object_id master = kNoMasterId;
    if (sym_plain_name(sym_instance_name(r), d.extension, name) && pass->failed.count(name) == 0) {
        master = d.dims == 2 ? sym_load_master(0, sym_active_folder(), name, 1, 1)
                             : sym3_load_master(0, sym_active_folder(), name, 1, 1);
        if (master == kNoMasterId) pass->failed.insert(name);
    }
    link_instance(id, master, d);
    return master != kNoMasterId;
}

// The members of a master, copied (loading a symbol may move the record).
std::vector<object_id> members_of(object_id master) {
    object_header* m = nullptr;
    if (obj_get(master, &m) != 0) return {};
    const int32_t* ids = nullptr;
    const int n = obj_member_list(m, &ids);
    std::vector<object_id> out(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) std::memcpy(out.data(), ids, 4 * static_cast<size_t>(n));
    return out;
}

int reload_nested(reload_pass* pass, object_id group, int depth) {
    const sym_dims& d = *pass->dims;
    object_header* r = nullptr;
    object_header* m = nullptr;
    master_view v;
    if (obj_get(group, &r) != 0 || r->type != d.group_kind) return -99;
    const object_id master = instance_master(r);
    if (obj_get(master, &m) != 0 || !master_of(m, &v)) return -99;
    if (v.load_mark == 1 || v.load_mark == 2) return v.load_mark - 1;
    // A group nested in itself (a damaged file) is not followed for ever.
    if (depth > kSymMaxNesting) return -99;
    int16_t mark = 1;
    int result = 0;
    for (object_id member : members_of(master)) {
        object_header* h = nullptr;
        if (obj_get(member, &h) != 0) {
            mark = 2;
            result = -99;
            break;
        }
        if (h->type == d.symbol_kind) {
            mark = 2;
            if (!relink_symbol(pass, member)) {
                result = -99;
                break;
            }
        } else if (h->type == d.group_kind) {
            const int nested = reload_nested(pass, member, depth + 1);
            if (nested == -99) {
                mark = 2;
                result = -99;
                break;
            }
            if (nested == 1) {
                mark = 2;
                link_instance(member, instance_master(h), d);
            }
        }
    }
    if (obj_get(master, &m) == 0) master_set_mark(m, mark);
    return result == -99 ? -99 : mark - 1;
}

int reload_all(const sym_dims& d, int16_t* mode) {
    const bool stop_at_failure = *mode == 1;
    status_msg(get_string(3133));
    // Every group master is walked afresh by this pass.
    sym_find_master(d.group_page, 1, nullptr, nullptr);

    std::vector<std::pair<object_id, int16_t>> objects;
    walk_filter_all(1);
    object_header* r = nullptr;
    app->walk_restart = 1;
    while (obj_walk_next(&r, 0) == 0) objects.emplace_back(r->segid, r->type);
    walk_filter_all(0);

    reload_pass pass{&d, {}};
    bool failures = false;
    // Symbols are present while any symbol instance is, of either dimension, placed or
    // nested in a group: a drawing whose only symbols are 3D or nested must keep the word.
    bool symbols_met = false;
    int result = 0;
    for (const auto& [id, kind] : objects) {
        if (KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES) {
            result = -98;
            break;
        }
        if (kind == KIND_SYMBOL || kind == KIND_SYMBOL_3D || (d.dims == 2 && kind == KIND_GROUP_3D)) symbols_met = true;
        if (kind == d.symbol_kind) {
            if (!relink_symbol(&pass, id)) {
                if (stop_at_failure) {
                    result = -99;
                    break;
                }
                failures = true;
            }
        } else if (kind == d.group_kind) {
            object_header* g = nullptr;
            if (obj_get(id, &g) != 0) continue;
            const int nested = reload_nested(&pass, id, 0);
            if (nested != 0) symbols_met = true;
            if (nested == -99) {
                if (stop_at_failure) {
                    error_box(get_string(1553));
                    result = -99;
                    break;
                }
                failures = true;
            } else if (nested == 1 && obj_get(id, &g) == 0) {
                link_instance(id, instance_master(g), d);
            }
        }
    }
    if (result == 0 && (objects.empty() || (d.dims == 2 && !symbols_met))) cur_settings->symbols_exist = 0;
    status_msg("");
    if (result == 0 && !stop_at_failure) *mode = failures ? 1 : 0;
    return result;
}

int nested_of(const sym_dims& d, const object_header* group_instance) {
    if (group_instance == nullptr) return -99;
    reload_pass pass{&d, {}};
    return reload_nested(&pass, group_instance->segid, 0);
}

}  // namespace

int sym_reload_all(int16_t* mode) { return reload_all(kSymDims2, mode); }
int sym3_reload_all(int16_t* mode) { return reload_all(kSymDims3, mode); }

int sym_reload_nested(const object_header* group_instance) { return nested_of(kSymDims2, group_instance); }
int sym3_reload_nested(const object_header* group_instance) { return nested_of(kSymDims3, group_instance); }

int sym_reload_both(int16_t* errors) {
    const int16_t mode = app->mode_3d;
    int16_t errors_2d = 0, errors_3d = 0;
    app->mode_3d = 0;
    const int failed_2d = sym_reload_all(&errors_2d);
    app->mode_3d = 1;
    const int failed_3d = failed_2d == 0 ? sym3_reload_all(&errors_3d) : 0;
    app->mode_3d = mode;
    *errors = static_cast<int16_t>(errors_2d | errors_3d);
    return failed_2d != 0 ? failed_2d : failed_3d;
}
