// The default drawing list.
#include "shell/defdwg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "clipboard/clip_paste_special.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/settings_ini.h"
#include "core/wait_cursor.h"
#include "shell/dde.h"
#include "shell/drawing_context.h"
#include "display/view_state.h"
#include "shell/dispatch.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "input/rubber_band.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "kr/ini.h"
#include "kro_constants.h"
#include "quillan.h"
#include "lumerk.h"
#include "files/file_commands.h"
#include "store/layer_file.h"
#include "files/file_load_save.h"
#include "settings/font_slots.h"
#include "clipboard/clip_commands.h"
#include "win32.h"

namespace {

// The list is one block of fixed slots, kPathSize bytes each. Nothing is checked here, so callers
// must have the list allocated and keep the index within its kDefDwgMax slots.
char* entry(int index) { return app->defdwg_list + index * kPathSize; }

// A limit of 0 switches the list off even when the block exists.
bool list_on() { return app->defdwg_list != nullptr && app->max_def_dwg > 0; }

// ".zrd", ".dxf" or ".dwg" in any case at the end of a name of at least five characters.
bool qualifies(const char* path) {
    const size_t len = std::strlen(path);
    // Keeps path + len - 4 inside the string and turns away a bare extension: ".dxf" has four
    // characters and fails, "a.dxf" has five and passes.
    if (len < 5) return false;
    const char* ext = path + len - 4;
    return strcasecmp(ext, ".zrd") == 0 || strcasecmp(ext, ".dxf") == 0 || strcasecmp(ext, ".dwg") == 0;
}

int find(const char* path) {
    for (int i = 0; i < app->defdwg_count; ++i)
        if (std::strcmp(entry(i), path) == 0) return i;
    return -1;
}

// Index 1 gives "&2 " and the display name; the ampersand makes the digit the item's mnemonic.
void entry_text(int index, char* text, size_t size) {
    char name[kPathSize];
    path_display_name(entry(index), name, 1);
    std::snprintf(text, size, "&%d %s", index + 1, name);
}

// A name new to the list (index -1) pushes every entry down, the last falling off when
// the list is full; an entry already listed moves up over the ones before it.
void to_top(const char* path, int index) {
    // The copy comes first because path may point into the list itself, where the memmove below
    // would overwrite it.
    char name[kPathSize];
    str_copy_n(name, path, sizeof name);
    const int limit = app->max_def_dwg;
    if (index < 0) {
        // Entries that survive the shift: with limit 5 and count 3 all three move to slots 1-3,
        // with count 5 only four move and the fifth is overwritten. Without this cap a full list
        // of nine would be written past its block.
        const int keep = app->defdwg_count < limit ? app->defdwg_count : limit - 1;
        std::memmove(entry(1), entry(0), static_cast<size_t>(keep) * kPathSize);
        str_copy_n(entry(0), name, kPathSize);
        if (app->defdwg_count < limit) {
            // The count goes up before the menu call, which derives the new item's id from it:
            // from 3 to 4 entries, id 1823 is added.
            app->defdwg_count++;
            defdwg_menu(1);
        } else {
            defdwg_menu(2);
        }
        return;
    }
    // For index 2, slots 0 and 1 move to 1 and 2 and cover the old copy, so the count stays and no
    // duplicate is left. Index 0 moves nothing.
    std::memmove(entry(1), entry(0), static_cast<size_t>(index) * kPathSize);
    str_copy_n(entry(0), name, kPathSize);
    defdwg_menu(2);
}

}  // namespace

void defdwg_alloc() {
    // The limit is clamped before the early return, so a later call also brings a changed limit
    // into 0-9. The block has room for nine whatever the limit, so raising it needs no new
    // allocation.
    if (app->max_def_dwg > kDefDwgMax) app->max_def_dwg = kDefDwgMax;
    if (app->max_def_dwg < 0) app->max_def_dwg = 0;
    if (app->defdwg_list != nullptr) return;
    app->defdwg_list = static_cast<char*>(mem_alloc(kDefDwgMax * kPathSize));
    app->defdwg_count = 0;
    if (app->defdwg_list == nullptr) error_box(get_string(8802));
}

