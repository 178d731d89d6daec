// The redraw of views: erase, display grid, the objects of the reference drawings and of
// the drawing on displayed layers, the object under construction, the highlighted
// selection and the notice to the registered selection lists; drawn into a view's
// off-screen copy when it has one and copied to its window once at the end. Also the
// list of windows to repaint after a redraw, the redraw of every window, and the
// temporary selection of another view.
#pragma once
#include <cstdint>

#include "core/notice.h"
#include "win32.h"

struct krv;

// 0 the current view; 1 every view of the drawing when its draw-in-all-views switch is
// on (else the current view). A redraw asked for while one runs is ignored on the screen
// (in output mode the view is only erased).
int redraw_views(int which);
// The current view drawn anew as redraw_views(0) does, unless its window has no
// off-screen copy and waits for a paint (of any part: a dialog just closed over it): the
// whole view is then made to wait for it, and is drawn once, by that paint. 1 when the
// paint was left to draw.
int redraw_view_unless_painting();
// The current view drawn anew inside `region` only (client pixels), as a paint of the
// part a closed dialog uncovered: the view's clip is limited to the region, the walk
// passes over the objects whose extents lie a few pixels or more outside the region's
// box, and the pixels outside the region are left as they were. The pixels inside are
// those redraw_views(0) gives. Where a part cannot be drawn alone (a view with an
// off-screen copy, a 3D view, weights shown, a region that is not a part of the view),
// the whole view is drawn. 1 when only the region was drawn.
int redraw_view_region(HRGN region);
// Whether a full redraw is running (a window's paint then joins the invalidate list).
bool redraw_in_progress();
// Asked for each object a full redraw draws, members of instances too: every 200th ask
// polls the keyboard, and from Esc on the answer is true until the part being walked (the
// reference drawings', then the drawing's own objects) ends. False outside a full redraw.
bool redraw_stop_requested();
// The selection lists registered with the drawing hear of a redraw, their highlighted
// lists drawn again first.
int osl_notify_redrawn();
// Adds a window to the list of windows repainted when the redraw ends: 1, or 0 when the
// list cannot be made or holds 127 windows already.
int invalidate_list_add(HWND window);
// Invalidates every listed window that still exists, then frees the list.
void invalidate_list_flush();
// Rebuilds the off-screen copy of every view of every open drawing and redraws them.
void redraw_all_windows();
// With a view: makes it current for a while (the current view is remembered); with
// none: goes back to the remembered view.
void view_select_temporary(krv* view);

// The cursor and rubber band that the input draws in XOR, as the display meets them when
// it draws over a view (filled by the input area): taken off the window before a fresh
// picture goes onto it, or, for the 3D cursor, forgotten when the picture that held it
// was erased (drawing it "off" would put it back as a stray mark).
extern notice<> view_cursor_take_off;
extern notice<> view_cursor3d_lost;
