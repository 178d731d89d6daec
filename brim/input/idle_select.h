// The idle state of the program: the selection loop the main loop waits in while no
// command runs. Picks, windows and Esc change the drawing's selection; a command ends
// the wait.
#pragma once
#include <cstdint>

#include "store/osl.h"
#include "input/select2d.h"

// What one wait of the selection loop left behind.
struct sel_result {
    int32_t x = 0, y = 0;
    int16_t count = 0;
    int16_t command = 0;
    int16_t vertex = 0;
};

// The corners of the last window selection (x1, y1, x2, y2).
extern int32_t sel_last_window[4];

// The Shift and Ctrl keys of the last pick become add and remove mode.
void sel_take_modifiers();
// Draws the list's objects in their own colours and empties it.
void osl_unhighlight_clear(osl* list, int16_t command);
// Start of a selection action: with objects selected and neither add nor remove mode
// the action replaces the selection (the move-vertex command refuses instead). 1 go on,
// 0 refused.
int16_t sel_begin(osl* list, const sel_request* request, sel_result* result);
// The 2D selection loop: 0 when objects are selected, -99 when the wait ended without
// a selection (Esc, or a command, then in result->command), -97 when refused.
int16_t select_objects(osl* list, const char* prompt, const char* suffix, sel_request* request, sel_result* result);
// The selection mode the 3D loop works with: the 3D actions exist for modes 0, 1, 2, 5
// and 16; any other mode left over from 2D is taken as 0 so the loop keeps waiting on
// input instead of returning at once.
int16_t sel_mode3d(int16_t mode);
// The idle state of the main loop: waits until a command arrives and returns its id.
int16_t idle_select2d();
