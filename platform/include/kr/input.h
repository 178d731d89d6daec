// Input for the window layer: what a driver (the headless script, later SDL) hands it.
//
// Mouse and keyboard input is queued as it happens and finds its window when the program
// reads it, as Win32 input does: mouse input goes to the capture window or the window
// under the pointer (after WM_NCHITTEST, WM_MOUSEACTIVATE and WM_SETCURSOR), keys go to
// the focus window (or, with none, to the active window as WM_SYSKEYDOWN/UP). The
// asynchronous key state (GetAsyncKeyState) and the pointer position (GetCursorPos)
// change when the input is queued; GetKeyState changes when it is read.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

namespace kr {

// A mouse event at a screen point: WM_MOUSEMOVE or a client-area button message
// (WM_LBUTTONDOWN .. WM_MBUTTONUP). `double_click` marks the second press of a double
// click: a window whose class has CS_DBLCLKS gets WM_xBUTTONDBLCLK for it.
void input_mouse(UINT message, POINT screen, bool double_click = false);
// A key going down or up (a VK_ code); Shift, Ctrl and Alt are keys like any other.
void input_key(int vk, bool down);
// A character that no key of the layout types: WM_CHAR to the focus window.
void input_char(unsigned char ch);

// The drawing view whose client area the script's X Y name (`screen X Y` does not use
// it). The program sets it when its current view changes.
void driver_set_view(HWND view);
HWND driver_view();

// Drops files on the window under a screen point (or on `target` when given), as a
// file manager does: the first window from there up that accepts dropped files gets
// WM_DROPFILES. False when no window accepts them.
bool drop_files(const std::vector<std::string>& files, POINT screen, HWND target = HWND());

}  // namespace kr
