// The records behind HWND and window classes, shared by the files of platform/user.
//
// Every window is owned by the one user-interface thread. A record lives from
// CreateWindowEx until its WM_NCDESTROY has been handled; code that calls out to a
// window procedure must look the record up again afterwards, since the procedure may
// have destroyed the window.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/user.h"

namespace kr {

struct WindowClass {
    ATOM atom = 0;
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int class_extra = 0;
    int window_extra = 0;
    HINSTANCE instance;
    HICON icon;
    HICON icon_small;
    HCURSOR cursor;
    HBRUSH background;
    std::string menu_name;       // empty with menu_id 0: no menu
    uint16_t menu_id = 0;        // a menu named by number
    std::map<int, LONG_PTR> extra;  // class extra bytes, by byte offset
    int window_count = 0;        // live windows of the class
    bool system = false;         // one of the classes the window layer provides
};

// What a class of the window layer keeps beside the record (a control's items, an MDI
// client's children, a dialog's state). Freed with the window.
struct WindowData {
    virtual ~WindowData() = default;
};

// One scroll bar's state: a window's own bar or a scroll bar control.
struct ScrollState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int track = 0;
    UINT disabled_arrows = 0;  // ESB_ flags
};

struct Window {
    HWND handle;
    WindowClass* window_class = nullptr;
    HWND parent;                 // the parent of a child window
    HWND owner;                  // the owner of a top-level window
    std::vector<HWND> children;  // in z-order, top first (new children go to the bottom)
    DWORD style = 0;
    DWORD ex_style = 0;
    int id = 0;                  // control id of a child window
    HINSTANCE instance;
    WNDPROC proc = nullptr;      // the current procedure (subclassing replaces it)
    LONG_PTR user_data = 0;
    std::map<int, LONG_PTR> extra;  // window extra bytes, by byte offset
    std::string text;
    RECT rect{};                 // in the parent's client coordinates (screen for top level)
    RECT client{};               // the client area in window coordinates (0, 0 is the window's corner)
    RECT normal{};               // where a minimised or maximised window is restored to
    bool normal_valid = false;
    bool restore_maximized = false;  // a minimised window that was maximised before
    HMENU menu;                  // a top-level window's menu bar
    HMENU system_menu;           // its own window menu, once GetSystemMenu made one
    ScrollState hscroll;         // the window's own bars (WS_HSCROLL, WS_VSCROLL)
    ScrollState vscroll;
    HWND last_focus;             // the focus inside it when it was last deactivated
    bool destroying = false;     // DestroyWindow has begun
    bool create_done = false;    // WM_CREATE succeeded
    std::unique_ptr<WindowData> data;    // the class's own state (controls, MDI client)
    std::unique_ptr<WindowData> dialog;  // the dialog manager's state of a dialog
};

// The live record of a window, or nullptr.
Window* window_of(HWND hwnd);
// True when `hwnd` is `ancestor` or lies below it.
bool window_is_within(HWND hwnd, HWND ancestor);
// Every top-level window, in z-order (top first).
const std::vector<HWND>& top_level_windows();
// The list of siblings that `w` is in (its parent's children, or the top-level list).
std::vector<HWND>& sibling_list(Window* w);
// The top-level window that holds `hwnd` (itself for a top-level window).
HWND top_level_of(HWND hwnd);
// WM_PARENTNOTIFY up the ancestors of a child window, up to the first one that does not
// want to hear it; with `screen`, lParam is that point in each parent's client area.
void send_parent_notify(HWND hwnd, WPARAM wparam, LPARAM lparam, const POINT* screen);
// The class data of a window when it is of type T, else nullptr.
template <typename T>
T* window_data(HWND hwnd) {
    Window* w = window_of(hwnd);
    return w ? dynamic_cast<T*>(w->data.get()) : nullptr;
}

// The class of a name or of an atom (MAKEINTATOM), or nullptr.
WindowClass* class_find(LPCSTR name_or_atom);
// True when the window is of the class named `name` (without regard to case).
bool window_is_class(HWND hwnd, const char* name);
// The atom of a name in the one atom table shared by classes and registered messages.
ATOM atom_add(const char* name);
const char* atom_name(unsigned atom);  // as first spelled; null when none
// Registers a class of the window layer (controls, dialogs, MDI client).
void register_system_class(const char* name, WNDPROC proc, UINT style, int window_extra, LPCSTR cursor);

// Procedure tokens: the 32-bit stand-ins for window procedures that GetWindowLong and
// SetWindowLong exchange with GWL_WNDPROC.
LONG proc_token(WNDPROC proc);
// The procedure of a token, the pointer itself when it is no token, nullptr for a
// token that was never given.
WNDPROC proc_from_token(LONG_PTR value);

