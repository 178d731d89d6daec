// Services through which a macro or an add-on library drives the program as a whole:
// new, load, save and close drawings, extents, pack, fit and redraw, the reference
// table, drawing versions, the error log, window handles, the temporary 2D/3D mode
// switch, palette colours, symbol nesting and the two bounded copies into host buffers.
#include "files/file_services.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "files/reference_attach.h"
#include "core/api_address.h"
#include "core/drawing_windows.h"
#include "core/recording.h"
#include "core/window_ids.h"
#include "display/redraw.h"
#include "kro_records.h"
#include "views/view_commands.h"
#include "display/view_extents.h"
#include "display/view_map.h"
#include "display/view_state.h"
#include "display/gdi_layer.h"
#include "core/app_record.h"
#include "input/rubber_band.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "kr/handles.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/symbol_masters.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "store/layer_file.h"
#include "files/file_load_save.h"
#include "settings/font_slots.h"
#include "store/reference.h"
#include "store/ref_records.h"
#include "store/store.h"
#include "strings_lib.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_expand.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_interface.h"
#include "store/temp_names.h"
#include "zrd/zrd.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
constexpr int16_t kRefreshCommand = 3004;
constexpr int16_t kFileCloseCommand = 1807;

// The base name of a path without folder and extension.
void base_name(const char* path, char* out, size_t size) {
    const char* b = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') b = p + 1;
    size_t n = 0;
    for (; b[n] && b[n] != '.' && n + 1 < size; ++n) out[n] = b[n];
    out[n] = '\0';
}

// The open drawing whose file has this name (extension and case ignored) and one view of
// it; an empty name is the current drawing.
krd* drawing_named(const char* name, krv** view) {
    *view = nullptr;
    if (name == nullptr || name[0] == '\0') {
        *view = cur_krv;
        return cur_krd;
    }
    char wanted[kPathSize];
    base_name(name, wanted, sizeof wanted);
    for (krd* d = dwg_next(nullptr); d != nullptr; d = dwg_next(d)) {
        char have[kPathSize];
        base_name(d->file_name, have, sizeof have);
        if (have[0] != '\0' && strcasecmp(have, wanted) == 0) {
            *view = dwg_view_next(d, nullptr);
            return d;
        }
    }
    return nullptr;
}

void activate(krv* view) {
    if (view != nullptr && view->window && view != cur_krv)
        SendMessage(app->mdi_client, WM_MDIACTIVATE, static_cast<WPARAM>(view->window.v), 0);
}

void post_refresh() {
    if (app->frame_window) PostMessage(app->frame_window, WM_COMMAND, kRefreshCommand, 0);
}

void record_comment(int id) {
    if (macro_rec.verbose) macro_write_comment(get_string(id));
}

// The host buffer a handle names and its size: a live global memory block only.
uint8_t* host_buffer(int32_t handle, size_t* size) {
    const auto h = static_cast<uint32_t>(handle);
    if (kr::handle_kind(h) != HandleKind::Global) return nullptr;
    HGLOBAL block{};
    block.v = h;
    *size = GlobalSize(block);
    return *size > 0 ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
}

void host_buffer_done(int32_t handle) {
    HGLOBAL block{};
    block.v = static_cast<uint32_t>(handle);
    GlobalUnlock(block);
}

bool load_type_accepted(int16_t type) { return (type >= 0 && type <= 10) || (type >= 12 && type <= 34) || type == 47; }

// Whether the caller's options record holds the record its file type reads: a macro's
// variable of another kind is refused rather than read or written past.
bool options_fit(const void* options, int16_t type, bool save) {
    if (options == nullptr) return true;
    size_t size = 0;
    if (type == KRO_FILE_ZRD) size = save ? sizeof(KRO_FILE_ZRD_SAVE_CONFIG) : sizeof(KRO_FILE_ZRD_LOAD_CONFIG);
    else if (type == KRO_FILE_DWG) size = save ? sizeof(KRO_FILE_DWG_SAVE_CONFIG) : sizeof(KRO_FILE_DWG_LOAD_CONFIG);
    else if (type == KRO_FILE_INI && !save) size = sizeof(KRO_FILE_INI_LOAD_CONFIG);
    return size == 0 || api_array_fits(options, 1, size);
}

}  // namespace

