// The message queue and the timers, as the driver and the tests see them.
#pragma once
#include <cstdint>

#include "win/user.h"

namespace kr {

// Takes (or, with remove false, looks at) the first message that passes the filter, in
// the queue's order: posted messages, then input, then WM_QUIT, then due timers.
bool queue_take(MSG* out, HWND filter, UINT filter_min, UINT filter_max, bool remove);
// True when a message for `hwnd` numbered `message` passes the filter of GetMessage or
// PeekMessage.
bool message_passes(HWND hwnd, UINT message, HWND filter, UINT filter_min, UINT filter_max);
// True when any message is waiting, whatever its window or number.
bool queue_has_messages();
// Forgets every posted message, the quit request and the key state (a new run).
void queue_reset();

// The earliest time (driver clock, ms) after `after_ms` at which a timer is due; false
// when no timer is due later than that.
bool timers_next_due_after(uint64_t after_ms, uint64_t* due_ms);
// The WM_TIMER of the earliest due timer that passes the filter.
bool timers_take_due(MSG* out, HWND filter, UINT filter_min, UINT filter_max, bool remove);
// The procedure of the live timer (hwnd, id) when it is `proc`, else nullptr.
TIMERPROC timer_proc_checked(HWND hwnd, UINT_PTR id, TIMERPROC proc);
// Stops every timer (a new run).
void timers_reset();

// The character a key types on the US layout, or -1 (keyboard.cpp).
int keyboard_char(int vk, bool shift, bool ctrl, bool caps_lock);
// The key and Shift state that type a printable character, or false.
bool keyboard_key_of_char(char ch, int* vk, bool* shift);
// Notes a key or mouse message being read, as Win32 does for GetKeyState.
void keyboard_note_message(const MSG& msg);
void keyboard_reset();
// True while the Alt key, last read going down, has been pressed with no other key
// (its release then opens the menu bar).
bool keyboard_alt_alone();
// The scan code of a virtual key (US layout, set 1), 0 for none; whether the key is
// one of the extended keys (the grey cursor block, right Ctrl and Alt, ...).
int keyboard_scan_code(int vk);
bool keyboard_is_extended(int vk);

// The position and time of the last message read (GetMessagePos, GetMessageTime).
void queue_note_read(const MSG& msg);
// Forgets the whole window layer's state of a run: input, focus, capture, cursors,
// menus being tracked, open dialogs, logs.
void user_reset();

}  // namespace kr
