// The records behind HWND and window classes, shared by the files of platform/user.
//
// Every window is owned by the one user-interface thread. A record lives from
// CreateWindowEx until its WM_NCDESTROY has been handled; code that calls out to a
// window procedure must look the record up again afterwards, since the procedure may
// have destroyed the window.
#pragma once
#include <cstdint>
#include <map>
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
};

struct Window {
    HWND handle;
    WindowClass* window_class = nullptr;
    HWND parent;                 // the parent of a child window
    HWND owner;                  // the owner of a top-level window
    std::vector<HWND> children;  // in creation order
    DWORD style = 0;
    DWORD ex_style = 0;
    int id = 0;                  // control id of a child window
    HINSTANCE instance;
    WNDPROC proc = nullptr;      // the current procedure (subclassing replaces it)
    LONG_PTR user_data = 0;
    std::map<int, LONG_PTR> extra;  // window extra bytes, by byte offset
    std::string text;
    RECT rect{};                 // in the parent's client coordinates (screen for top level)
    // Until windows have frames and borders the client area is the whole window.
    RECT client{};
    bool destroying = false;     // DestroyWindow has begun
    bool create_done = false;    // WM_CREATE succeeded
    // Focus, activation, menus, capture and painting join this record with the input
    // and drawing layers.
};

// The live record of a window, or nullptr.
Window* window_of(HWND hwnd);
// True when `hwnd` is `ancestor` or lies below it.
bool window_is_within(HWND hwnd, HWND ancestor);
// Every top-level window, in creation order.
const std::vector<HWND>& top_level_windows();

// The class of a name or of an atom (MAKEINTATOM), or nullptr.
WindowClass* class_find(LPCSTR name_or_atom);
// The atom of a name in the one atom table shared by classes and registered messages.
ATOM atom_add(const char* name);

// Procedure tokens: the 32-bit stand-ins for window procedures that GetWindowLong and
// SetWindowLong exchange with GWL_WNDPROC.
LONG proc_token(WNDPROC proc);
// The procedure of a token, the pointer itself when it is no token, nullptr for a
// token that was never given.
WNDPROC proc_from_token(LONG_PTR value);

// Queue and timer cleanup for a window that dies.
void queue_forget_window(HWND hwnd);
void timers_forget_window(HWND hwnd);

}  // namespace kr