extern "C" {

int16_t KroNewDrawing() {
    cursor_redraw();
    return dwg_new_window() == 0 ? kOk : kError;
}

void KroInitFileStats() {
    if (cur_settings != nullptr) drawing_header_reset();
}

int16_t KroLoadFile(const char* name, int16_t type, void* options) {
    if (name == nullptr || !load_type_accepted(type) || !options_fit(options, type, false)) return kError;
    cursor_redraw();
    const int32_t loaded = file_load_by_type(0, type, name, options);
    post_refresh();
    return loaded == 0 ? kOk : kError;
}

int16_t KroSaveFile(const char* name, int16_t type, void* options) {
    if (name == nullptr || !options_fit(options, type, true)) return kError;
    if (file_exists(name)) {
        krv* view = nullptr;
        if (drawing_named(name, &view) != nullptr) activate(view);
    }
    // The dialog's answer says only whether a save was tried; the writer's says whether it
    // wrote.
    int32_t written = -99;
    file_save_by_type(0, type, name, options, &written);
    return written == 0 ? kOk : kError;
}

int16_t KroCloseDrawing(const char* name) {
    krv* view = nullptr;
    krd* d = drawing_named(name, &view);
    if (d == nullptr || view == nullptr) return kError;
    cursor_redraw();
    activate(view);
    if (cur_krd != d) return kError;
    // Changes are never dropped unasked: the close asks as the Close command does, and a
    // Cancel (or a save that fails) keeps the drawing open.
    file_close_cmd(kFileCloseCommand, "");
    post_refresh();
    for (krd* open = dwg_next(nullptr); open != nullptr; open = dwg_next(open))
        if (open == d) return kError;
    return kOk;
}

int16_t KroVerifyOverwrite(const char* path) {
    if (path == nullptr) return kError;
    if (!file_exists(path)) return kOk;
    return yes_no_box(get_string(6501), 1) ? kOk : kError;
}

int16_t KroCheckDwgVersion(const char* path, int16_t lowest, int16_t highest) {
    if (path == nullptr || highest < lowest) return kError;
    if (!file_exists(path)) return kError;
    return static_cast<int16_t>(zrd_check_version(path, kZrdVersionBase, lowest, highest) == 0 ? KRO_TRUE : KRO_FALSE);
}

void KroRefFileInit() {
    if (cur_krd != nullptr) ref_table_init(-1);
}

void KroRefFileLoad() {
    if (cur_krd != nullptr) ref_list_load();
}

void KroReboxDrawing() {
    if (cur_krd == nullptr) return;
    obj_recalc_all_extents();
    if (macro_rec.recording) {
        record_comment(12338);
        macro_write_line(get_macro_string(1036));
    }
}

void KroPackDrawing(int16_t flag) {
    if (cur_krd == nullptr) return;
    status_msg(get_string(3021));
    HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    obj_pack(OBJ_DELETED | OBJ_PURGE, flag == KRO_FALSE ? 0 : 1);
    SetCursor(before);
    status_msg(get_string(3022));
    if (macro_rec.recording) {
        record_comment(12340);
        record_comment(12341);
        char line[96];
        std::snprintf(line, sizeof line, get_macro_string(481), flag == KRO_FALSE ? "KRO_FALSE" : "KRO_TRUE");
        macro_write_line(line);
    }
}

void KroMakeDrawingFit() {
    if (cur_krv == nullptr) return;
    if (app->mode_3d) drawing_fit_view();
    else view_fit_extents();
}

void KroWriteCADERR(const char* text) {
    auto* log = static_cast<FILE*>(app->error_log);
    if (log == nullptr || text == nullptr) return;
    SYSTEMTIME t{};
    GetLocalTime(&t);
    const size_t n = std::strlen(text);
    // Every entry stands on a line of its own, whether or not the text ends one.
    const bool ends_line = n > 0 && text[n - 1] == '\n';
    std::fprintf(log, "%d:%d:%d - %s%s", t.wHour, t.wMinute, t.wSecond, text, ends_line ? "" : "\n");
    std::fflush(log);
}

namespace {
const notice_fill<const char*> error_log_fill{error_log_line, KroWriteCADERR};
}  // namespace

namespace {

// A symbol's master edited in a window of its own: the drawing it came from, the
// window's drawing, and which master (by the id the caller named it by, and its own id
// and name).
struct symbol_edit {
    krd* source = nullptr;
    krd* window = nullptr;
    int32_t named = 0;
    object_id master = 0;
    int dims = 2;
    char name[kSymNameMax + 1] = {};
};
std::vector<symbol_edit> g_symbol_edits;

bool drawing_open(const krd* d) {
    for (krd* open = dwg_next(nullptr); open != nullptr; open = dwg_next(open))
        if (open == d) return true;
    return false;
}

// Makes an open drawing current through one of its windows, at once: a macro goes on
// working in it before the program reads its messages again.
bool make_current(krd* d) {
    if (!drawing_open(d)) return false;
    activate(dwg_view_next(d, nullptr));
    if (app->context_switch_pending) kr_contextswitch();
    return cur_krd == d;
}

// Edits whose window or drawing of origin was closed meanwhile are over.
void forget_closed_edits() {
    std::erase_if(g_symbol_edits,
                  [](const symbol_edit& e) { return !drawing_open(e.window) || !drawing_open(e.source); });
}

// Fills the new window of an edit with the master's members, placed as in the master:
// the master goes over through a library file in the user's temporary folder and is
// loaded, placed at the origin and expanded there. False when any step failed.
bool fill_edit_window(const symbol_edit& e, const char* folder) {
    const int16_t kind = e.dims == 3 ? KRO_3D_SYMBOL : KRO_2D_SYMBOL;
    const int32_t loaded = KroLoadSymFile(kind, folder, e.name, static_cast<int16_t>(KRO_FALSE));
    if (loaded == KRO_ERROR) return false;
    const KRO_DDD_POINT origin{0, 0, 0};
    const int32_t placed = KroPutInstance(loaded, &origin, 1, 1, 1, 0, 0, 0, static_cast<int16_t>(KRO_FALSE));
    return placed != KRO_ERROR && KroEditExpand(placed, 0) == kOk;
}

}  // namespace

int16_t KroEditSymbol(int32_t id) {
    forget_closed_edits();
    if (cur_krd == nullptr) return kError;
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return kError;
    object_id master = 0;
    if (h->type == KIND_SYMBOL || h->type == KIND_SYMBOL_3D) {
        master = instance_master(h);
    } else if (h->type == KIND_MASTER && (h->page_kind == PAGE_SYMBOLS || h->page_kind == PAGE_SYMBOLS_3D)) {
        master = id;
    }
    object_header* m = nullptr;
    master_view v;
    if (master <= 0 || obj_get(master, &m) != 0 || !master_of(m, &v) || v.name == nullptr || v.name[0] == '\0')
        return kError;
    // A master already being edited: its window comes to the front.
    for (const symbol_edit& o : g_symbol_edits)
        if (o.source == cur_krd && o.master == master) return make_current(o.window) ? kOk : kError;
    symbol_edit e;
    e.source = cur_krd;
    e.named = id;
    e.master = master;
    e.dims = m->page_kind == PAGE_SYMBOLS_3D ? 3 : 2;
    std::snprintf(e.name, sizeof e.name, "%s", v.name);
    char folder[kPathSize];
    temp_folder_path(TEMP_FOLDER_TEMPORARY, folder);
    std::vector<object_id> nested;
    if (folder[0] == '\0' || sym_export_file(master, folder, e.name, &nested) != 0) return kError;
    const std::string copy = std::string(folder) + "\\" + e.name;

    int16_t paused = 0;
    macro_record_pause(&paused);
    cursor_redraw();
    int16_t result = kError;
    if (KroNewDrawing() == kOk && cur_krd != e.source) {
        e.window = cur_krd;
        if (fill_edit_window(e, folder)) {
            // What the window holds is kept by closing the edit, never as a drawing.
            cur_krd->modified = 0;
            g_symbol_edits.push_back(e);
            result = kOk;
        } else {
            cur_krd->modified = 0;
            file_close_cmd(kFileCloseCommand, "");
            make_current(e.source);
        }
    }
    file_close_remove(-1, copy.c_str());
    macro_record_resume(paused);
    post_refresh();
    return result;
}

int16_t KroCloseEditedSymbol(int32_t id, const char* folder, const char* name) {
    forget_closed_edits();
    auto at = std::find_if(g_symbol_edits.begin(), g_symbol_edits.end(),
                           [id](const symbol_edit& e) { return e.named == id || e.master == id; });
    if (at == g_symbol_edits.end()) return kError;
    const symbol_edit e = *at;
    char file[kSymNameMax + 1];
    if (!sym_plain_name(name != nullptr && name[0] != '\0' ? name : e.name, e.dims == 3 ? "S3D" : "SYM", file))
        return kError;
    // Without a folder the symbol goes to the active symbol folder of the drawing of
    // origin when the user may write there, never into the program's own.
    char where[kPathSize];
    if (folder != nullptr && folder[0] != '\0') {
        str_copy_n(where, folder, kPathSize);
    } else {
        if (!make_current(e.source)) return kError;
        user_files_folder(sym_active_folder(), where);
    }
    if (!make_current(e.window)) return kError;
    std::vector<object_id> objects;
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) objects.push_back(r->segid);
    walk_filter_all(0);
    app->walk_restart = 1;
    if (objects.empty()) return kError;  // a symbol of nothing cannot be made
    const int32_t base[3] = {0, 0, 0};
    const int16_t written = e.dims == 3 ? sym3_make_file(objects, base, where, file)
                                        : sym_make_file(objects, 0, 0, where, file);
    if (written != 0) return kError;

    int16_t paused = 0;
    macro_record_pause(&paused);
    cursor_redraw();
    // The window's objects now stand in the library file: it closes without asking.
    cur_krd->modified = 0;
    file_close_cmd(kFileCloseCommand, "");
    g_symbol_edits.erase(std::remove_if(g_symbol_edits.begin(), g_symbol_edits.end(),
                                        [&e](const symbol_edit& o) { return o.window == e.window; }),
                         g_symbol_edits.end());
    int32_t master = KRO_ERROR;
    if (!drawing_open(e.window) && make_current(e.source)) master = sym_load_replacing(e.dims, where, file);
    macro_record_resume(paused);
    post_refresh();
    return master == KRO_ERROR ? kError : kOk;
}

