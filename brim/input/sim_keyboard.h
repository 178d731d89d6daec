// The simulated keyboard: a key string from the tablet menu typed into the window that
// has the focus, one step every 10 ms, each step posting at most two key messages.
//
// Notation: a printable character types its key; "^" and D, H, L, M, R, S, T, U or "["
// the named keys Down, Backspace, Left, Enter, Right, Space, Tab, Up, Escape ("^" and
// another character: that character's key); "/" and a character: Alt with that key.
// The string ends at its end or at a control character.
#pragma once
#include <cstdint>

#include "win32.h"

// With a block (moveable memory holding the string): starts playing it when nothing
// plays (the block is the playback's from then on) and takes the first step; while a
// string plays, the new block is freed. Without a block: the next step (the timer).
// 0, or -99 when a playback could not start or ended.
int16_t simkbd_start(HGLOBAL block, int32_t unused);
int16_t simkbd_begin(HGLOBAL block);
// Ends the playback and frees its string.
void simkbd_stop();
// Posts the step's pending messages to the target: true when none is left pending.
bool simkbd_post();
void CALLBACK simkbd_timer_proc(HWND window, UINT message, UINT_PTR id, DWORD time);

// True while a string plays.
bool simkbd_playing();
