// The window side of the drawing records: opening a window for a drawing, closing
// windows, and the window titles.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <string>

#include "api/api_edit.h"
#include "core/window_ids.h"
#include "kr_frame.h"
#include "shell/cmdline.h"
#include "shell/dde.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "render/render_records.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "shell/drawing_context.h"
#include "display/view_state.h"
#include "shell/dispatch.h"
#include "shell/menus.h"
#include "core/settings_ini.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "input/rubber_band.h"
#include "core/message_boxes.h"
#include "core/memory.h"
#include "kro_constants.h"
#include "lumerk.h"

namespace {

// Opens and closes drawing windows and composes their titles on top of the drawing and view lists.
// Opening either renames an untouched untitled drawing or creates a window with a new drawing;
// closing destroys windows, drops their views and removes the drawing with its last one, then
// settles which drawing is current. Both rely on cur_entry, cur_krd, cur_settings and cur_krv
// agreeing with each other. A static object at the end registers these functions for callers
// outside the shell. The constant is the command under which the last drawing may close without a
// replacement.
constexpr int16_t kExitCommand = 1203;

int count_drawings() {
    int n = 0;
    for (const krdlist* e = dwg_list_head; e != nullptr; e = e->next) ++n;
    return n;
}

int count_views(const krdlist* e) {
    int n = 0;
    for (const dwg_view_entry* v = e->views; v != nullptr; v = v->next) ++n;
    return n;
}

// Gives a null pointer for a view that is not in the list, which shell_closewindow and
// view_release both allow for.
krdlist* entry_of_view(const krv* view) {
    for (const view_node* n = view_list_head; n != nullptr; n = n->next)
        if (n->view == view) return n->entry;
    return nullptr;
}

// 2 for ".DWG", 3 for ".DXF", 1 otherwise (native).
int extension_type(const char* path) {
    const size_t len = std::strlen(path);
    if (len < 4) return 1;
    if (strcasecmp(path + len - 4, ".DWG") == 0) return 2;
    if (strcasecmp(path + len - 4, ".DXF") == 0) return 3;
    return 1;
}

bool begins_with_untitled(const char* name) {
    char untitled[64];
    str_copy_n(untitled, get_string(8425), sizeof untitled);
    // Only the beginning is compared, so "Untitled2" counts as untitled as well.
    return std::strncmp(name, untitled, std::strlen(untitled)) == 0;
}

// A drawing's name for its records: the path, without its extension for DWG and DXF.
void set_drawing_name(krd* d, const char* path) {
    const int type = extension_type(path);
    str_copy_n(d->file_name, path, kPathSize);
    // A type other than 1 means that extension_type matched the last four characters, so exactly
    // those are cut.
    if (type != 1) d->file_name[std::strlen(d->file_name) - 4] = '\0';
    d->file_type = static_cast<int16_t>(type);
}

}  // namespace

// Returns 1 when the path has a window, new or reused, and 0 when no window could be created; the
// former drawing is then current again.
int shell_open_window(const char* path) {
    const int type = extension_type(path);
    // An untouched "Untitled" drawing in its single window is reused.
    if (count_drawings() == 1 && !app->ole_opening) {
        krdlist* e = dwg_list_head;
        if (begins_with_untitled(e->drawing->file_name) && count_views(e) == 1 && !e->drawing->modified) {
            set_drawing_name(e->drawing, path);
            // shell_updwintext reports an error for a drawing that is not the current one, so the
            // title is renewed only for the current entry.
            if (e == cur_entry) kr_updwintext(e->drawing);
            menu_send_title();
            return 1;
        }
    }
    krdlist* const prev_entry = cur_entry;
    char name[kPathSize];
    str_copy_n(name, path, sizeof name);
    const HWND window = kr_create_window(app->max_dwg_win_size ? WS_MAXIMIZE : 0, -1, -1, -1, -1, 1, name);
    if (!window) {
        cur_entry = prev_entry;
        if (prev_entry != nullptr) {
            cur_krd = prev_entry->drawing;
            cur_settings = prev_entry->settings;
        }
        return 0;
    }
    // name_new_drawing sets a name but no file type. DWG and DXF drawings are therefore named once
    // more here, which records type 2 or 3 for the title and for later lookups.
    if (type != 1 && cur_krd != nullptr) set_drawing_name(cur_krd, path);
    SetFocus(window);
    menu_send_title();
    view_erase();
    return 1;
}

