// Closing drawings and views, Save All and Update All, and the Exit confirmation: each
// asks before a modified drawing goes, and a Cancel, a failed save or an aux type's veto
// changes nothing but the 2D/3D mode.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "api/api_edit.h"
#include "core/kept_libraries.h"
#include "core/recording.h"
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
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/drawing_windows.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "exchange/binder.h"
#include "symbols/preview.h"
#include "ole/ole_server_document.h"
#include "store/aux_records.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "strings_lib.h"

namespace {

// Runs the questions and steps that come before drawings go away, for one drawing or view, for
// saving all, and for Exit. The usual order is the aux types' veto, the attribute question,
// leaving 3D mode, the save question and then the closing itself. save_question and
// file_save_current work on the current drawing, so the loops switch context to a drawing before
// asking about it. Macro editor windows and OLE server documents take branches of their own. Exit
// closes its drawings one by one, so those closed before a Cancel stay closed.
constexpr int16_t kModeSwitchCommand = 3000;  // the command id while a close leaves 3D mode

int count_views(const krdlist* e) {
    int n = 0;
    for (const dwg_view_entry* v = e ? e->views : nullptr; v != nullptr; v = v->next) ++n;
    return n;
}

// 2D mode before a drawing closes, with recording paused around the switch.
void leave_3d(int16_t command) {
    app->current_command = command;
    int16_t recording;
    // The pause hands back the earlier recording state, which the resume restores; the mode switch
    // belongs to the close and not to the user's own steps, so it stays out of the macro.
    macro_record_pause(&recording);
    switch_2d_3d_mode(IDM_2D);
    macro_record_resume(recording);
}

void back_to_3d() {
    int16_t recording;
    macro_record_pause(&recording);
    switch_2d_3d_mode(IDM_3D);
    macro_record_resume(recording);
}

// "Save changes to <file>?" for a macro editor window's text: IDYES, IDNO or IDCANCEL.
int macro_save_question(const krv* view) {
    char text[kMessageBufferSize + kPathSize + 4];
    std::snprintf(text, sizeof text, "%s %s?", get_string(8890), macro_window_source(view));
    return yes_no_cancel_box(text, IDYES);
}

void record_close() {
    char path[kPathSize + 8], quoted[2 * kPathSize + 16], line[3 * kPathSize];
    str_copy_n(path, cur_krd->file_name, kPathSize);
    char upper[kPathSize + 8];
    // The loop runs to include the terminating null. Only this copy is in capitals, so the
    // extension is found in any case while the recorded path keeps its spelling: "plan.zrd" stays
    // and "plan" becomes "plan.ZRD".
    for (size_t i = 0; i <= std::strlen(path); ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[i])));
    if (std::strstr(upper, ".ZRD") == nullptr) std::strcat(path, ".ZRD");
    if (macro_quote_text(path, quoted, sizeof quoted) >= 0 &&
        kr::format_macro_line(line, sizeof line, get_macro_string(864), {quoted}) > 0)
        macro_write_line(line);
}

// Compares pointers without following the one passed in, so it can be asked about a view that may
// already have been freed.
bool view_listed(const krv* view) {
    for (const view_node* n = view_list_head; n != nullptr; n = n->next)
        if (n->view == view) return true;
    return false;
}

bool drawing_listed(const krd* drawing) {
    for (const krdlist* e = dwg_list_head; e != nullptr; e = e->next)
        if (e->drawing == drawing) return true;
    return false;
}

// The exit callbacks of libraries still kept are called; the list and the kept
// libraries are freed.
void run_exit_callbacks() {
    auto* node = static_cast<exit_callback_node*>(app->exit_callbacks);
    while (node != nullptr) {
        exit_callback_node* next = node->next;
        // A callback lies in its library's code, so it may be called only while that library is
        // still kept; for the others the node is just freed.
        if (node->callback != nullptr && kept_dll_find(node->path)) node->callback();
        mem_free(node);
        node = next;
    }
    app->exit_callbacks = nullptr;
    // Comes last because the callbacks above still run code in these libraries.
    kept_dlls_free();
}

}  // namespace

