// How the text command cuts its buffer into lines and where each next line starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text_commands.h"

namespace {

// Checks two parts of the text command: cutting a buffer into lines, and placing the next line.
// lines_of calls text_split_line from offset 0 until it returns false; the call moves the offset
// on itself, so the same variable must be passed back each time.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    std::string line;
    while (text_split_line(text, &at, &line)) out.push_back(line);
    return out;
}

// A run of 264 characters gives lines of 254 and 10.
TEST(TextLines, BufferSplitsAtLineEndsAndEvery254Characters) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"three lines", "North\r\nwing\r\nstairs", {"North", "wing", "stairs"}},
        {"bare CR and LF", "a\rb\nc", {"a", "b", "c"}},
        {"empty line kept", "a\r\n\r\nb", {"a", "", "b"}},
        {"long line", std::string(254, 'x') + std::string(10, 'y'), {std::string(254, 'x'), std::string(10, 'y')}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.text), c.lines) << c.name;
}

// The step is 100 x (1 + 0.5) = 150: down from y 1000 to 850 unturned, and right from x 1000 to
// 1150 at 90 degrees.
TEST(TextLines, NextLineIsHeightTimesOnePlusSpacingBelowInTheTextsFrame) {
    struct Case {
        double rotation;
        KRO_DD_POINT expected;
    } cases[] = {
        {0, {1000, 850}},   // 100 x 1.5 below
        {90, {1150, 1000}},  // turned: to the right
        {180, {1000, 1150}},
    };
    for (const Case& c : cases) {
        KRO_TEXT_INFO info{};
        info.height = 100;
        info.line_spacing = 0.5;
        info.rotation = c.rotation;
        const KRO_DD_POINT next = text_next_line(KRO_DD_POINT{1000, 1000}, info);
        EXPECT_EQ(next.x, c.expected.x) << c.rotation;
        EXPECT_EQ(next.y, c.expected.y) << c.rotation;
    }
}

}  // namespace
