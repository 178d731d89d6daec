// The drawing and macro windows ("KornChild", "KRMacChild"): their records, painting,
// activation and closing, and the mouse and keyboard input that becomes the input event
// block of the application record. A window with an editor control (long 18) is a macro
// window and passes its input on.
#include <cstring>

#include "api/api_edit.h"
#include "attributes/propfilter_dialog.h"
#include "attributes/propfilter_file.h"
#include "clipboard/clip_paste_special.h"
#include "core/command_class.h"
#include "core/window_ids.h"
#include "display/view_scroll.h"
#include "input/idle_select.h"
#include "input/point3d.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "macro/macro_host.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "display/palette.h"
#include "render/render_commands.h"
#include "display/view3d_lock.h"
#include "display/drawers.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "views/view_commands.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "render/render_records.h"
#include "display/gdi_layer.h"
#include "display/workplane.h"
#include "display/line_styles.h"
#include "display/view_map.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "input/input_loop.h"
#include "shell/drawing_context.h"
#include "shell/main_loop.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "shell/windows.h"
#include "input/coord_entry.h"
#include "input/rubber_band.h"
#include "input/select_tools.h"
#include "input/snap.h"
#include "files/file_commands.h"
#include "store/layer_file.h"
#include "files/file_load_save.h"
#include "settings/font_slots.h"
#include "clipboard/clip_commands.h"
#include "win32.h"