int save_question() {
    char drive[kPathSize], folder[kPathSize], name[kPathSize], extension[kPathSize];
    split_path(cur_krd->file_name, drive, folder, name, extension);
    char text[2 * kMessageBufferSize + 2 * kPathSize + 16];
    // An imported drawing is saved in the program's own format, so the question names both files:
    // for house read from DXF it shows house.DXF and then house.ZRD.
    if (cur_krd->file_type == 2 || cur_krd->file_type == 3) {
        const char* type = cur_krd->file_type == 2 ? "DWG" : "DXF";
        char as[kMessageBufferSize];
        str_copy_n(as, get_string(8891), sizeof as);
        std::snprintf(text, sizeof text, "%s %s.%s %s %s.ZRD?", get_string(8890), name, type, as, name);
    } else if (extension[0] != '\0') {
        std::snprintf(text, sizeof text, "%s %s%s?", get_string(8890), name, extension);
    } else {
        std::snprintf(text, sizeof text, "%s %s?", get_string(8890), name);
    }
    return yes_no_cancel_box(text, IDYES);
}

int32_t file_close_cmd(int16_t id, const char*) {
    krd* d = cur_krd;
    if (d == nullptr || cur_krv == nullptr) return 1;
    const bool whole = id == IDM_FILE_CLOSE;
    if (d->server_state == 2) {
        if (d->ole_document != nullptr)
            olesrv_close_doc_and_drawing(id);
        else
            drawing_close_files(1);
        return 1;
    }
    if (d->server_state == 1 && d->ole_document != nullptr && olesrv_close_doc(id) == 2) return 1;

    app->ole_links_asked = 0;
    if (aux_broadcast(AUX_EVENT_CLOSE_QUERY) == KRO_ABORT) return 1;

    // Closing one view closes the drawing when it is the last one; with two views open the drawing
    // stays, and a modified one needs no question.
    const bool closes_drawing = whole || count_views(cur_entry) <= 1;
    if (!closes_drawing || !d->modified) {
        if (closes_drawing && app->mode_3d) leave_3d(kModeSwitchCommand);
    } else {
        // Declining here is the one way to a result of 0; a veto, a Cancel and a completed close
        // all return 1.
        if (d->attributes_changed && !yes_no_box(get_string(7112), 0)) return 0;
        const bool was_3d = app->mode_3d != 0;
        if (was_3d) leave_3d(0);
        const int answer = save_question();
        // The save is tried only after a yes, and a failed one counts like a Cancel. A no falls
        // through and closes without saving.
        if (answer == IDCANCEL || (answer == IDYES && !file_save_current())) {
            if (was_3d) back_to_3d();
            return 1;
        }
    }
    // The line takes its file name from the current drawing, so it is written before the close,
    // and only once nothing can cancel it any more.
    record_close();
    drawing_close_files(whole ? 1 : 0);
    return 1;
}

int32_t file_update_all_cmd(int16_t ask_aux) {
    krv* const kept = cur_krv;
    int32_t result = 1;
    bool update_cancelled = false;
    // The drawings stay open meanwhile: the list does not change under the loop.
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next) {
        if (e->views == nullptr) continue;
        krv* first = e->views->view;
        if (first->macro_window) {
            // The editor's text is asked for its own modified state, and the drawing's flag is not
            // consulted for such a window.
            if (!macro_window_text_modified(first->window)) continue;
            const int answer = macro_save_question(first);
            if (answer == IDCANCEL) {
                result = 0;
                break;
            }
            // The window is made current before its save, and a failed switch ends the loop like a
            // failed save.
            if (answer == IDYES && (!kr_temp_contextswitch(first) || macro_editor_save() == 0)) {
                result = 0;
                break;
            }
            continue;
        }
        if (!e->drawing->modified) continue;
        if (!kr_temp_contextswitch(first)) {
            result = 0;
            break;
        }
        app->ole_links_asked = 0;
        if (ask_aux && aux_broadcast(AUX_EVENT_CLOSE_QUERY) == KRO_ABORT) {
            result = 0;
            break;
        }
        if (cur_krd->server_state == 2) {
            if (olesrv_ask_update() == 2) {
                result = 0;
                update_cancelled = true;
            }
            continue;
        }
        const int answer = save_question();
        if (answer == IDCANCEL || (answer == IDYES && !file_save_current())) {
            result = 0;
            break;
        }
        // After a cancelled Update the loop ends with the next other drawing.
        if (update_cancelled) break;
    }
    // Every way out of the loop is a break, so the view that was current at the start is restored
    // after a Cancel too.
    if (kept != nullptr) kr_temp_contextswitch(kept);
    return result;
}

