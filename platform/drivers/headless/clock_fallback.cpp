// A virtual clock for headless runs while the kernel's clock is not in the library. The
// definitions are weak: the kernel's own take their place as soon as they are linked.
#include <ctime>

#include "kr/clock.h"

namespace kr {
namespace {

uint64_t g_ms = 0;
// 2026-01-05 09:00:00, the virtual clock's start, as seconds since 1970 (local = UTC).
int64_t g_start_seconds = 1767603600;

}  // namespace

// least form: the virtual clock only; no real clock, no local time zone.
__attribute__((weak)) uint64_t clock_ms() { return g_ms; }

// least form: local time is taken as UTC.
__attribute__((weak)) void clock_local_time(SYSTEMTIME* out) {
    time_t seconds = static_cast<time_t>(g_start_seconds + static_cast<int64_t>(g_ms / 1000));
    struct tm parts;
    gmtime_r(&seconds, &parts);
    *out = SYSTEMTIME{static_cast<WORD>(parts.tm_year + 1900), static_cast<WORD>(parts.tm_mon + 1),
                      static_cast<WORD>(parts.tm_wday), static_cast<WORD>(parts.tm_mday),
                      static_cast<WORD>(parts.tm_hour), static_cast<WORD>(parts.tm_min),
                      static_cast<WORD>(parts.tm_sec), static_cast<WORD>(g_ms % 1000)};
}

__attribute__((weak)) int64_t clock_unix_seconds() { return g_start_seconds + static_cast<int64_t>(g_ms / 1000); }

// least form: the real clock is not there; the clock stays virtual.
__attribute__((weak)) void clock_use_real(bool) {}
__attribute__((weak)) bool clock_is_real() { return false; }

__attribute__((weak)) void clock_set_local(const SYSTEMTIME& when) {
    struct tm parts {};
    parts.tm_year = when.wYear - 1900;
    parts.tm_mon = when.wMonth - 1;
    parts.tm_mday = when.wDay;
    parts.tm_hour = when.wHour;
    parts.tm_min = when.wMinute;
    parts.tm_sec = when.wSecond;
    g_start_seconds = static_cast<int64_t>(timegm(&parts)) - static_cast<int64_t>(g_ms / 1000);
}

__attribute__((weak)) void clock_advance(uint64_t ms) { g_ms += ms; }

}  // namespace kr
