// The Make Symbol and Make Group commands and the symbol save dialog they use.
#include <cstdio>
#include <cstring>
#include <string>

#include "input/prompted.h"
#include "symbols/symbol_interface.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "core/dialog_numbers.h"
#include "macro/dialog_launcher.h"
#include "display/draw_interface.h"
#include "display/drawers.h"
#include "input/point_input.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "symbols/symbol_commands.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_place.h"
#include "text/text_settings.h"
#include "text/text_setup.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"
#include "text/text_style.h"
#include "win32.h"

namespace {

// Whether a selected instance is the named symbol or nests it at some depth.
bool nests(object_id master, const char* name, int depth) {
    // The depth limit ends the recursion even if masters should refer to each other in a circle;
    // beyond it the answer is false. A selected instance starts with its own master at depth 0.
    if (depth > kSymMaxNesting) return false;
    object_header* m = nullptr;
    if (obj_get(master, &m) != 0) return false;
    master_view v;
    // The master's own name is tested before its members, without regard to case, so a direct hit
    // needs no walk through the members.
    if (master_of(m, &v) && strcasecmp(v.name, name) == 0) return true;
    const int32_t* ids = nullptr;
    const int n = obj_member_list(m, &ids);
    // The member ids are copied first, so the loop does not rely on the list in the store staying
    // in place while the recursion fetches other objects.
    std::vector<object_id> members(ids, ids + n);
    for (object_id id : members) {
        object_header* r = nullptr;
        if (obj_get(id, &r) == 0 && (r->type == KIND_SYMBOL || r->type == KIND_GROUP) &&
            nests(instance_master(r), name, depth + 1))
            return true;
    }
    return false;
}

}  // namespace

// Shows message 3158 itself and returns 1 at the first selected symbol or group that holds the
// name, so a caller need not report it again. No drawing or no selection counts as no nesting.
int sym_selection_nests_name(const char* name) {
    osl* list = cur_krd ? cur_krd->selection : nullptr;
    if (list == nullptr) return 0;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) {
        object_header* r = nullptr;
        // Objects that are neither 2D symbols nor groups are passed over, as is an id that can no
        // longer be fetched.
        if (obj_get(id, &r) != 0 || (r->type != KIND_SYMBOL && r->type != KIND_GROUP)) continue;
        if (nests(instance_master(r), name, 0)) {
            error_box(get_string(3158));
            return 1;
        }
    }
    return 0;
}

namespace {

// The base point of a make command: 2D through the point input, 3D through the 3D point
// input. False when it was not picked.
bool ask_base(int dims, bool group, KRO_DDD_POINT* base) {
    // The prompt is copied into a string of its own, so it holds while the point input runs.
    const std::string prompt = get_string(group ? 3152 : 3037);
    if (dims == 2) {
        int32_t x = 0, y = 0;
        int16_t response = 0;
        // Both conditions matter: the input may succeed with a response other than a pick, and
        // then base must stay unwritten.
        if (gr_getpoint(prompt.c_str(), &x, &y, &response) != 0 || response != kResponsePick) return false;
        *base = KRO_DDD_POINT{x, y, 0};
        return true;
    }
    KRO_DDD_POINT p{};
    int16_t button = 0, menu = 0;
    if (KroGet3DPoint(prompt.c_str(), &p, &button, &menu) != KRO_OK || button != 1) return false;
    *base = p;
    return true;
}

// Make Symbol (kind 0) and Make Group (1) in 2D or 3D.
int32_t make_cmd(int dims, int16_t kind) {
    // The result is -99 when the command cannot run or fails, and 0 both when it is done and when
    // the user gives up at the base point or in the save dialog.
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return -99;
    osl* list = cur_krd->selection;
    if (list->count > group_max_members()) {
        error_box(get_string(3036));
        return -99;
    }
    const bool group = kind == 1;
    KRO_DDD_POINT base{};
    // The point and the file name are asked for before the undo group is opened, so giving up at
    // either leaves no group to close.
    if (!ask_base(dims, group, &base)) return 0;
    char folder[kPathSize] = {}, name[kSymNameMax + 1] = {};
    if (!group && sym_save_dialog(folder, name, dims) != 0) return 0;
    status_msg(get_string(3114));

    int32_t master = 0;
    if (group) {
        // From here on each way out has to pass undo_end_group, the failing ones included.
        undo_begin_group();
        master = KroMakeGroup(list, dims == 3 ? KRO_3D_GROUP : KRO_2D_GROUP, &base);
        if (master == KRO_ERROR) {
            undo_end_group();
            return -99;
        }
    } else {
        undo_begin_group();
        if (KroMakeSym(list, dims == 3 ? KRO_3D_SYMBOL : KRO_2D_SYMBOL, &base, folder, name) != KRO_OK) {
            undo_end_group();
            return -99;
        }
        // The symbol has just been written to its file and is now read back as a master. Going
        // through sym_load_replacing makes instances of an older master with this name take the
        // new one.
        master = sym_load_replacing(dims, folder, name);
        if (master == KRO_ERROR) {
            undo_end_group();
            return -99;
        }
        // The new symbol becomes the current one of its mode, the name that sym_choose_file offers
        // first.
        char* current = dims == 3 ? cur_settings->symbol_name_3d : cur_settings->symbol_name_2d;
        std::snprintf(current, sizeof cur_settings->symbol_name_2d, "%s", name);
    }
    // Scale 1 and rotation 0 at the base point put the instance where the selected objects were
    // drawn. It belongs to the same undo group as the making, so both are undone together.
    const int32_t placed = KroPutInstance(master, &base, 1, 1, 1, 0, 0, 0, static_cast<int16_t>(KRO_TRUE));
    undo_end_group();
    if (placed == KRO_ERROR) {
        error_box(get_string(3042));
        return -99;
    }
    return 0;
}

}  // namespace