// Closes one window, or with all set each window of the drawing; a null view stands for the
// current drawing. The result is 1 only when a fresh drawing took the place of the last one, so 0
// is also the answer to an ordinary close.
int shell_closewindow(krv* view, int all) {
    krdlist* target = view ? entry_of_view(view) : cur_entry;
    if (target == nullptr) return 0;
    const bool whole = all || count_views(target) == 1;
    bool replaced = false;
    // Outside the exit command the program is not left without a drawing. The replacement is
    // created before anything is closed, so if that fails the old drawing is still whole.
    if (count_drawings() == 1 && whole && app->current_command != kExitCommand) {
        app->pending_drawing_path[0] = '\0';
        if (!kr_create_window(WS_MAXIMIZE, -1, -1, -1, -1, 1, "")) {
            error_box(get_string(8820));
            return 0;
        }
        redraw_views(0);
        replaced = true;
    }
    // Close the windows: all of the drawing's, or the one given.
    while (target->views != nullptr) {
        // With all set the head of the chain is taken each time round, since kr_delkrv unlinks it
        // and the loop ends on an empty chain. Otherwise one round closes the given view.
        krv* v = all ? target->views->view : view;
        if (v == nullptr) break;
        if (v == cur_krv) cursor_draw(target->drawing->last_cursor_x, target->drawing->last_cursor_y);
        // The window goes first because kr_delkrv frees v, and with it the handle.
        mdi_destroy_window(v->window);
        // When the whole drawing goes, renumbering is skipped, as it would only retitle windows
        // about to be closed.
        kr_delkrv(v, whole ? 1 : 0);
        if (!all) break;
    }
    if (target->views == nullptr) dwg_remove(target);
    if (replaced && dwg_list_head != nullptr) {
        // The old drawing was the only one, so the head is now the replacement, and all four
        // globals are pointed at it together.
        cur_entry = dwg_list_head;
        cur_krd = cur_entry->drawing;
        cur_settings = cur_entry->settings;
        cur_krv = cur_entry->views ? cur_entry->views->view : nullptr;
        // No context switch follows: the status bar would go on naming the closed
        // drawing's layer, pen and separation.
        status_refresh_all();
    } else if (app->context_switch_pending) {
        // The flag is still set only if the view to switch to was not closed above, because
        // forget_view drops a switch to a view that is gone.
        kr_contextswitch();
    } else if (dwg_list_head != nullptr) {
        activate_work_window();
    }
    return replaced ? 1 : 0;
}

// With the drawing folder "/work/dwg", the path "/work/dwg/plan.dwg" is shown as "plan", or
// "plan.dwg" with the extension. A path elsewhere on the same drive keeps its folder, and one on
// another drive keeps drive and folder.
void path_display_name(const char* path, char* target, int with_extension) {
    // The drawing folder (INI Path File) is left out of the names of its own drawings.
    char drive[kPathSize], folder[kPathSize], name[kPathSize], extension[kPathSize];
    split_path(path, drive, folder, name, extension);
    char home[kPathSize], home_drive[kPathSize], home_folder[kPathSize];
    // One byte less than the buffer is offered, which leaves room for the slash that may be added.
    str_copy_n(home, app->drawing_folder, sizeof home - 1);
    const size_t len = std::strlen(home);
    // Without a closing slash split_path would take the last folder for a file name, and the
    // comparison below would miss it.
    if (len > 0 && home[len - 1] != '/' && home[len - 1] != '\\') std::strcat(home, "/");
    split_path(home, home_drive, home_folder, nullptr, nullptr);
    // Compares without regard to case or the kind of slash. The final test makes lengths count, so
    // "/work" and "/workshop" differ.
    const auto same = [](const char* a, const char* b) {
        for (; *a && *b; ++a, ++b) {
            const char x = *a == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*a)));
            const char y = *b == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*b)));
            if (x != y) return false;
        }
        return *a == *b;
    };
    std::string shown;
    if (!same(drive, home_drive)) shown = std::string(drive) + folder;
    else if (!same(folder, home_folder)) shown = folder;
    shown += name;
    if (with_extension) shown += extension;
    str_copy_n(target, shown.c_str(), kPathSize);
}

