// Painting inside the window layer: what the queue, the geometry, the frame painter and
// the controls share about update regions and visible parts of windows.
#pragma once
#include <string>
#include <vector>

#include "kr/paint.h"
#include "user/window.h"
#include "win32.h"

namespace kr {

// ---- Update regions and WM_PAINT (paint.cpp) ------------------------------------------
// The place, size, visibility or z-order of some window changed: what that uncovers is
// found and invalidated before the next paint.
void paint_layout_changed();
// A message reached some window: the looks of frames and controls are compared before
// the next paint, so a changed state repaints without every setter invalidating.
void paint_note_message();
// The window dies: its update region and device contexts go.
void paint_forget_window(HWND hwnd);
// The WM_PAINT the queue hands out when nothing else waits: the first window in z-order
// (parents before their children) with something to paint that passes the filter. A
// frame that alone needs painting is painted at once (WM_NCPAINT).
bool paint_take(MSG* out, HWND filter, UINT filter_min, UINT filter_max, bool remove);
// After WM_PAINT was dispatched: a procedure that did not validate its window is not
// asked again and again.
void paint_after_dispatch(HWND hwnd);
// How a frame looks active: WM_NCACTIVATE's wParam as DefWindowProc last saw it.
void paint_set_active_look(HWND hwnd, bool active);
bool paint_active_look(HWND hwnd);

// The part of the screen a window shows, in screen coordinates: its whole rectangle or
// its client area, less what windows above it cover (top-level windows always; child
// siblings above with WS_CLIPSIBLINGS) and, with `clip_children`, its visible children.
std::vector<RECT> window_visible_rects(HWND hwnd, bool client, bool clip_children, bool clip_siblings);
// The window's client area in screen coordinates.
RECT client_screen_rect(const Window* w);

// DefWindowProc's part in painting (WM_NCPAINT, WM_ERASEBKGND, WM_PAINT, WM_NCACTIVATE,
// WM_CTLCOLOR*): true with the result when it is one of those (paint_default.cpp).
bool paint_default(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result);

// ---- Moving and sizing by hand (move_size.cpp) ------------------------------------
// A person drags the window by its caption (HTCAPTION) or a sizing border (HTLEFT ..
// HTBOTTOMRIGHT) from the screen point `start`; false (nothing done) without a person
// at the window driver, or for a maximised or minimised window.
bool track_move_size(HWND hwnd, int hit, POINT start);

// ---- Painters -------------------------------------------------------------------------
// Paints the frame of a window: borders, caption, menu bar, its own scroll bars
// (nc_paint.cpp).
void nc_paint(HWND hwnd);
// What the frame shows, as text: a change means the frame is painted again.
std::string nc_look(HWND hwnd);
// Paints a control of the window layer into `dc` (its client area); false when the
// window is no such control (controls_paint.cpp).
bool control_paint(HWND hwnd, HDC dc);
// What a control shows, as text ("" for a window that is no control of ours).
std::string control_look(HWND hwnd);
// A number of a look and its comma, written in place: the looks are asked of every window
// at every change of any of them (paint.cpp).
void look_add(std::string& look, long long v);
// Fills the background of a control or dialog as its parent's WM_CTLCOLOR* answer
// says; answers the brush used.
HBRUSH control_colours(HWND hwnd, HDC dc, UINT ctlcolor_message);

}  // namespace kr
