// The driver clock, and the rule that nothing above the platform reads the system clock.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "kr/clock.h"
#include "win32.h"

// The steps build on each other: the clock starts untouched, is advanced once, has its time of day
// set, then is advanced again. Each check holds only for the state the lines above it left behind.
TEST(Clock, VirtualStartAdvanceAndTicks) {
    ASSERT_FALSE(kr::clock_is_real());
    // Nothing else in this program advances the clock, so it reads its start.
    SYSTEMTIME t;
    GetLocalTime(&t);
    DWORD t0 = GetTickCount();
    EXPECT_EQ(t.wYear, 2026);
    EXPECT_EQ(t.wMonth, 1);
    EXPECT_EQ(t.wDay, 5);
    EXPECT_EQ(t.wDayOfWeek, 1);  // a Monday
    EXPECT_EQ(t.wHour, 9);
    EXPECT_EQ(t.wMinute, 0);
    EXPECT_EQ(t.wSecond, 0);
    EXPECT_EQ(GetTickCount(), t0);  // still: time moves only when told
    // In milliseconds this is 86400000 + 3600000 + 60000 + 1500, which takes 09:00:00 on the 5th
    // to 10:01:01.500 on the 6th.
    kr::clock_advance(90061500);      // 1 day, 1 hour, 1 minute, 1.5 seconds
    EXPECT_EQ(GetTickCount() - t0, 90061500u);
    GetLocalTime(&t);
    EXPECT_EQ(t.wDay, 6);
    EXPECT_EQ(t.wHour, 10);
    EXPECT_EQ(t.wMinute, 1);
    EXPECT_EQ(t.wSecond, 1);
    EXPECT_EQ(t.wMilliseconds, 500);
    SYSTEMTIME utc;
    GetSystemTime(&utc);  // the tests run in UTC
    EXPECT_EQ(utc.wHour, t.wHour);
    // Whole seconds only: the half second is dropped.
    EXPECT_EQ(kr::clock_unix_seconds(), 1767693661);  // 2026-01-06 10:01:01 UTC

    // Setting the time of day leaves the ticks alone.
    SYSTEMTIME set = {1999, 12, 0, 31, 23, 59, 59, 0};
    // The weekday is passed as 0 but reads back as 5 (Friday), so it is worked out from the date
    // and not taken from the caller.
    kr::clock_set_local(set);
    EXPECT_EQ(GetTickCount() - t0, 90061500u);
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 1999);
    EXPECT_EQ(t.wDayOfWeek, 5);
    // One second past 23:59:59 must carry through minute, hour, day, month and year.
    kr::clock_advance(1000);
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2000);
    EXPECT_EQ(t.wMonth, 1);
    EXPECT_EQ(t.wDay, 1);
}

TEST(Clock, FileTimesConvert) {
    struct Case {
        SYSTEMTIME st;
        uint64_t ft;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
        {{2000, 2, 2, 29, 12, 30, 15, 250}, 125963010152500000ull},
        {{2026, 1, 1, 5, 9, 0, 0, 0}, 134120772000000000ull},
    };
    // The expected values count 100 ns steps from 1601: the 1970 row is 11644473600 seconds times
    // 10000000.
    for (const Case& c : cases) {
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, c.ft) << c.st.wYear;
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        // SYSTEMTIME is eight 16-bit fields without padding, so memcmp compares them all. The
        // weekdays in the table must therefore be right too.
        EXPECT_EQ(std::memcmp(&back, &c.st, sizeof back), 0) << c.st.wYear;
    }
    // 2001 is not a leap year, so 29 February must be refused, not rolled over to 1 March.
    SYSTEMTIME bad = {2001, 2, 0, 29, 0, 0, 0, 0};
    FILETIME ft;
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Clock, RealClockOnRequest) {
    kr::clock_use_real(true);
    EXPECT_TRUE(kr::clock_is_real());
    EXPECT_GT(kr::clock_unix_seconds(), 1700000000);  // later than the end of 2023
    // The setting outlives the test, so the virtual clock is put back for tests that run later in
    // the same process.
    kr::clock_use_real(false);
}

TEST(Clock, NothingAboveThePlatformReadsTheSystemClock) {
    // A bare time( or std::time( matches, but a call whose name merely ends in it (mtime(), or a
    // member call after a dot or an arrow, does not.
    const std::regex forbidden(
        R"((^|[^A-Za-z0-9_.>])time\s*\(|system_clock|steady_clock|high_resolution_clock|gettimeofday|clock_gettime|localtime)");
    std::string hits;
    for (const char* area : {"brim", "lumerk", "strings", "quillan", "kr_assoc", "ostrel", "tesserix", "host", "outside"}) {
        std::filesystem::path root = std::filesystem::path(KR_SOURCE_DIR) / area;
        if (!std::filesystem::exists(root)) continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            std::string ext = e.path().extension().string();
            if (ext != ".cpp" && ext != ".c" && ext != ".h" && ext != ".hpp" && ext != ".cc") continue;
            std::ifstream in(e.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                // Text after // is dropped, so a line comment may name these clocks. Without a //
                // find gives npos and the whole line is kept. Block comments are still searched.
                std::string code = line.substr(0, line.find("//"));
                if (std::regex_search(code, forbidden)) hits += e.path().string() + ":" + std::to_string(n) + ": " + line + "\n";
            }
        }
    }
    EXPECT_EQ(hits, "") << "read the driver clock (kr/clock.h, GetLocalTime, GetTickCount) instead";
}
