// The input loops: msg_loop_wait, which waits for the next input event while a command
// (or the idle selection) waits, its adapter for the point input, key_poll, which long
// work calls to look for Esc, and the 500 ms coordinate timer.
#pragma once
#include <cstdint>

#include "win32.h"

struct krv;

// Event kinds of the input event block.
inline constexpr int16_t kEventNone = 0;
inline constexpr int16_t kEventMove = 1;
inline constexpr int16_t kEventPick = 2;
inline constexpr int16_t kEventKey = 3;
inline constexpr int16_t kEventCommand = 4;
inline constexpr int16_t kEventDigitizer = 5;

inline constexpr int16_t kCmdEditRepeat = 1848;  // IDM_EDIT_REPEAT

// Waits for the next input event and returns its kind (0 when an IDM_EDIT_REPEAT found
// no command to repeat); the position (client coordinates of the view), the button, the
// key and the command go to the outputs.
int16_t msg_loop_wait(int32_t* x, int32_t* y, int16_t* button, int16_t* key, int16_t* command);
// msg_loop_wait for the point input: a movement's position in drawing units (converted
// 1), a pick as key 32 (left) or 27 (Esc, any other button), a tablet pick as a movement
// followed by a click posted to the view.
int16_t input_next_event(int32_t* x, int32_t* y, int16_t* key, int16_t* converted, int16_t* command);
// True while msg_loop_wait waits for input (a tablet's picks and macros are taken only
// then).
bool input_loop_waiting();
// True while a WM_PAINT waits for the view's window.
bool paint_pending(const krv* view);


// Starts (once) or stops the 500 ms coordinate timer.
void coord_timer_set(int16_t on);
void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