int16_t KroSymbolNesting(int32_t id, int16_t* depth) {
    if (depth == nullptr || cur_krd == nullptr) return kError;
    object_header* r = nullptr;
    if (obj_get(id, &r) != 0 || (r->type != KIND_SYMBOL && r->type != KIND_GROUP)) return kError;
    *depth = static_cast<int16_t>(sym_nesting_depth(r));
    return kOk;
}

int16_t KroGetRGBColor(int16_t colour, uint8_t* red, uint8_t* green, uint8_t* blue) {
    if (cur_krd == nullptr || cur_settings == nullptr || red == nullptr || green == nullptr || blue == nullptr)
        return kError;
    const int16_t highlight = app->highlight_color;
    int index = colour;
    switch (colour) {
        case -1: index = 0; break;
        case -2: index = highlight; break;
        case -3: index = cur_settings->current_color; break;
        case -4: index = highlight <= 1 ? 2 : highlight - 1; break;
        default: break;
    }
    if (index < 0 || index > 255) return kError;
    *red = cur_krd->palette[index][0];
    *green = cur_krd->palette[index][1];
    *blue = cur_krd->palette[index][2];
    return kOk;
}

HWND kr_viewhandle() { return cur_krv != nullptr ? cur_krv->window : HWND{}; }

krd* kr_dwgptr() { return cur_krd; }

