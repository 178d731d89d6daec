// The driver's clock: virtual unless the real one is asked for. The virtual clock moves
// only when told to, so that a run is the same every time. Its date and time of day
// start at 2026-01-05 09:00:00 local time for the library's own tests; a headless run of
// the program starts them at the real date and time instead (to the minute), unless its
// script sets them. This is the one place that reads the system clock.
#include "kr/clock.h"

#include <chrono>
#include <ctime>

#include "kernel_internal.h"

namespace kr {
namespace {

bool g_real = false;
bool g_started = false;
bool g_set = false;  // a script set the virtual time of day
int64_t g_virtual_unix_ms = 0;  // the virtual time of day, ms since 1970 UTC
uint64_t g_virtual_ticks = 0;   // ms the virtual clock has run
std::chrono::steady_clock::time_point g_real_start;

int64_t unix_ms_of_local(const SYSTEMTIME& t) {
    struct tm tm = {};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&tm)) * 1000 + t.wMilliseconds;
}

void start() {
    if (g_started) return;
    g_started = true;
    g_real_start = std::chrono::steady_clock::now();
    SYSTEMTIME t = {2026, 1, 0, 5, 9, 0, 0, 0};
    g_virtual_unix_ms = unix_ms_of_local(t);
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

void fill(const struct tm& tm, int ms, SYSTEMTIME* out) {
    out->wYear = static_cast<WORD>(tm.tm_year + 1900);
    out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    out->wDay = static_cast<WORD>(tm.tm_mday);
    out->wHour = static_cast<WORD>(tm.tm_hour);
    out->wMinute = static_cast<WORD>(tm.tm_min);
    out->wSecond = static_cast<WORD>(tm.tm_sec);
    out->wMilliseconds = static_cast<WORD>(ms);
}

}  // namespace

uint64_t clock_ms() {
    start();
    if (g_real)
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_real_start).count());
    return g_virtual_ticks;
}

static int64_t system_unix_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t clock_unix_ms() {
    start();
    if (g_real) return system_unix_ms();
    return g_virtual_unix_ms;
}

int64_t clock_file_stamp_ms() {
    start();
    // A file's time is read by other programs (make, backups): only a time the script
    // chose stands in for the real one there.
    if (g_real || g_set) return clock_unix_ms();
    return system_unix_ms();
}

int64_t clock_unix_seconds() { return floor_div(clock_unix_ms(), 1000); }

void clock_local_time(SYSTEMTIME* out) {
    int64_t ms = clock_unix_ms();
    time_t secs = static_cast<time_t>(floor_div(ms, 1000));
    struct tm tm = {};
    localtime_r(&secs, &tm);
    fill(tm, static_cast<int>(ms - static_cast<int64_t>(secs) * 1000), out);
}

void clock_use_real(bool real) {
    start();
    g_real = real;
}

bool clock_is_real() { return g_real; }

void clock_start_at_real_date() {
    start();
    // To the whole minute: what the program works out from times of day (five minutes
    // since the last automatic save, the minutes of editing) then comes out as the
    // script's waits alone give it, on every machine and however busy.
    const int64_t now = system_unix_ms();
    g_virtual_unix_ms = now - (now % 60000 + 60000) % 60000;
    g_set = false;  // a run starts at the real date, whatever an earlier one set
}

bool clock_was_set() { return g_set; }

void clock_set_local(const SYSTEMTIME& when) {
    start();
    g_set = true;
    g_virtual_unix_ms = unix_ms_of_local(when);
}

void clock_advance(uint64_t ms) {
    start();
    g_virtual_ticks += ms;
    g_virtual_unix_ms += static_cast<int64_t>(ms);
}

}  // namespace kr

DWORD GetTickCount() { return static_cast<DWORD>(kr::clock_ms()); }

void GetLocalTime(LPSYSTEMTIME time) {
    if (time) kr::clock_local_time(time);
}

void GetSystemTime(LPSYSTEMTIME time) {
    if (time == nullptr) return;
    int64_t ms = kr::clock_unix_ms();
    time_t secs = static_cast<time_t>(kr::floor_div(ms, 1000));
    struct tm tm = {};
    gmtime_r(&secs, &tm);
    kr::fill(tm, static_cast<int>(ms - static_cast<int64_t>(secs) * 1000), time);
}

namespace {

// Days from 1601-01-01 to the given date (proleptic Gregorian), by the civil-from-days
// count of days since 1970 shifted by the 134774 days between the two epochs.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 134774;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

BOOL SystemTimeToFileTime(const SYSTEMTIME* t, FILETIME* ft) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t == nullptr || ft == nullptr) return kr::fail(ERROR_INVALID_PARAMETER);
    if (t->wYear < 1601 || t->wYear > 30827 || t->wMonth < 1 || t->wMonth > 12 || t->wDay < 1 ||
        t->wDay > kDays[t->wMonth - 1] + (t->wMonth == 2 && leap(t->wYear)) || t->wHour > 23 || t->wMinute > 59 ||
        t->wSecond > 59 || t->wMilliseconds > 999)
        return kr::fail(ERROR_INVALID_PARAMETER);
    int64_t days = days_from_civil(t->wYear, t->wMonth, t->wDay);
    uint64_t ms = static_cast<uint64_t>(days) * 86400000ull + t->wHour * 3600000ull + t->wMinute * 60000ull +
                  t->wSecond * 1000ull + t->wMilliseconds;
    uint64_t v = ms * 10000ull;
    ft->dwLowDateTime = static_cast<DWORD>(v);
    ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME t) {
    if (ft == nullptr || t == nullptr) return kr::fail(ERROR_INVALID_PARAMETER);
    uint64_t v = (static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
    if (v >> 63) return kr::fail(ERROR_INVALID_PARAMETER);
    uint64_t ms = v / 10000ull;
    int64_t days = static_cast<int64_t>(ms / 86400000ull);
    uint64_t rest = ms % 86400000ull;
    // civil from days (since 1970) after moving the epoch back to 1970
    int64_t z = days - 134774 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    t->wYear = static_cast<WORD>(y + (m <= 2));
    t->wMonth = static_cast<WORD>(m);
    t->wDay = static_cast<WORD>(d);
    t->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    t->wHour = static_cast<WORD>(rest / 3600000);
    t->wMinute = static_cast<WORD>(rest / 60000 % 60);
    t->wSecond = static_cast<WORD>(rest / 1000 % 60);
    t->wMilliseconds = static_cast<WORD>(rest % 1000);
    return TRUE;
}
