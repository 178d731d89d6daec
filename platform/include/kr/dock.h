// Bands docked at the edges of a frame window: a strip at the top and one at the bottom
// of its client area, each a child window of the frame. DefFrameProc lays the MDI client
// out in what is left between them, and a frame without a menu bar hands the keyboard's
// menu keys (Alt, F10, Alt with a letter) to the window that holds its menu bands, as
// WM_SYSCOMMAND SC_KEYMENU with the same lParam.
#pragma once
#include "win/types.h"

namespace kr {

// The strips of `frame` and their heights; a null window gives up its edge. Setting a
// frame's strips again replaces them.
void dock_set(HWND frame, HWND top, int top_height, HWND bottom, int bottom_height);
// The window that holds the frame's menu bands (null: none).
void dock_set_menu_band(HWND frame, HWND band);
HWND dock_menu_band(HWND frame);
// Whether the frame's menu band shows a menu bar. Such a band carries a maximised MDI
// child's minimise, restore and close buttons at its right end itself, so the frame
// then shows no bar of its own for them; the band is repainted when a child is
// maximised, restored, activated or destroyed.
void dock_set_menu_bar_shown(HWND frame, bool shown);
bool dock_menu_bar_shown(HWND frame);
// Places the strips across a client area of `width` x `height` and gives back what is
// left for the rest of the client.
RECT dock_layout(HWND frame, int width, int height);

}  // namespace kr