int32_t sym_make_cmd(int16_t kind) { return make_cmd(2, kind); }

int32_t sym3_make_cmd(int16_t kind) { return make_cmd(3, kind); }

// Returns 1 when the file is written and 0 when the master cannot be read, the user cancels or the
// export fails. The instance, if not 0, is highlighted while the dialog is up, to show which
// symbol is being asked about, and gets its own colour back before the outcome is looked at.
int sym_export_master(object_id master, object_id instance, std::vector<object_id>* nested) {
    object_header* m = nullptr;
    master_view v;
    if (obj_get(master, &m) != 0 || !master_of(m, &v)) return 0;
    const int dims = m->page_kind == PAGE_SYMBOLS_3D ? 3 : 2;
    if (instance != 0) KroEditDraw(instance, KRO_HIGHLIGHT);
    char folder[kPathSize];
    sym_user_folder(folder);
    char name[kSymNameMax + 1];
    // A master without a name is offered as NONAME.
    std::snprintf(name, sizeof name, "%s", v.name != nullptr && v.name[0] ? v.name : "NONAME");
    const int16_t chosen = sym_save_dialog(folder, name, dims);
    if (instance != 0) KroEditDraw(instance, KRO_OBJECT_COLOR);
    if (chosen != 0) return 0;
    if (sym_export_file(master, folder, name, nested) != 0) {
        error_box(get_string(3043));
        return 0;
    }
    return 1;
}

// Works in two rounds: first the masters of the selected instances, then the masters nested in
// them, each offered once however often it occurs. The instance ids are collected before the first
// dialog, so the selection is not being scanned while exports run.
int32_t sym_export_cmd() {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return -99;
    std::vector<object_id> instances;
    osl* list = cur_krd->selection;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) {
        object_header* r = nullptr;
        if (vcount == 0 && obj_get(id, &r) == 0 && (r->type == KIND_SYMBOL || r->type == KIND_SYMBOL_3D))
            instances.push_back(id);
    }
    std::vector<object_id> done, nested;
    bool ask = false;
    // Returns false when the user wants to stop. The question is put after an export that was
    // cancelled or failed, before the next master is offered. A master is noted as done before its
    // export, so one that was cancelled is not offered a second time.
    auto next = [&](object_id master, object_id instance) {
        for (object_id e : done)
            if (e == master) return true;
        if (ask && !yes_no_box(get_string(1004), 1)) return false;
        done.push_back(master);
        ask = sym_export_master(master, instance, &nested) == 0;
        return true;
    };
    for (object_id inst : instances) {
        object_header* r = nullptr;
        if (obj_get(inst, &r) != 0) continue;
        if (!next(instance_master(r), inst)) return 0;
    }
    // An export in this loop may add further ids to nested, so the loop goes by index and reads
    // the size again each time; an iterator would not survive the vector growing.
    for (size_t i = 0; i < nested.size(); ++i)
        if (!next(nested[i], 0)) return 0;
    return 0;
}