// A DWG drawing stored as "Plan" gives "plan.dwg" in a single window and "plan.dwg:2" in its
// second.
void view_title_format(const krd* drawing, const krv* view, char* title, int size) {
    char name[kPathSize];
    // An "Untitled" drawing shows its name as it stands; others through the display form.
    if (begins_with_untitled(drawing->file_name))
        str_copy_n(name, drawing->file_name, sizeof name);
    else {
        // Window titles show drawing names in lower case.
        path_display_name(drawing->file_name, name, 0);
        for (char* p = name; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    const size_t len = std::strlen(name);
    const bool named_dwg = len >= 4 && strcasecmp(name + len - 4, ".dwg") == 0;
    const bool named_dxf = len >= 4 && strcasecmp(name + len - 4, ".dxf") == 0;
    // set_drawing_name cut the extension, so it is put back from the file type, unless the name
    // already ends in it.
    if ((drawing->file_type == 2 && !named_dwg) || (drawing->file_type == 3 && !named_dxf))
        std::strncat(name, drawing->file_type == 2 ? ".dwg" : ".dxf", sizeof name - len - 1);
    if (view->view_number != 0)
        std::snprintf(title, size, "%s:%d", name, view->view_number);
    else
        std::snprintf(title, size, "%s", name);
    if (!begins_with_untitled(title))
        for (char* p = title; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

void view_set_title(krd* drawing, krv* view) {
    // The additional 16 bytes hold the colon and the view number behind a name of full length.
    char title[kPathSize + 16];
    view_title_format(drawing, view, title, sizeof title);
    SetWindowText(view->window, title);
}

// Accepts only the current drawing, because the windows it retitles are those of cur_entry.
// Without a current view or window it does nothing.
void shell_updwintext(krd* drawing) {
    if (drawing != cur_krd) {
        error_box(get_string(8831));
        return;
    }
    if (cur_krv == nullptr || !cur_krv->window || cur_entry == nullptr) return;
    for (dwg_view_entry* v = cur_entry->views; v != nullptr; v = v->next) view_set_title(drawing, v->view);
}

// Copies the whole record and then puts back what belongs to the target's own window: handles,
// size and number. Without that, two views would share one device context and bitmap.
void view_copy_settings(const krv* source, krv* view) {
    const HBITMAP offscreen = view->offscreen;
    const HDC dc = view->dc, dc2 = view->dc2;
    const HWND window = view->window;
    const int16_t width = view->width, height = view->height, number = view->view_number;
    *view = *source;
    view->offscreen = offscreen;
    view->dc = dc;
    view->dc2 = dc2;
    view->window = window;
    view->width = width;
    view->height = height;
    view->view_number = number;
    view->repaint = 1;
}

void view_release(krv* view) {
    krdlist* e = entry_of_view(view);
    // The last window of a drawing loses its number before its device contexts are released.
    if (e != nullptr && count_views(e) == 1) view->view_number = 0;
    view_dc_release(view, e ? e->drawing : nullptr);
}

namespace {

// The windows of every drawing but the current one, while a macro is debugged: a macro
// editor's text becomes read-only (or writable again), other windows are minimised and
// disabled (or enabled and restored).
void other_windows_set(bool disable) {
    for (const view_node* n = view_list_head; n != nullptr; n = n->next) {
        // A listed view may have lost its window already, so the handle is tested before use.
        if (n->entry == cur_entry || !IsWindow(n->view->window)) continue;
        const HWND window = n->view->window;
        const HWND editor(static_cast<uint32_t>(GetWindowLongPtr(window, kLongEditor)));
        if (n->view->macro_window && IsWindow(editor)) {
            SendMessage(editor, EM_SETREADONLY, disable ? TRUE : FALSE, 0);
        } else if (disable) {
            ShowWindow(window, SW_MINIMIZE);
            EnableWindow(window, FALSE);
        } else {
            // Enabling comes before restoring, the reverse of the order used when disabling.
            EnableWindow(window, TRUE);
            ShowWindow(window, SW_RESTORE);
        }
    }
}

}  // namespace

void other_windows_disable() { other_windows_set(true); }

void other_windows_enable() { other_windows_set(false); }

namespace {
// The windows answer the window notices of the areas below the shell.
struct notices_registration {
    // Runs during static initialisation, before main, so the notices are set by the time windows
    // are opened. The functions are passed by position and must keep the order window_notices
    // expects.
    notices_registration() {
        window_notices_set(window_notices{shell_open_window, shell_open_new_view, shell_closewindow,
                                          shell_dwg_remove, shell_updwintext, shell_contextswitch,
                                          kr_create_window, shell_mdi_destroy_window, shell_new_window,
                                          shell_open_command_line_files});
    }
} registration;
}  // namespace