int32_t exit_confirm() {
    if (tarnet_exit() != 0) return 0;
    // Each pass closes one drawing or editor window, starting with the current one, until the list
    // is empty or a question is cancelled.
    for (;;) {
        // Drawings whose windows are gone already need no question.
        while (dwg_list_head != nullptr && dwg_list_head->views == nullptr) dwg_remove(dwg_list_head);
        if (dwg_list_head == nullptr) break;
        if (cur_krd == nullptr || cur_krv == nullptr || cur_entry == nullptr) {
            app->context_switch_pending = 0;
            if (!kr_temp_contextswitch(dwg_list_head->views->view)) return 0;
        }
        krd* d = cur_krd;
        // When Windows itself is ending, the veto, the attribute question and the save questions
        // are skipped, and modified drawings close as unmodified ones do.
        const bool ending = app->windows_ending != 0;
        app->ole_links_asked = 0;
        if (!ending && aux_broadcast(AUX_EVENT_CLOSE_QUERY) == KRO_ABORT) return 0;
        if (d->ole_document != nullptr) {
            if (d->server_state == 2) {
                const bool last = dwg_list_head->next == nullptr;
                const int32_t closed = olesrv_close_doc_and_drawing(IDM_EXIT);
                if (closed == 2) return 0;
                // With the last document gone, or at a result of -98, the loop is left for the
                // exit callbacks instead of looking for another drawing.
                if (closed == -98 || last) break;
                continue;
            }
            if (d->server_state == 1 && olesrv_close_doc(IDM_EXIT) == 2) return 0;
        }
        if (d->attributes_changed && !ending && !yes_no_box(get_string(7112), 0)) return 0;
        if (cur_krv->macro_window) {
            if (!ending && macro_window_text_modified(cur_krv->window)) {
                const int answer = macro_save_question(cur_krv);
                if (answer == IDCANCEL || (answer == IDYES && macro_editor_save() == 0)) return 0;
            }
            app->current_command = IDM_EXIT;
            // Kept in a local because destroying the window may change the current view. The view
            // is closed here only if it is still listed afterwards.
            krv* const editor = cur_krv;
            mdi_destroy_window(editor->window);
            if (view_listed(editor)) kr_closewindow(editor, 1);
            continue;
        }
        if (!d->modified || ending) {
            if (app->mode_3d || d->mode_3d) leave_3d(kModeSwitchCommand);
        } else {
            const bool was_3d = app->mode_3d != 0;
            if (was_3d) leave_3d(0);
            const int answer = save_question();
            if (answer == IDCANCEL || (answer == IDYES && !file_save_current())) {
                if (was_3d) back_to_3d();
                return 0;
            }
        }
        // Taken before the close, which changes the list.
        const bool last = dwg_list_head != nullptr && dwg_list_head->next == nullptr;
        app->current_command = IDM_EXIT;
        drawing_close_files(1);
        if (last) break;
        // Without this check a drawing that stays in the list would come round again in the next
        // pass, and the loop might not end.
        if (drawing_listed(d)) return 0;  // it could not be closed: Exit cannot go on
    }
    run_exit_callbacks();
    return 1;
}
