// The drags of the dynamic zoom and pan: a message loop of their own that follows the
// pointer while the left button is held, with the mouse state's drag mode armed so that
// a release is noted even when no button message reaches the command.
#pragma once
#include <cstdint>

struct view_drag {
    int16_t saved_arc;       // the screen arc resolution, coarsened during the drag
    int16_t last_sx, last_sy;  // the last accepted pointer position (client pixels)
    bool stopped;            // Esc, a command or the end of the program stopped the drag
};

inline constexpr int16_t kDragMoved = 1, kDragReleased = 0, kDragStopped = -1;

void drag_mode_arm();
void drag_mode_clear();
// The left button is no longer down, or its release was noted.
bool drag_button_released();
void drag_begin(view_drag* drag, int32_t x, int32_t y, int16_t sx, int16_t sy);
// Waits for the next accepted pointer position: kDragMoved with it (client pixels and the
// world point, held inside the view's window), kDragReleased when the button is up,
// kDragStopped on Esc, a command (left pending) or the end of the program.
int16_t drag_next_point(view_drag* drag, int32_t* sx, int32_t* sy, int32_t* x, int32_t* y);
// Ends a drag: the arc resolution back, the view redrawn, the drag mode cleared and the
// scroll bars centred. True when the drag was stopped rather than released.
bool drag_end(view_drag* drag);