namespace {

constexpr int16_t kCloseView = 1808;      // IDM_FILE_CLOSE_VIEW
constexpr int16_t kMacroClose = 1844;     // IDM_MACRO_CLOSE
constexpr int16_t kMacroCompile = 677;    // IDM_MACRO_COMPILE: the cursor stays visible while it runs

// The view whose close was asked for while it was not current (command 1817).
krv* g_close_requested = nullptr;

// The window's extra slots hold handles as plain numbers, so the value is narrowed to 32 bits and
// wrapped again. An empty slot gives a handle that tests false, which the callers rely on.
HWND long_window(HWND window, int index) {
    return HWND(static_cast<uint32_t>(GetWindowLongPtr(window, index)));
}

// The editor slot is filled during WM_CREATE and cleared in forget_window, so a macro window
// counts as a drawing window before the one and after the other.
bool is_macro_window(HWND window) { return long_window(window, kLongEditor) ? true : false; }

// While this holds, mouse_move leaves the drawn cursor alone when an event is waiting, and
// set_cursor does not hide the system pointer.
bool cursor_stays_visible() { return app->nested_running && app->nested_command_id == kMacroCompile; }

int macro_windows_open() {
    int n = 0;
    for (const view_node* node = view_list_head; node != nullptr; node = node->next)
        if (node->view->macro_window) ++n;
    return n;
}

// The view under the mouse becomes current for the picks there; going back to the view
// that was current before restores it.
void visit_view(krv* view) {
    if (view == cur_krv) return;
    // Back on the view that was current at first: switch to it and forget it, which ends the
    // visit.
    if (view == app->saved_view) {
        kr_temp_contextswitch(view);
        app->saved_view = nullptr;
        return;
    }
    krv* const before = cur_krv;
    // Only the first hop is remembered. With A current, moving to B saves A; moving on to C keeps
    // A saved, so leaving C returns to A and not to B. A failed switch saves nothing.
    if (kr_temp_contextswitch(view) && app->saved_view == nullptr) app->saved_view = before;
}

// Ends a visit begun by visit_view; without one it does nothing.
void restore_saved_view() {
    if (app->saved_view == nullptr) return;
    kr_temp_contextswitch(app->saved_view);
    app->saved_view = nullptr;
}

// A pick at a client position: both modifier flags clear when both keys were held.
void pick(int16_t button, WPARAM keys, LPARAM at) {
    app->event_kind = kEventPick;
    app->event_button = button;
    // A cancel by this button is the mouse's: an Esc key that ended an earlier command
    // must not turn the right button's pick into a keyboard Esc.
    app->escape_pressed = 0;
    // The cast to 16 bits signed keeps positions left of or above the client area negative: a low
    // word of 0xFFFB becomes -5, not 65531.
    app->event_x = static_cast<int16_t>(LOWORD(at));
    app->event_y = static_cast<int16_t>(HIWORD(at));
    const bool shift = (keys & MK_SHIFT) != 0, control = (keys & MK_CONTROL) != 0;
    app->pick_shift = shift && !control ? 1 : 0;
    app->pick_control = control && !shift ? 1 : 0;
    cursor_redraw();
}

// While a dynamic 3D command runs, the pointer in another drawing window is ignored.
bool switch_locked_out(const krv* view) { return view3d_switch_locked() && view != nullptr && view != cur_krv; }

// Brings the button bits up to date first, then turns the move into an event if no other one is
// waiting. Help mode and a missing focus end it early, but the bits are already right by then.
void mouse_move(HWND window, krv* view, WPARAM keys, LPARAM at) {
    // The keys sent with the move tell which buttons are really down, so a release that went to
    // another window is caught up here. Bit 2 stands for the right and middle buttons together.
    if (!(keys & (MK_RBUTTON | MK_MBUTTON))) app->button_state &= ~2;
    // Bit 1 is the left button. Testing it first makes this run once per release, so bit 4 is set
    // from bit 8 at the change and not on each later move.
    if (!(keys & MK_LBUTTON) && (app->button_state & 1)) {
        app->button_state &= ~1;
        if (app->button_state & 8) app->button_state |= 4;
    }
    if (app->help_mode) {
        app->event_kind = kEventMove;
        app->view_tracking = 1;
        SetCursor(help_cursor());
        return;
    }
    if (!app->view_has_focus || switch_locked_out(view)) return;
    const int16_t x = static_cast<int16_t>(LOWORD(at)), y = static_cast<int16_t>(HIWORD(at));
    // The first move after tracking was off makes no event: it just notes the drawing position
    // under the pointer, if this is the current view, and starts the tracking.
    if (!app->view_tracking) {
        if (view == cur_krv && cur_krd != nullptr) screen_to_world(x, y, &cur_krd->last_cursor_x, &cur_krd->last_cursor_y);
        app->view_tracking = 1;
        return;
    }
    // One event block serves all input, so a move is stored only when the block is free. A pick or
    // key not yet taken is never overwritten by a move.
    if (app->event_kind == kEventNone) {
        app->event_kind = kEventMove;
        app->event_x = x;
        app->event_y = y;
        cursor_redraw();
        visit_view(view);
    } else if (!cursor_stays_visible()) {
        cursor_redraw();
    }
    (void)window;
}

// Makes the pick on the press, or leaves it to button_up when pick_on_release is set; the two
// tests are opposite, so a click does not pick twice while the flag stays the same.
void button_down(krv* view, int16_t button, WPARAM keys, LPARAM at) {
    if (switch_locked_out(view)) return;
    app->button_state |= button == 1 ? 1 : 2;
    if (app->help_mode) {
        // In help mode the pick carries its button alone: position and modifier flags keep their
        // former values, and pick_on_release is not asked.
        app->event_kind = kEventPick;
        app->event_button = button;
        SetCursor(help_cursor());
        return;
    }
    if (app->view_tracking && !app->pick_on_release) pick(button, keys, at);
}

// The button bits are cleared before any test can end the work, so a release in help mode or in a
// locked-out view does not leave a button marked as held.
void button_up(krv* view, int16_t button, WPARAM keys, LPARAM at) {
    if (button == 1) {
        app->button_state &= ~1;
        if (app->button_state & 8) app->button_state |= 4;
    } else {
        app->button_state &= ~2;
    }
    if (app->help_mode) SetCursor(help_cursor());
    if (app->pick_on_release && app->view_tracking && !switch_locked_out(view)) pick(button, keys, at);
}

// Queues the double-click command in place of a pick. False lets the message go on to the default
// procedure; Windows sends it instead of the second press, so button_down does not run for that
// press.
bool double_click(int16_t button) {
    if (!(app->view_tracking && app->double_click_ends && !app->nested_running)) return false;
    command_make_pending(kCmdDoubleClick);
    app->event_button = button;
    return true;
}

// WM_KEYDOWN of a drawing window: true when the key was handled here.
bool key_down(HWND window, WPARAM vk) {
    // Set in advance for the keys below. The cases that make no key event, such as Esc outside
    // help mode and unlisted keys, must set it back to kEventNone, or a stale event_key would be
    // taken as typed.
    app->event_kind = kEventKey;
    switch (vk) {
        case VK_ESCAPE:
            if (app->help_mode) {
                app->help_mode = 0;
                cursor_redraw();
                return true;
            }
            app->event_kind = kEventNone;
            app->escape_pressed = 1;
            return false;
        case VK_SPACE: {
            // A pick at the drawing cursor, with the modifiers held now.
            int32_t sx = 0, sy = 0;
            // Without a drawing the position stays at 0, 0.
            if (cur_krd != nullptr) world_to_screen(cur_krd->last_cursor_x, cur_krd->last_cursor_y, &sx, &sy);
            WPARAM keys = 0;
            if (GetKeyState(VK_SHIFT) & 0x8000) keys |= MK_SHIFT;
            if (GetKeyState(VK_CONTROL) & 0x8000) keys |= MK_CONTROL;
            // Posted as a left button release, so it takes the same path as the mouse: button_up
            // picks only while pick_on_release and view_tracking are set, and reads the modifiers
            // from the MK_ flags built above.
            PostMessage(window, WM_LBUTTONUP, keys, MAKELPARAM(sx, sy));
            app->event_kind = kEventNone;
            return true;
        }
        // The codes for these keys all lie above 255, while WM_CHAR stores 0 to 255, so event_key
        // alone tells a special key from a character.
        case VK_HOME: app->event_key = 327; return true;
        case VK_UP: app->event_key = 328; return true;
        case VK_LEFT: app->event_key = 331; return true;
        case VK_RIGHT: app->event_key = 333; return true;
        case VK_END: app->event_key = 335; return true;
        case VK_DOWN: app->event_key = 336; return true;
        case VK_INSERT: app->event_key = 338; return true;
        case VK_DELETE: app->event_key = 339; return true;
        case VK_F1:
            app->event_key = 315;
            // Shift+F1 starts help mode, in which the next click is taken as a help pick; the key
            // event for F1 is reported as well.
            if (GetKeyState(VK_SHIFT) & 0x8000) {
                app->help_mode = 1;
                SetCursor(help_cursor());
            }
            return true;
        default:
            if (vk >= VK_F2 && vk <= VK_F10) {
                // F2 gives 316 and F10 gives 316 + 8 = 324, running on from 315 for F1.
                app->event_key = static_cast<int16_t>(316 + (vk - VK_F2));
                return true;
            }
            // Other keys are no event here; those with a character arrive again as WM_CHAR, which
            // stores them.
            app->event_kind = kEventNone;
            return false;
    }
}

// WM_SETCURSOR of a drawing window; true when the message ends here.
bool set_cursor(HWND window, krv* view, HWND over, UINT hit) {
    if (app->help_mode) {
        SetCursor(help_cursor());
        return true;
    }
    if (app->view_has_focus && over == window) {
        // Another view takes picks only when all_views_pick is set and it belongs to the current
        // drawing.
        const bool takes_picks =
            view == cur_krv || (app->all_views_pick && view != nullptr && view_in_current_dwg(view));
        if (hit == HTCLIENT && takes_picks) {
            // A null cursor hides the system pointer, since the drawing shows a cursor of its own.
            // Returning true then keeps the default procedure from putting the class pointer back.
            if (!cursor_stays_visible()) SetCursor(HCURSOR());
            if (view != cur_krv) cursor_redraw();
            return true;
        }
        // The pointer is over a scroll bar, the border or a view that takes no picks, so a visit
        // to another view ends here. False lets Windows choose the pointer shape.
        if (app->saved_view != nullptr) {
            cursor_redraw();
            restore_saved_view();
        } else if (app->view_tracking) {
            cursor_redraw();
        }
        return false;
    }
    // Without the focus, or over a child window, tracking stops; the next move in the view has to
    // start it again before moves count as events.
    if (app->view_tracking) {
        cursor_redraw();
        app->view_tracking = 0;
    }
    return false;
}

void mdi_activate(HWND window, krv* view, HWND gaining) {
    // Windows sends WM_MDIACTIVATE to the window losing the activation and to the one gaining it;
    // only the latter acts.
    if (gaining != window || view == nullptr) return;
    if (switch_locked_out(view)) {
        // The current view's window is made active again; the command keeps its view.
        if (app->mdi_client && cur_krv->window)
            PostMessage(app->mdi_client, WM_MDIACTIVATE, static_cast<WPARAM>(cur_krv->window.v), 0);
        return;
    }
    if (view != cur_krv) contextswitch_post(view, 0);
    // Tested after the request to switch: the menus follow the window only if its view is current
    // by now.
    if (view == cur_krv) {
        if (!view->macro_window) {
            // While macro windows are open, the drawing window last activated is remembered;
            // forget_window clears it when that window goes.
            if (macro_windows_open() > 0) app->macro_drawing_window = window;
            // The menus are switched only when the kind of window changes, so going from one
            // drawing to another leaves them alone.
            if (app->drawing_menus_greyed) {
                macro_menu_switch(1);
                menu_update_state();
            }
        } else {
            if (!app->drawing_menus_greyed) macro_menu_switch(0);
            menu_update_state();
        }
    }
    // In 3D a nested command is recognised by the class of the waiting command, in 2D by the
    // nested_running flag.
    const bool nested = app->mode_3d ? command_class(input3d_waiting_command()) == 200 : app->nested_running != 0;
    // With no nested command to return to, the visit ends without switching back: the current view
    // is painted whole and stays current.
    if (app->saved_view != nullptr && !nested) {
        view_paint_whole(cur_krv ? cur_krv->window : window);
        app->saved_view = nullptr;
    }
}

// Undoes what WM_CREATE and later calls attached to the window. Each slot is zeroed after its
// child is destroyed, so a later message finds no dead handle.
void forget_window(HWND window, krv* view) {
    for (int index : {kLongVScroll, kLongHScroll, kLongSizeBox}) {
        if (HWND bar = long_window(window, index)) DestroyWindow(bar);
        SetWindowLongPtr(window, index, 0);
    }
    if (HWND editor = long_window(window, kLongEditor)) {
        // Told before the editor is destroyed and its slot cleared, so the window can still be
        // recognised as a macro window.
        macro_window_destroyed(window);
        DestroyWindow(editor);
        SetWindowLongPtr(window, kLongEditor, 0);
    }
    // The pointers to this window and view must go before view_release, or a later visit or close
    // request would use a view that is gone.
    if (app->macro_drawing_window == window) app->macro_drawing_window = HWND();
    if (app->saved_view == view) app->saved_view = nullptr;
    if (g_close_requested == view) g_close_requested = nullptr;
    if (view != nullptr) view_release(view);
}

void resize_view(HWND window, krv* view, WPARAM kind, LPARAM lparam) {
    // A macro window has nothing to draw itself: its editor fills the client area.
    if (HWND editor = long_window(window, kLongEditor)) {
        MoveWindow(editor, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
        return;
    }
    if (view == nullptr) return;
    // Minimising the frame sizes its children too; those sizes are ignored, and the mark to skip
    // the next one is taken back.
    if (frame_minimising()) {
        frame_clear_skip_next_size();
        return;
    }
    if (view == cur_krv && frame_skip_next_size()) return;
    // view_resize takes no view, so the one being sized is made current for the call and the
    // former one restored at the end.
    const bool switched = view != cur_krv && kr_viewswitch(view);
    view->minimised = kind == SIZE_MINIMIZED ? 1 : 0;
    int32_t width = LOWORD(lparam), height = HIWORD(lparam);
    // If either bar exists, both thicknesses come off: a client area of 800 by 600 with bars of 16
    // leaves 784 by 584 for the drawing.
    const bool bars = long_window(window, kLongVScroll) || long_window(window, kLongHScroll);
    if (bars) {
        width -= app->vscroll_width;
        height -= app->hscroll_height;
    }
    // A minimised view keeps its former size, so nothing is sized down to an icon.
    if (!view->minimised) view_resize(static_cast<int16_t>(width), static_cast<int16_t>(height));
    view_place_scroll_bars(window, width, height);
    if (switched) kr_viewrestore();
}

// Set while a paint is sent to draw the whole view.
bool g_paint_whole = false;

// The view's own area is drawn again: the part waiting to be painted (the area a closed
// dialog uncovered) where the cursor is not shown on the window, else the whole of it.
void paint_view(HWND window, krv* view) {
    // A paint that arrives in the middle of a redraw must not start another; the window is put on
    // the invalidate list instead.
    if (redraw_in_progress()) {
        invalidate_list_add(window);
        return;
    }
    const bool current = view == cur_krv;
    const bool switched = !current && kr_viewswitch(view);
    // A drawing view becomes ready at the end of WM_CREATE; until then there is nothing to draw
    // but the background.
    if (view->ready) {
        if (view->offscreen && view->dc && view->dc2) {
            // The cursor is erased before the copy covers it. While the paint is pending
            // it cannot be (a command that paints at once, with the cursor up, comes
            // here so): the copy takes it away all the same, and it is forgotten, lest a
            // later erase draw it again.
            if (current) cursor_redraw();
            BitBlt(view->dc, 0, 0, view->width, view->height, view->dc2, 0, 0, SRCCOPY);
            if (current) cursor_forget();
        } else {
            // The XOR cursor outside the part would stay on the window while forgotten:
            // with the cursor shown the whole view is drawn.
            HRGN update = g_paint_whole || cursor_visible() ? HRGN() : CreateRectRgn(0, 0, 0, 0);
            // The region can still be read because no BeginPaint has validated it yet. If reading
            // it fails, the whole view is redrawn.
            if (update && GetUpdateRgn(window, update, FALSE) != RGN_ERROR) redraw_view_region(update);
            else redraw_views(0);
            if (update) DeleteObject(update);
            // The redraw wiped the XOR cursor with everything else.
            if (current) cursor_forget();
        }
    } else {
        view_fill_background();
    }
    if (switched) kr_viewrestore();
}

// For a ready view or a macro window this only queues a command, so the closing runs from the
// command loop and not inside the window message.
void request_close(HWND window, krv* view) {
    if (is_macro_window(window)) {
        command_make_pending(kMacroClose);
        return;
    }
    // No usable drawing view: the default procedure closes the window at once.
    if (view == nullptr || !view->ready) {
        DefMDIChildProc(window, WM_CLOSE, 0, 0);
        return;
    }
    if (view == cur_krv) {
        command_make_pending(kCloseView);
        return;
    }
    // The view is switched to here and stays so until close_requested_view has closed it and
    // switched back. If the switch fails, the request is dropped.
    if (kr_viewswitch(view)) {
        g_close_requested = view;
        command_make_pending(kCmdCloseRequestedView);
    }
}

}  // namespace

// SendMessage returns after the painting, so the flag covers just this paint. It is needed because
// a sent WM_PAINT may find an empty update region, which would draw nothing. The former value is
// put back so that nested calls work.
void view_paint_whole(HWND window) {
    const bool kept = g_paint_whole;
    g_paint_whole = true;
    SendMessage(window, WM_PAINT, 0, 0);
    g_paint_whole = kept;
}

// Second half of request_close for a view that was not current. Returns -99 when no request is
// waiting.
int32_t close_requested_view(int16_t id) {
    if (g_close_requested == nullptr) return -99;
    // Cleared before the close, so the request cannot be served twice.
    g_close_requested = nullptr;
    file_close_cmd(id, "");
    // Matches the kr_viewswitch made in request_close.
    kr_viewrestore();
    return 0;
}

// Sorts the messages to the functions above. A return ends the message here; a break passes it on
// to DefMDIChildProc, which does the MDI housekeeping. For macro windows most input takes the
// second way.
extern "C" LRESULT CALLBACK kr_childwnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    krv* view = window_view(window);
    const bool macro = is_macro_window(window);
    switch (message) {
        case WM_CREATE: {
            // A result of -1 makes Windows give up creating the window.
            if (!dwg_create(window)) return -1;
            app->child_created = 1;
            // dwg_create leaves the new view current; storing it ties the window to it for all
            // later messages.
            SetWindowLongPtr(window, kLongView, reinterpret_cast<LONG_PTR>(cur_krv));
            view = cur_krv;
            char class_name[32] = "";
            GetClassName(window, class_name, sizeof class_name);
            if (std::strcmp(class_name, "KRMacChild") == 0) {
                RECT area;
                GetClientRect(window, &area);
                HWND editor = create_edit_window(window, kMdiClientId, &area);
                SetWindowLongPtr(window, kLongEditor, static_cast<LONG_PTR>(editor.v));
                view->macro_window = 1;
            }
            view_dc_setup();
            // A macro view is never marked ready here, so the drawing paths leave it alone.
            if (!view->macro_window) view->ready = 1;
            return 0;
        }
        case WM_DESTROY:
            forget_window(window, view);
            break;
        case WM_SIZE:
            resize_view(window, view, wparam, lparam);
            break;
        case WM_SETFOCUS:
            if (app->context_switch_pending && app->frame_window)
                PostMessage(app->frame_window, kMsgContextSwitch, 0, 0);
            // A macro window hands the focus to its editor, so view_has_focus is set for drawing
            // windows only.
            if (HWND editor = long_window(window, kLongEditor)) SetFocus(editor);
            else app->view_has_focus = 1;
            return 0;
        case WM_KILLFOCUS:
            if (!macro) {
                app->view_has_focus = 0;
                if (!app->context_switch_pending) cursor_redraw();
            }
            return 0;
        case WM_PAINT:
            // The default procedure called after the break validates the painted area; without
            // that Windows would keep sending WM_PAINT.
            if (!macro && view != nullptr) paint_view(window, view);
            break;
        case WM_CLOSE:
            request_close(window, view);
            return 0;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of the command itself, so they are masked off before
            // comparing.
            switch (wparam & 0xFFF0) {
                case SC_MINIMIZE:
                    if (view != nullptr) view->minimised = 1;
                    cursor_redraw();
                    if (app->context_switch_pending) kr_contextswitch();
                    break;
                case SC_CLOSE:
                    request_close(window, view);
                    return 0;
            }
            break;
        case WM_MDIACTIVATE:
            mdi_activate(window, view, HWND(static_cast<uint32_t>(lparam)));
            break;
        case WM_COMMAND:
            // kMdiClientId is also the id the editor was created with, so these are the editor's
            // own notifications.
            if (LOWORD(wparam) == kMdiClientId && macro) {
                if (HIWORD(wparam) == EN_CHANGE) macro_window_modified(window);
                else if (HIWORD(wparam) == EN_ERRSPACE) MessageBeep(0);
            }
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (!macro) {
                view_scroll(window, message, wparam);
                return 0;
            }
            break;
        case WM_KEYDOWN:
            if (!macro && key_down(window, wparam)) return 0;
            break;
        case WM_CHAR:
            if (macro) break;
            // Going through unsigned char keeps codes above 127 positive: 0xE9 is stored as 233,
            // not -23.
            app->event_key = static_cast<int16_t>(static_cast<unsigned char>(wparam));
            // The slash opens the frame's menu bar, as Alt does, and makes no key event.
            if (wparam == '/') {
                cursor_redraw();
                if (app->frame_window) SendMessage(app->frame_window, WM_SYSCOMMAND, SC_KEYMENU, 0);
            } else {
                app->event_kind = kEventKey;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // An Alt key combination may lead to the menu, so the cursor is redrawn and tracking
            // stops until the mouse moves again.
            if (!macro && app->view_tracking) {
                cursor_redraw();
                app->view_tracking = 0;
            }
            break;
        case WM_SETCURSOR:
            if (!macro && set_cursor(window, view, HWND(static_cast<uint32_t>(wparam)), LOWORD(lparam))) return TRUE;
            break;
        case WM_MOUSEMOVE:
            if (!macro) mouse_move(window, view, wparam, lparam);
            break;
        case WM_LBUTTONDOWN:
            if (!macro) button_down(view, 1, wparam, lparam);
            break;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (!macro) button_down(view, 2, wparam, lparam);
            break;
        case WM_LBUTTONUP:
            if (!macro) button_up(view, 1, wparam, lparam);
            break;
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if (!macro) button_up(view, 2, wparam, lparam);
            break;
        case WM_LBUTTONDBLCLK:
            if (!macro && double_click(1)) return 0;
            break;
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            if (!macro && double_click(2)) return 0;
            break;
        default:
            // A digitizer pick replaces whatever event is waiting, unlike a mouse move, and makes
            // the view it falls in current.
            if (message == kMsgDigitizerPick && !macro && view != nullptr) {
                app->event_kind = kEventDigitizer;
                app->event_x = static_cast<int16_t>(LOWORD(lparam));
                app->event_y = static_cast<int16_t>(HIWORD(lparam));
                visit_view(view);
                return 0;
            }
            break;
    }
    return DefMDIChildProc(window, message, wparam, lparam);
}
