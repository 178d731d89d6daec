// The 16 line styles painted as samples into a dialog's static control.
#pragma once
#include "win32.h"

// Paints the 16 line styles as horizontal samples, style 0 at the top, into the static
// control `item` over palette colour 0, in the current colour; for a WM_CTLCOLORSTATIC
// handler, which then answers with a hollow brush.
void dlg_paint_linestyle_samples(HWND dialog, HDC dc, int item);
