/*
 * Opens, loads, saves and closes macro source windows, and switches menus and focus between them
 * and the drawing windows. macro_editor_open counts the window, creates it, hangs a macro_wnd_data
 * record on it and fills its edit control; later calls find the record again from the window
 * handle through macro_window_data, and macro_window_destroyed frees it. The record holds the
 * source path and the modified flag that saving and closing rely on. macro_windows shares the
 * window count, the active window and the running one; the macro bar appears with the first window
 * and goes with the last.
 */
#include "macro/macro_windows.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/recording.h"
#include "core/window_ids.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "input/select_tools.h"
#include "core/drawing_records.h"
#include "store/vertex_layout.h"
#include "core/memory.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "core/drawing_windows.h"
#include "kr/files.h"
#include "lumerk.h"
#include "macro/breakpoints.h"
#include "macro/macro_bar.h"
#include "macro/macro_commands.h"
#include "macro/recording.h"
#include "quillan.h"
#include "zrd/drawing_files.h"

macro_windows_state macro_windows{HWND(), HWND(), 0, 0, 1};

namespace {

// The file's name in lower case; the folders keep their spelling, which counts on this
// file system.
void lower(char* s) {
    char* name = std::strrchr(s, '/');
    for (s = name ? name + 1 : s; *s; ++s) *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

// The macro window that is the current view, or none.
HWND current_macro_window() {
    return cur_krv != nullptr && cur_krv->macro_window ? cur_krv->window : HWND();
}

// The drawing record of the current view (the macro window) names its source; the
// window's title is the source's file name as it is spelt.
void name_window(HWND window, const char* path) {
    // cur_krd belongs to the current view, so for another window this would put the path on the
    // wrong drawing record; such a call does nothing.
    if (cur_krd == nullptr || cur_krv == nullptr || cur_krv->window != window) return;
    str_copy_n(cur_krd->file_name, path, kPathSize);
    kr_updwintext(cur_krd);
    const char* name = std::strrchr(path, '/');
    SetWindowText(window, name ? name + 1 : path);
}

}  // namespace

macro_wnd_data* macro_window_data(HWND window) {
    if (!IsWindow(window)) return nullptr;
    return reinterpret_cast<macro_wnd_data*>(GetWindowLongPtr(window, kLongMacroData));
}

HWND macro_window_editor(HWND window) {
    if (!IsWindow(window)) return HWND();
    return HWND(static_cast<uint32_t>(GetWindowLongPtr(window, kLongEditor)));
}

macro_wnd_data* macro_active_data() { return macro_window_data(macro_windows.active); }

void macro_activate_window(HWND window) {
    if (!IsWindow(window) || !app->mdi_client) return;
    SendMessage(app->mdi_client, WM_MDIACTIVATE, static_cast<WPARAM>(window.v), 0);
    if (app->context_switch_pending) kr_contextswitch();
}

// ---- The editor ---------------------------------------------------------------------------

HWND create_edit_window(HWND parent, int id, const RECT* area) {
    const RECT r = area ? *area : RECT{0, 0, 0, 0};
    HWND editor = CreateWindow("EDIT", "",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN |
                                   ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                               r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                               HMENU(static_cast<uint32_t>(id)), HINSTANCE(), nullptr);
    if (editor) {
        // Zero sets the control to its largest text limit, in place of the much smaller default.
        SendMessage(editor, EM_LIMITTEXT, 0, 0);
    }
    return editor;
}

bool open_editfile(const char* path, HWND editor) {
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, HANDLE());
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file, nullptr);
    std::string bytes(size, '\0');
    DWORD got = 0;
    // A short read counts as failure, and the editor then keeps its text; an empty file is not
    // read at all and loads as empty text.
    const bool ok = size == 0 || (ReadFile(file, bytes.data(), size, &got, nullptr) && got == size);
    CloseHandle(file);
    if (!ok) return false;
    // The control holds lines ending in CR LF, whatever the file used.
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // CRs are dropped and one is put before each LF, so "a\nb" and "a\r\nb" both become
        // "a\r\nb"; a CR without an LF is lost.
        if (bytes[i] == '\r') continue;
        if (bytes[i] == '\n') text += '\r';
        text += bytes[i];
    }
    SetWindowText(editor, text.c_str());
    SendMessage(editor, EM_SETMODIFY, 0, 0);
    return true;
}

