// The arrow keys' cursor step of each 2D view, the F7 dialog that edits it, and the
// interface's keyboard coordinate entry.
#pragma once
#include <cstdint>

#include "kro_records.h"
#include "win32.h"

struct krv;

// The view's x and y cursor step in drawing units; a step never set is the view's pick
// aperture.
void cursor_step_get(const krv* view, int32_t* x, int32_t* y);
void cursor_step_set(const krv* view, int32_t x, int32_t y);
// Forgets the steps of a view that closes.
void cursor_step_forget(const krv* view);

// At the start of the main loop: the cursor steps and the 3D cursor of the view.
void cursor_steps_from_settings();
// F7: the cursor-step dialog of the current view. 0 on OK, -99 when cancelled.
int16_t cursor_step_dialog_command();
INT_PTR CALLBACK cursor_step_2d_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The interface's coordinate entry: with a positive flag the coordinate dialog of the
// coordinate mode, else the given point; the result is written into the caller's record,
// which in 3D mode is a 3D point (KRO_DDD_POINT).
extern "C" void KroCoordInput(KRO_DD_POINT* point, int16_t flag);