// Queue and timer cleanup for a window that dies.
void queue_forget_window(HWND hwnd);
void timers_forget_window(HWND hwnd);

// ---- Geometry (geometry.cpp) ----------------------------------------------------
// WINDOWPOS flags the window layer adds for WM_WINDOWPOSCHANGED, as Win32 does: the
// client area did not change size or place, or the window changed state (minimised,
// maximised, restored), which WM_SIZE then tells even with the same size.
constexpr UINT kSwpNoClientSize = 0x0800;
constexpr UINT kSwpNoClientMove = 0x1000;
constexpr UINT kSwpStateChanged = 0x8000;
// The client area's origin in screen coordinates.
POINT client_origin(const Window* w);
// The window's rectangle in screen coordinates.
RECT window_screen_rect(const Window* w);
// Recomputes the client area from the frame (WM_NCCALCSIZE); true when it changed.
bool recalc_client(HWND hwnd);
// Answers what WM_SIZE carries for the window's state.
WPARAM size_kind(const Window* w);
// The default frame widths of a style (border, caption, menu bar and scroll bars).
RECT frame_insets(DWORD style, DWORD ex_style, bool has_menu, bool child, bool hscroll, bool vscroll);
// The default hit test of a screen point over a window.
LRESULT default_hit_test(HWND hwnd, POINT screen);
// Moves `hwnd` within its siblings' z-order: to the top, the bottom or after another.
void zorder_place(Window* w, HWND after);

// The default limits of WM_GETMINMAXINFO: a maximised top-level window fills the screen
// with its borders outside it; a maximised child fills its parent's client area with its
// whole frame outside it.
MINMAXINFO default_minmax(const Window* w);
// ShowWindow's work; with `make_visible` false only the minimised or maximised state
// changes.
BOOL show_window_state(HWND hwnd, int command, bool make_visible);
// The pseudo window of the screen (GetDesktopWindow), or a null handle before it exists.
HWND desktop_window();

// ---- Activation and focus (focus.cpp) --------------------------------------------
// Activates a top-level window: `how` is WA_ACTIVE or WA_CLICKACTIVE.
void activate_window(HWND hwnd, int how);
// A window stops being eligible (hidden, disabled, dying): activation and focus leave
// it for another window.
void window_lost_eligibility(HWND hwnd);
// The focus inside a dying or hidden child moves to its parent.
void focus_forget_within(HWND hwnd);
void focus_reset();

// ---- Input (input.cpp) ------------------------------------------------------------
// The capture of a dying window ends; its pending input goes.
void input_forget_window(HWND hwnd);
// Takes or peeks the next input message for the filter (cooking raw input as Win32 does
// when it reads it); false when none is waiting.
bool input_take(MSG* out, HWND filter, UINT filter_min, UINT filter_max, bool remove);
// True when input is waiting (whatever its window).
bool input_waiting();
void input_reset();

// ---- Menus (menu.cpp) ---------------------------------------------------------------
// The menu bar of a window is gone with it (not destroyed: the program owns it).
void menu_forget_window(HWND hwnd);
// Default handling of WM_SYSCOMMAND SC_KEYMENU and SC_MOUSEMENU: the menu bar (or the
// window menu) is tracked.
void menu_bar_track(HWND hwnd, WPARAM command, LPARAM lparam);
// Tracks the window menu of `hwnd` (Alt+Space, a click on the window-menu box).
void system_menu_track(HWND hwnd);

// ---- MDI (mdi.cpp) ----------------------------------------------------------------------
// A child of an MDI client is being destroyed: the client forgets it (activating
// another first when it was the active one).
void mdi_child_destroying(HWND client, HWND child);
// After a child of the MDI client was maximised, restored, activated or destroyed: the
// frame's bar appears or goes when only a maximised child's buttons need it.
void mdi_frame_bar_sync(HWND client);
// Whether a top-level window shows a menu bar: it has a menu, or it is the frame of a
// maximised MDI child, whose buttons the bar carries.
bool shows_menu_bar(const Window* w);
// True when `hwnd` is an MDI client.
bool is_mdi_client(HWND hwnd);
// Set while an MDI client creates a child, so that CreateWindowEx does not send the
// child back to it.
void mdi_creating(bool on);

// ---- Cursors (cursor.cpp) ------------------------------------------------------------
HCURSOR standard_cursor(LPCSTR id);
void cursor_reset();

// ---- Scroll bars (scrollbar.cpp) --------------------------------------------------------
// A click on a window's own bar (WM_SYSCOMMAND SC_VSCROLL or SC_HSCROLL).
void window_bar_click(HWND hwnd, bool vertical, POINT screen);

// ---- Dialogs (dialog.cpp) ------------------------------------------------------------
// True when `hwnd` is a dialog made by the dialog manager.
bool is_dialog(HWND hwnd);

}  // namespace kr