void sym_repoint_instances(const char* name, int colour, object_id new_id) {
    // The whole list of ids is made before the first one is drawn. The callers below pass colour 0
    // to take the instances off the screen and -1 to bring them back; a new_id of 0 goes with a
    // call that has no new master to give.
    for (object_id id : sym_repoint_instance_ids(name, new_id)) draw_obj_2d_by_id(id, colour);
}

int32_t sym_load_replacing(int dims, const char* folder, const char* name) {
    const int16_t page = dims == 3 ? PAGE_SYMBOLS_3D : PAGE_SYMBOLS;
    object_header* old = nullptr;
    const int found = dims == 3 ? sym3_find_master(page, 0, name, &old) : sym_find_master(page, 0, name, &old);
    // An old_id of 0 stands for no master of this name, and all the replacing steps below are then
    // skipped.
    const object_id old_id = found == 0 ? old->segid : 0;
    if (old_id != 0) sym_repoint_instances(name, 0, 0);  // off the screen while it is remade
    // The new master is loaded while the old one still stands (its name hidden), so that
    // a failed load leaves the placed instances with the master they had.
    char hidden = 0;
    // The old master is fetched again by id, here and after the load, since the pointer from the
    // search may not hold once other objects have been touched.
    if (old_id != 0 && obj_get(old_id, &old) == 0) {
        master_view v;
        if (master_of(old, &v) && v.name_area > 0) {
            char* first = reinterpret_cast<char*>(obj_data(old)) + kSymMasterHeadBytes;
            hidden = *first;
            *first = '\0';
        }
    }
    const int32_t master =
        KroLoadSymFile(dims == 3 ? KRO_3D_SYMBOL : KRO_2D_SYMBOL, folder, name, static_cast<int16_t>(KRO_TRUE));
    // The name goes back before the result is looked at, on success and failure alike, because the
    // calls below work by name. A hidden of 0 means that nothing was blanked.
    if (old_id != 0 && obj_get(old_id, &old) == 0 && hidden != 0)
        reinterpret_cast<char*>(obj_data(old))[kSymMasterHeadBytes] = hidden;
    if (master == KRO_ERROR) {
        if (old_id != 0) sym_repoint_instances(name, -1, 0);
        return KRO_ERROR;
    }
    // The instances move to the new master before the old one is removed; in the other order they
    // would point at a master that is gone.
    if (old_id != 0) {
        sym_repoint_instances(name, -1, master);
        if (dims == 3) sym3_master_remove(old_id);
        else sym_master_remove(old_id);
    }
    return master;
}

question<int16_t, int16_t> dim_status_dialog_wanted{};

// Picks the dialog by command number and returns 1 when it ran to a result, -99 otherwise. A flag
// of 1 drops the command, so id 1106 with flag 1 becomes 0, matches none of the ranges and opens
// the general setup dialog.
int32_t cmd_setup_dialog(int16_t id, int16_t flag, int16_t page) {
    const int16_t command = flag == 1 ? 0 : id;
    if (command == 1017 || command == 1164 || command == 1165) {
        const int32_t chosen = choose_text_style(cur_krv != nullptr ? cur_krv->window : app->frame_window, command);
        status_refresh_all();
        return chosen == 1 ? 1 : -99;
    }
    if (command >= 1065 && command <= 1074) {
        const int16_t ran = dim_status_dialog_wanted.ask(0, command);
        status_refresh_all();
        return ran == 1 ? 1 : -99;
    }
    int32_t result = 0;
    // The 2800 to 2999 commands go to the drawing's status hook if it has one; without a hook they
    // fall to the general dialog like the rest.
    if (command >= 2800 && command <= 2999 && cur_krd != nullptr && cur_krd->status_hook != nullptr) {
        result = cur_krd->status_hook(command);
    } else {
        // The page reaches the dialog through this global. It is cleared right after, so that a
        // later launch does not start from an old page.
        setup_dialog_focus = page;
        result = KroLaunchDialogBox(app->mode_3d ? 67 : 66);
        setup_dialog_focus = 0;
    }
    // A changed scale or angle shows at once in the box that follows the cursor.
    if (command == 1106) sym_place_preview();
    if (command == 2061) sym3_place_preview();
    status_refresh_all();
    return result == 0 || result == KRO_ERROR ? -99 : 1;
}

