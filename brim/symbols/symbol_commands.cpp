// The Make Symbol and Make Group commands and the symbol save dialog they use.
#include <cstdio>
#include <cstring>
#include <string>

#include "api/api_edit.h"
#include "api/api_symbols.h"
#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "frame/message_boxes.h"
#include "frame/settings_record.h"
#include "frame/status_bar.h"
#include "input/point_input.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/undo.h"
#include "symbols/least_symbol_commands.h"
#include "symbols/least_symbol_services.h"
#include "symbols/symbol_files.h"
#include "win32.h"

namespace {

// Whether a selected instance is the named symbol or nests it at some depth.
bool nests(object_id master, const char* name, int depth) {
    if (depth > kSymMaxNesting) return false;
    object_header* m = nullptr;
    if (obj_get(master, &m) != 0) return false;
    master_view v;
    if (master_of(m, &v) && strcasecmp(v.name, name) == 0) return true;
    const int32_t* ids = nullptr;
    const int n = obj_member_list(m, &ids);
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

int sym_selection_nests_name(const char* name) {
    osl* list = cur_krd ? cur_krd->selection : nullptr;
    if (list == nullptr) return 0;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) {
        object_header* r = nullptr;
        if (obj_get(id, &r) != 0 || (r->type != KIND_SYMBOL && r->type != KIND_GROUP)) continue;
        if (nests(instance_master(r), name, 0)) {
            error_box(get_string(3158));
            return 1;
        }
    }
    return 0;
}

int16_t sym_save_dialog(char* folder, char* name) {
    const int active = cur_settings->symbol_folder >= 0 && cur_settings->symbol_folder < 16 ? cur_settings->symbol_folder : 0;
    char path[kPathSize] = "*.sym";
    static const char filter[] = "Symbol Files (*.sym)\0*.sym\0";
    for (;;) {
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrInitialDir = app->symbol_folders[active];
        ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
        ofn.lpstrDefExt = "sym";
        if (!GetSaveFileName(&ofn)) return -98;
        // The chosen file's folder and its name, which must be a plain 8.3 name.
        const char* slash = std::strrchr(path, '\\');
        if (const char* s = std::strrchr(path, '/'); s && (!slash || s > slash)) slash = s;
        const char* base = slash ? slash + 1 : path;
        char plain[kSymNameMax + 1];
        if (!sym_plain_name(base, "SYM", plain)) {
            error_box(get_string(1243));
            continue;
        }
        if (sym_selection_nests_name(plain)) continue;
        const size_t folder_len = slash ? static_cast<size_t>(slash - path) : 0;
        std::snprintf(folder, kPathSize, "%.*s", static_cast<int>(folder_len), path);
        std::snprintf(name, kSymNameMax + 1, "%s", plain);
        return 0;
    }
}

int32_t sym_make_cmd(int16_t kind) {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return -99;
    osl* list = cur_krd->selection;
    if (list->count > group_max_members()) {
        error_box(get_string(3036));
        return -99;
    }
    const bool group = kind == 1;
    int32_t x = 0, y = 0;
    int16_t response = 0;
    const std::string prompt = get_string(group ? 3152 : 3037);
    if (gr_getpoint(prompt.c_str(), &x, &y, &response) != 0 || response != kResponsePick) return 0;
    const KRO_DDD_POINT base{x, y, 0};
    char folder[kPathSize] = {}, name[kSymNameMax + 1] = {};
    if (!group && sym_save_dialog(folder, name) != 0) return 0;
    status_msg(get_string(3114));

    int32_t master = 0;
    if (group) {
        undo_begin_group();
        master = KroMakeGroup(list, KRO_2D_GROUP, &base);
        if (master == KRO_ERROR) {
            undo_end_group();
            return -99;
        }
    } else {
        object_header* old = nullptr;
        const object_id old_id = sym_find_master(PAGE_SYMBOLS, 0, name, &old) == 0 ? old->segid : 0;
        if (old_id != 0) sym_repoint_instances(name, 0, 0);  // off the screen while it is remade
        undo_begin_group();
        if (KroMakeSym(list, KRO_2D_SYMBOL, &base, folder, name) != KRO_OK) {
            undo_end_group();
            if (old_id != 0) sym_repoint_instances(name, -1, 0);
            return -99;
        }
        // The new master is loaded while the old one still stands (its name hidden), so
        // that a failed load leaves the placed instances with the master they had.
        char hidden = 0;
        if (old_id != 0 && obj_get(old_id, &old) == 0) {
            master_view v;
            if (master_of(old, &v) && v.name_area > 0) {
                char* first = reinterpret_cast<char*>(obj_data(old)) + kSymMasterHeadBytes;
                hidden = *first;
                *first = '\0';
            }
        }
        master = KroLoadSymFile(KRO_2D_SYMBOL, folder, name, static_cast<int16_t>(KRO_TRUE));
        if (old_id != 0 && obj_get(old_id, &old) == 0 && hidden != 0)
            reinterpret_cast<char*>(obj_data(old))[kSymMasterHeadBytes] = hidden;
        if (master == KRO_ERROR) {
            undo_end_group();
            if (old_id != 0) sym_repoint_instances(name, -1, 0);
            return -99;
        }
        if (old_id != 0) {
            sym_repoint_instances(name, -1, master);
            sym_master_remove(old_id);
        }
        std::snprintf(cur_settings->symbol_name_2d, sizeof cur_settings->symbol_name_2d, "%s", name);
    }
    const int32_t placed = KroPutInstance(master, &base, 1, 1, 1, 0, 0, 0, static_cast<int16_t>(KRO_TRUE));
    undo_end_group();
    if (placed == KRO_ERROR) {
        error_box(get_string(3042));
        return -99;
    }
    return 0;
}