void defdwg_add(char* path, int16_t from_ini) {
    // Names are kept as spelled: on a case-sensitive file system "Plan.ZRD" and
    // "plan.zrd" are different files, and the entry must open the one that was used.
    if (path == nullptr) return;
    if (!list_on() || !qualifies(path)) return;
    const int index = find(path);
    if (from_ini) {
        // Appending keeps the order of the INI keys, and a duplicate or a name past the limit is
        // dropped. The menu is left alone here; read_list builds it once all names are in.
        if (index < 0 && app->defdwg_count < app->max_def_dwg) str_copy_n(entry(app->defdwg_count++), path, kPathSize);
        return;
    }
    // A native drawing would also go to the desktop's list of recent documents, which
    // the system does not keep here.
    to_top(path, index);
}

void defdwg_remove(int16_t index) {
    if (!list_on() || index < 0 || index >= app->defdwg_count) return;
    // Closes the gap: removing index 1 of five entries moves three down, removing the last moves
    // none.
    std::memmove(entry(index), entry(index + 1), static_cast<size_t>(app->defdwg_count - index - 1) * kPathSize);
    app->defdwg_count--;
    entry(app->defdwg_count)[0] = '\0';
    // The count is already lowered, so mode 0 deletes the item of the former last entry: from 5 to
    // 4 entries, id 1824.
    defdwg_menu(0);
}

int32_t defdwg_menu(int16_t mode) {
    if (!app->defdwg_menu_on) {
        error_box(get_string(8805));
        return 0;
    }
    int32_t result = 0;
    const int count = app->defdwg_count;
    if (mode == 0) {
        result = CTbrDeleteMenuEntry(kDefDwgMenu, static_cast<int16_t>(kDefDwgFirstId + count));
    } else if (mode == 1) {
        char text[32];
        // Only a placeholder, since the loop below sets the text of every item, the new one
        // included.
        std::snprintf(text, sizeof text, "Entry &%d ", count);
        result = CTbrAddNewMenuEntry(kDefDwgMenu, -1, static_cast<int16_t>(kDefDwgFirstId + count - 1), text);
    }
    for (int i = 0; i < count; ++i) {
        char text[kPathSize + 8];
        entry_text(i, text, sizeof text);
        result = CTbrModifyMenuEntry(kDefDwgMenu, static_cast<int16_t>(kDefDwgFirstId + i), text);
    }
    return result;
}

void defdwg_menu_build() {
    if (!list_on()) return;
    // Adds an item for each entry, so it must run while the menu has none of them; defdwg_menu is
    // the one that updates existing items.
    for (int i = 0; i < app->defdwg_count; ++i) {
        char text[kPathSize + 8];
        entry_text(i, text, sizeof text);
        CTbrAddNewMenuEntry(kDefDwgMenu, -1, static_cast<int16_t>(kDefDwgFirstId + i), text);
    }
}

void defdwg_menu_remove() {
    for (int i = 0; i < app->defdwg_count; ++i) CTbrDeleteMenuEntry(kDefDwgMenu, static_cast<int16_t>(kDefDwgFirstId + i));
}

void defdwg_menu_entries_clear() {
    if (app->defdwg_list == nullptr || app->max_def_dwg >= app->defdwg_count) return;
    const int limit = app->max_def_dwg < 0 ? 0 : app->max_def_dwg;
    // Works from the end down: with seven entries and a new limit of 4, ids 1826, 1825 and 1824
    // go.
    for (int i = app->defdwg_count - 1; i >= limit; --i) {
        if (app->defdwg_menu_on) CTbrDeleteMenuEntry(kDefDwgMenu, static_cast<int16_t>(kDefDwgFirstId + i));
        entry(i)[0] = '\0';
    }
    app->defdwg_count = static_cast<int16_t>(limit);
    if (app->defdwg_menu_on) defdwg_menu(2);
}

