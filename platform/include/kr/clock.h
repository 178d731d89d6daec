// The driver's clock. Every reading of time in the system goes through here: virtual
// in headless runs (it moves only when the script or a modal wait advances it; it starts
// at the real date and time, to the minute, unless the script sets it), the real clock
// under the SDL driver. Without a run (the library's tests) the virtual clock starts at
// 2026-01-05 09:00:00 local time. No code outside the platform reads the system clock
// itself.
#pragma once
#include <cstdint>

#include "win/types.h"

namespace kr {

// Milliseconds since the clock started (what GetTickCount reports, before wrapping).
uint64_t clock_ms();
// The local date and time now.
void clock_local_time(SYSTEMTIME* out);
// Seconds since 1970-01-01 00:00:00 UTC now (for file stamps and time()).
int64_t clock_unix_seconds();
// The same in milliseconds.
int64_t clock_unix_ms();
// The time a written file is stamped with: the real time, unless the clock is virtual
// and a script set its time of day (then that virtual time).
int64_t clock_file_stamp_ms();

// Switch to the real clock (the SDL driver) or back to the virtual one.
void clock_use_real(bool real);
bool clock_is_real();
// Virtual clock: the date and time of day start now at the real ones, to the whole
// minute (a headless run of the program), and move on as the virtual clock does until a
// `clock` line sets them (a time set before is forgotten).
void clock_start_at_real_date();
// Whether the virtual time of day was set (a script's `clock` line).
bool clock_was_set();
// Virtual clock only: sets the local date and time (the script's `clock` line).
void clock_set_local(const SYSTEMTIME& when);
// Virtual clock only: moves time forward by `ms` milliseconds.
void clock_advance(uint64_t ms);

}  // namespace kr