bool save_editfile(const char* path, HWND editor) {
    const int length = GetWindowTextLength(editor);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(editor, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return kr::rewrite_file(path, text.data(), text.size()) != FALSE;
}

void editor_select_line(HWND editor, int32_t line) {
    if (!IsWindow(editor)) return;
    // `line` counts from zero. EM_LINEINDEX gives -1 past the last line, and EM_LINELENGTH wants a
    // character position, not a line number, hence the order.
    const LRESULT start = SendMessage(editor, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    if (start < 0) return;
    const LRESULT length = SendMessage(editor, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    // The caret at the line's start, the line selected.
    SendMessage(editor, EM_SETSEL, static_cast<WPARAM>(start + length), start);
    SendMessage(editor, EM_SCROLLCARET, 0, 0);
}

// ---- Windows --------------------------------------------------------------------------------

void macro_window_opened() {
    if (macro_windows.count++ != 0) return;
    macro_windows.bar_shown = 1;
    // Continue, the variable windows and Abort have nothing to act on until a run.
    const int16_t ids[] = {9931, 9934, 9935, 9936, 9937, -1};
    const int16_t flags[] = {0, 0, 0, 0, 0, 0};
    CTbrUpdateMacroBarEnabled(ids, flags);
    CTbrUpdateMacroBarVisible(1);
}

// Also called with a null window to undo macro_window_opened after a failed creation: no record is
// found, and just the shared state is put back. The output window is closed while the record still
// names it, and the window's slot is zeroed after the free so that macro_window_data cannot return
// the dead pointer.
void macro_window_destroyed(HWND window) {
    if (macro_wnd_data* data = macro_window_data(window)) {
        if (IsWindow(data->output_window)) mdi_destroy_window(data->output_window);
        std::free(data);
        SetWindowLongPtr(window, kLongMacroData, 0);
    }
    if (macro_windows.count > 0) --macro_windows.count;
    macro_windows.active = HWND();
    if (macro_windows.count == 0) {
        CTbrUpdateMacroBarVisible(0);
        macro_windows.bar_shown = 0;
    }
}

void macro_window_modified(HWND window) {
    if (macro_wnd_data* data = macro_window_data(window)) data->flags |= kMacroModified;
}

bool macro_window_text_modified(HWND window) {
    const macro_wnd_data* data = macro_window_data(window);
    return data != nullptr && (data->flags & kMacroModified) != 0;
}

// The pointer returned belongs to the window's record and is good until that is freed; without a
// record it is an empty string, not null.
const char* macro_window_source(const krv* view) {
    const macro_wnd_data* data = view ? macro_window_data(view->window) : nullptr;
    return data ? data->source_path : "";
}

int32_t macro_editor_open(const char* name, int16_t load) {
    if (name == nullptr || *name == '\0') return 0;
    // Remembers the drawing window the user came from. One already noted is kept, and a macro
    // window is not taken for a drawing.
    if (cur_krv != nullptr && !cur_krv->macro_window && !app->macro_drawing_window)
        app->macro_drawing_window = cur_krv->window;
    // A file already open is not loaded a second time: the user is told and its window brought
    // forward. The comparison ignores case. A new macro has `load` 0 and skips this check.
    if (load) {
        for (const view_node* node = view_list_head; node != nullptr; node = node->next) {
            const krv* view = node->view;
            const macro_wnd_data* data = view->macro_window ? macro_window_data(view->window) : nullptr;
            if (data == nullptr || strcasecmp(data->source_path, name) != 0) continue;
            error_box(get_string(2088));
            if (view != cur_krv) macro_activate_window(view->window);
            return 0;
        }
    }
    macro_window_opened();
    // The request stands only while the window is being created, so that a later
    // drawing_window_create does not see it.
    app->macro_window_request = 1;
    HWND window = drawing_window_create(0, -1, -1, -1, -1, 1, name);
    app->macro_window_request = 0;
    if (!window) {
        // Nothing was opened: the count and the bar stay as they were.
        macro_window_destroyed(HWND());
        return 0;
    }
    macro_bar_update(window);
    auto* data = static_cast<macro_wnd_data*>(std::calloc(1, sizeof(macro_wnd_data)));
    if (data == nullptr) {
        error_box(get_string(8845));
        return static_cast<int32_t>(window.v);
    }
    SetWindowLongPtr(window, kLongMacroData, reinterpret_cast<LONG_PTR>(data));
    str_copy_n(data->source_path, name, kPathSize);
    name_window(window, name);
    HWND editor = macro_window_editor(window);
    if (load && editor) open_editfile(data->source_path, editor);
    data->flags &= ~kMacroModified;
    return static_cast<int32_t>(window.v);
}

int32_t macro_new_command() {
    char name[kPathSize];
    if (macro_windows.new_counter == 1)
        std::snprintf(name, sizeof name, "%s", get_string(8888));
    else
        std::snprintf(name, sizeof name, "%s%d", get_string(8888), macro_windows.new_counter);
    // With a base name "Macro" the titles would run "Macro", "Macro2", "Macro3"; the counter goes
    // up even when the window cannot be opened.
    ++macro_windows.new_counter;
    macro_editor_open(name, 0);
    return 0;
}

int32_t macro_open_command() {
    if (macro_rec.recording_on) {
        KroPutErrorMsg(get_string(2117));
        return 0;
    }
    char path[kPathSize];
    if (!macro_choose_file(2098, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, false, path)) return 0;
    lower(path);
    macro_remember_path(path);
    const char* slash = std::strrchr(path, '\\');
    const char* slash2 = std::strrchr(path, '/');
    // Either separator may come last; the later one starts the file name. The dot is looked for
    // after it, so "/m.d/part" still gets ".zml".
    if (slash2 > slash) slash = slash2;
    if (std::strchr(slash ? slash : path, '.') == nullptr) std::strncat(path, ".zml", kPathSize - std::strlen(path) - 1);
    str_copy_n(macro_rec.last_macro_name, path, kPathSize);
    macro_editor_open(path, 1);
    return 0;
}

// Returns 0 and closes nothing when the current view is no macro window, the user cancels, or a
// wanted save fails; answering No closes without saving. The handle of the output window is
// cleared once destroyed, so macro_window_destroyed does not destroy it again.
int32_t macro_editor_close() {
    macro_wnd_data* data = macro_window_data(current_macro_window());
    if (data == nullptr) return 0;
    if (data->flags & kMacroModified) {
        char text[kPathSize + 300];
        std::snprintf(text, sizeof text, "%s %s?", get_string(8890), data->source_path);
        const int answer = yes_no_cancel_box(text, IDYES);
        if (answer == IDCANCEL) return 0;
        if (answer == IDYES && macro_editor_save() == 0) return 0;
    }
    if (macro_breakpoint_op(nullptr, 0)) macro_breakpoint_op(nullptr, 103);
    if (IsWindow(data->output_window)) {
        mdi_destroy_window(data->output_window);
        data->output_window = HWND();
    }
    drawing_close_files(1);
    return 1;
}

int32_t macro_editor_write(const char* path, HWND window) {
    HWND editor = macro_window_editor(window);
    if (!editor || !save_editfile(path, editor)) return 0;
    // The flags are cleared after the write has succeeded; a failed save leaves the text marked as
    // modified.
    if (macro_wnd_data* data = macro_window_data(window)) data->flags &= ~kMacroModified;
    SendMessage(editor, EM_SETMODIFY, 0, 0);
    return 1;
}

int32_t macro_editor_save() {
    HWND window = current_macro_window();
    macro_wnd_data* data = macro_window_data(window);
    if (data == nullptr) return 0;
    // A new macro has a made-up name and no file yet, so it goes to macro_editor_save_as.
    if (GetFileAttributes(data->source_path) == INVALID_FILE_ATTRIBUTES) return macro_editor_save_as();
    return macro_editor_write(data->source_path, window);
}

int32_t macro_editor_save_as() {
    HWND window = current_macro_window();
    macro_wnd_data* data = macro_window_data(window);
    if (data == nullptr) return 0;
    char path[kPathSize];
    if (!macro_choose_file(2096, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, true, path)) return 0;
    lower(path);
    const char* name = std::strrchr(path, '/');
    if (std::strchr(name ? name : path, '.') == nullptr) std::strncat(path, ".zml", kPathSize - std::strlen(path) - 1);
    macro_remember_path(path);
    // The record and the title take the new path after the write; if it fails, the window stays
    // tied to its old source.
    if (!macro_editor_write(path, window)) return 0;
    str_copy_n(macro_rec.last_macro_name, path, kPathSize);
    str_copy_n(data->source_path, path, kPathSize);
    name_window(window, path);
    return 1;
}

void macro_menu_switch(int mode) {
    // While a macro runs, the menus are not swapped: command 184 is enabled for mode 1 and
    // disabled otherwise, and the flags at the end stay as they were.
    if (macro_windows.running) {
        const int16_t ids[] = {184, -1};
        const int16_t flags[] = {static_cast<int16_t>(mode == 1), 0};
        CTbrUpdateMenuBarEnabled(ids, flags);
        return;
    }
    CTbrSwitchMacroMenu(mode);
    const int16_t ids[] = {172, 1800, 1806, 1812, 1813, 1830, 1831, 1832, 184, -1};
    int16_t flags[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    // Index 7 is command 1832, which needs text on the clipboard.
    if (mode == 0 && !IsClipboardFormatAvailable(CF_TEXT)) flags[7] = 0;
    CTbrUpdateMenuBarEnabled(ids, flags);
    if (mode == 0) {
        seltool_enable(0);
    } else {
        seltool_enable(-1);
        sel_menu_refresh();
    }
    app->drawing_menus_greyed = mode == 0 ? 1 : 0;
    app->macro_menus_on = mode == 0 ? 1 : 0;
}

// Returns 1 only when it has activated a window; 0 also covers the case where the focus is already
// on one.
int32_t activate_work_window() {
    char name[64];
    HWND focus = GetFocus();
    if (focus && GetClassName(focus, name, sizeof name) == 0) {
        error_box(get_string(8846));
        return 0;
    }
    if (focus && (strcasecmp(name, "KornChild") == 0 || strcasecmp(name, "KRMacChild") == 0)) return 0;
    // GetWindow walks the children from the top of the Z order, so the work window nearest the
    // front is activated.
    for (HWND child = GetWindow(app->mdi_client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetClassName(child, name, sizeof name) == 0) continue;
        if (strcasecmp(name, "KornChild") == 0 || strcasecmp(name, "KRMacChild") == 0) {
            macro_activate_window(child);
            return 1;
        }
    }
    return 0;
}