int32_t tempswitch_proc(HWND window) {
    krv* view = window_view(window);
    if (view == nullptr) return 0;
    kr_temp_contextswitch(view);
    return 1;
}

int32_t tempmode_switch(int16_t phase) {
    if (phase != 0 && phase != 1) return 0;
    static int16_t kept_all_views = 0;
    app->mode_3d = app->mode_3d ? 0 : 1;
    if (cur_krd != nullptr) cur_krd->mode_3d = app->mode_3d;
    if (phase == 1 && cur_krd != nullptr) {
        kept_all_views = cur_krd->draw_all_views;
        cur_krd->draw_all_views = 0;
    }
    if (cur_krv != nullptr) {
        view_set_scale_centre(cur_krv->scale, cur_krv->centre_x, cur_krv->centre_y);
        view_exchange_other_window();
        view_erase();
    }
    if (phase == 0) {
        if (cur_krv != nullptr) redraw_views(0);
        if (cur_krd != nullptr) cur_krd->draw_all_views = kept_all_views;
    }
    return 1;
}

void KroCopyStringtoPointer(const char* text, int16_t n, int32_t destination) {
    if (text == nullptr || n < 1) return;
    size_t size = 0;
    uint8_t* target = host_buffer(destination, &size);
    if (target == nullptr) return;
    const size_t limit = std::min(static_cast<size_t>(n), size);
    str_copy_n(reinterpret_cast<char*>(target), text, static_cast<int>(limit));
    host_buffer_done(destination);
}

int32_t nKroMemMove(const void* source, int32_t n, int32_t destination) {
    if (source == nullptr || n < 0) return kError;
    size_t size = 0;
    uint8_t* target = host_buffer(destination, &size);
    if (target == nullptr) return kError;
    const bool fits = static_cast<size_t>(n) <= size;
    if (fits) std::memmove(target, source, static_cast<size_t>(n));
    host_buffer_done(destination);
    return fits ? kOk : kError;
}

}  // extern "C"
