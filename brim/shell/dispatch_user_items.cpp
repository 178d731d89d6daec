// The user menu items of the INI file: a macro, or an entry point of a library. A
// library whose entry point does not answer 1 stays loaded (once) in the kept list.
//
// Library names go through LoadLibrary, which loads a bare name only from the program
// folder and a path only as given: an INI file cannot make the program load a library
// found on a search path or beside a drawing.
#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "api/api_edit.h"
#include "core/recording.h"
#include "macro/macro_host.h"
#include "macro/macro_run.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "shell/addon_menus.h"
#include "shell/dispatch.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "quillan.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "win32.h"

namespace {

void set_enabled(int16_t id, int16_t on) {
    const int16_t ids[2] = {id, -1};
    const int16_t flags[2] = {on, 0};
    CTbrUpdateMenuBarEnabled(ids, flags);
}

void run_macro(const char* name) {
    // A run that failed has shown its own report: "cannot open" is for a file not run.
    if (KroRunMacro(name) != KRO_ERROR || macro_run_reported()) return;
    char text[kMessageBufferSize + 341];
    std::snprintf(text, sizeof text, "%s%.340s", get_string(2115), name);
    error_box(text);
}

void run_library(const char* name, const char* library) {
    auto* callbacks_before = static_cast<exit_callback_node*>(app->exit_callbacks);
    HMODULE handle = LoadLibrary(library);
    if (!handle) {
        const DWORD code = GetLastError();
        char unable[kMessageBufferSize];
        str_copy_n(unable, get_string(1001), sizeof unable);
        char text[3 * kPathSize];
        std::snprintf(text, sizeof text, "%s %s \n%s %d", unable, library, get_string(2033), static_cast<int>(code));
        KroPutErrorMsg(text);
        return;
    }
    // An exit callback the library registered while loading learns the library's path.
    auto* callbacks = static_cast<exit_callback_node*>(app->exit_callbacks);
    if (callbacks != nullptr && callbacks != callbacks_before) str_copy_n(callbacks->path, library, kPathSize);
    const FARPROC entry = GetProcAddress(handle, name);
    if (entry == nullptr) {
        char text[2 * kPathSize];
        std::snprintf(text, sizeof text, "%s %s ", get_string(1001), name);
        KroPutErrorMsg(text);
        FreeLibrary(handle);
        return;
    }
    const int result = reinterpret_cast<int (*)()>(entry)();
    if (cur_krd != nullptr) cur_krd->status_hook = nullptr;
    // A library kept from an earlier call has a reference too many now; one that answers
    // 1 asks to go.
    if (kept_dll_find_handle(handle) || result == 1) FreeLibrary(handle);
    else if (!kept_dll_add(handle, library)) FreeLibrary(handle);
}

}  // namespace

void user_menu_item_run(int16_t id) {
    const char* name = nullptr;
    const char* library = nullptr;
    if (id >= 2801 && id <= 2899) {
        const addon_menu_item* item = addon_menu_find(id);
        if (item == nullptr) return;
        name = item->name;
        library = item->library;
    } else if (id >= 2900 && id <= 2999) {
        const rc_menu_item* item = rc_menu_find(id);
        if (item == nullptr) return;
        name = item->name;
        library = item->library;
    } else {
        return;
    }
    // The record may go while the item runs (a macro switching INI files): work on copies.
    char entry[kPathSize], file[kPathSize];
    str_copy_n(entry, name, sizeof entry);
    str_copy_n(file, library, sizeof file);
    set_enabled(id, 0);
    macro_rec.recording = 0;
    if (file[0] == '\0') run_macro(entry);
    else run_library(entry, file);
    set_enabled(id, 1);
    macro_rec.recording = macro_rec.saved;
}
