// The views' own scroll bars.
#pragma once
#include <cstdint>

#include "win32.h"

// The current view's scroll bars: flag 1 vertical, 2 horizontal; position -1 is the
// middle of the range.
void view_set_scroll(int16_t flags, int32_t position);
// Places a view's scroll bars and size box at the right and bottom edges of `width` x
// `height` (the view's area without them).
void view_place_scroll_bars(HWND window, int32_t width, int32_t height);
// WM_HSCROLL and WM_VSCROLL of a view.
void view_scroll(HWND window, UINT message, WPARAM wparam);