int32_t defdwg_load(int16_t id) {
    const int index = id - kDefDwgFirstId;
    if (app->defdwg_list == nullptr || index < 0 || index >= app->defdwg_count) {
        error_box(get_string(8806));
        return -99;
    }
    char path[kPathSize];
    // A copy is needed because loading can reorder the list, after which the slot may hold another
    // name.
    str_copy_n(path, entry(index), sizeof path);
    if (!file_exists(path)) {
        char missing[kMessageBufferSize], question[kMessageBufferSize];
        str_copy_n(missing, get_string(8808), sizeof missing);
        str_copy_n(question, get_string(8809), sizeof question);
        char text[kPathSize + 2 * kMessageBufferSize];
        std::snprintf(text, sizeof text, "%s %s\n      %s", missing, path, question);
        if (yes_no_cancel_box(text, IDYES) == IDYES) defdwg_remove(static_cast<int16_t>(index));
        return -99;
    }
    char text[kPathSize + kMessageBufferSize];
    std::snprintf(text, sizeof text, "%s %s", get_string(3198), path);
    status_msg(text);
    cursor_wait_begin();
    int32_t result = -99;
    const size_t len = std::strlen(path);
    // A name shorter than four characters gets an empty extension and ends in the error branch,
    // with result still -99.
    const char* ext = len >= 4 ? path + len - 4 : "";
    if (strcasecmp(ext, ".zrd") == 0) {
        // The loader puts a native drawing on the list itself.
        result = file_load_by_type(0, KRO_FILE_ZRD, path, nullptr);
    } else if (strcasecmp(ext, ".dxf") == 0 || strcasecmp(ext, ".dwg") == 0) {
        const int16_t type = strcasecmp(ext, ".dxf") == 0 ? KRO_FILE_DXF : KRO_FILE_DWG;
        result = file_load_by_type(0, type, path, nullptr);
        // A drawing that failed to load does not move to the top.
        if (result == 0) defdwg_add(path, 0);
    } else {
        std::snprintf(text, sizeof text, "%s %s", get_string(8810), path);
        error_box(text);
    }
    cursor_wait_end();
    return result == 0 ? 0 : -99;
}

void defdwg_save() {
    if (app->ini_path[0] != '\0') {
        char ini[kPathSize];
        str_copy_n(ini, app->ini_path, sizeof ini);
        kr::profile_batch_begin();
        char value[16];
        std::snprintf(value, sizeof value, "%d", app->max_def_dwg);
        WritePrivateProfileString("System", "MaxDefDwg", value, ini);
        // All nine keys are deleted before the list is written, so a list shortened to three
        // leaves no old defdwg4 to be read back. A failed write ends the loop but still reaches
        // profile_batch_end.
        for (int n = 1; n <= kDefDwgMax; ++n) {
            char key[16];
            std::snprintf(key, sizeof key, "defdwg%d", n);
            if (!WritePrivateProfileString("Def Dwg", key, nullptr, ini)) break;
        }
        for (int i = 0; app->defdwg_list && i < app->defdwg_count; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "defdwg%d", i + 1);
            if (!WritePrivateProfileString("Def Dwg", key, entry(i), ini)) break;
        }
        kr::profile_batch_end();
    }
    // The list is freed even when there is no INI path and nothing was written.
    mem_release(app->defdwg_list);
    app->defdwg_count = 0;
}

const char* defdwg_entry(int index) {
    // The pointer returned otherwise leads into the list itself, so it is good only until the list
    // next changes or is freed.
    if (app->defdwg_list == nullptr || index < 0 || index >= app->defdwg_count) return "";
    return entry(index);
}

namespace {
// The drawings used last, from the section "Def Dwg" (keys defdwg1 ... up to MaxDefDwg),
// read at start-up; the File menu lists them when the INI file says so.
void read_list(const char* ini) {
    // Comes before the null check so that the list exists without an INI file too. It also clamps
    // max_def_dwg, which bounds the loop below.
    defdwg_alloc();
    if (ini == nullptr) return;
    int read = 0;
    for (int n = 1; n <= app->max_def_dwg; ++n) {
        char key[24];
        std::snprintf(key, sizeof key, "defdwg%d", n);
        char name[kPathSize] = "";
        GetPrivateProfileString("Def Dwg", key, "", name, sizeof name, ini);
        // The first missing key ends the list, so later keys after a gap are not read.
        if (name[0] == '\0') break;
        defdwg_add(name, 1);
        ++read;
    }
    if (read > 0 && app->defdwg_menu_on) defdwg_menu_build();
}
// read_list is not called by name anywhere; it is reached through this object.
const notice_fill<const char*> startup_read_fill{settings_startup_read, read_list};
}  // namespace
