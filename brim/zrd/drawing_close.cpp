// Closing a drawing's files with its window: the store and the lock, the automatic-save
// copy, and the ZRD copies that reference drawings converted from DWG or DXF files.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <set>
#include <string>

#include "store/object_header.h"
#include "core/view_slots.h"
#include "store/objid.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/drawing_windows.h"
#include "core/settings_ini.h"
#include "core/memory.h"
#include "store/osl.h"
#include "zrd/attribute_section.h"
#include "zrd/drawing_files.h"
#include "store/ref_records.h"
#include "store/reference.h"
#include "store/store.h"
#include "win32.h"

namespace {

// The converted copies made in this run, by their full path in capitals. A drawing file
// names its references; it cannot name a file for deletion.
std::set<std::string>& converted_copies() {
    static std::set<std::string> copies;
    return copies;
}

// The automatic-save copies this run wrote or opened. A copy left by an earlier run that
// ended without closing its drawing holds work nobody has seen yet: it is not deleted
// when a drawing of that name closes.
std::set<std::string>& autosave_copies() {
    static std::set<std::string> copies;
    return copies;
}

std::string path_key(const char* path) {
    char full[kPathSize];
    if (GetFullPathName(path, sizeof full, full, nullptr) == 0) str_copy_n(full, path, sizeof full);
    std::string key = full;
    for (char& c : key) {
        if (c == '\\') c = '/';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

int count_views(const krdlist* e) {
    int n = 0;
    for (const dwg_view_entry* v = e->views; v != nullptr; v = v->next) ++n;
    return n;
}

}  // namespace

void autosave_copy_made(const char* path) { autosave_copies().insert(path_key(path)); }

void ref_converted_copy_made(const char* zrd_path) { converted_copies().insert(path_key(zrd_path)); }

bool ref_converted_copy_known(const char* zrd_path) { return converted_copies().count(path_key(zrd_path)) != 0; }

void ref_converted_copy_forget(const char* zrd_path) { converted_copies().erase(path_key(zrd_path)); }

notice<const krd*> drawing_files_closing{};

void drawing_close_files(int16_t force) {
    if (cur_krd == nullptr) return;
    const bool only_window = cur_entry != nullptr && count_views(cur_entry) <= 1;
    if (only_window || force) {
        osl_notify_callbacks(OSL_EVENT_DISCARD);
        view_slots_clear(cur_settings);
        if (attribute_section_single()) attribute_section_delete_files();
        page_table_free();
        char copy[kPathSize];
        if (cur_krd->file_name[0] != '\0' && autosave_copy_path(cur_krd->file_name, copy) == 0 &&
            autosave_copies().erase(path_key(copy)) != 0 && autosave_copy_is_own(copy))
            DeleteFile(copy);
        drawing_files_closing.send(cur_krd);
    }
    kr_closewindow(cur_krv, force);
}
