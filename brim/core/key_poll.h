// Polling the keyboard while a long task runs (Esc stops it), and the interface's
// question whether to stop.
#pragma once
#include <cstdint>

#include "win32.h"

// A key code without waiting: 27 for Esc, 0 when no key is pending.
int16_t key_poll();
// The modeless print abort dialog, whose messages key_poll passes on and whose cancel it
// reports as Esc (NULL when none is open).
void key_poll_set_abort_dialog(HWND dialog);
void key_poll_set_abort_cancel(int16_t cancelled);

// Esc pressed: KRO_YES (with flag KRO_TRUE only when the user confirms stopping), else
// KRO_NO.
extern "C" int16_t KroAbort(int16_t flag);
