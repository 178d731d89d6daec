// The compiler's faults, one at a time: each is reported with its file, line and column,
// and only the first fault of a macro is reported (what follows a fault is mostly that
// fault seen again). Nesting past the limit is a fault like any other, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "zml_harness.h"

namespace {

struct Case {
    const char* source;
    const char* report;
};

std::string compiled(const std::string& source) {
    zmltest::Harness h;
    std::filesystem::path zmx;
    const int32_t r = h.compile(source, zmx);
    if (r == 0) return "compiled";
    if (std::filesystem::exists(zmx)) return "a .zmx was left behind";
    return h.reports;
}

TEST(ZmlCompileFaults, EachFaultIsReportedWithItsPlace) {
    const Case cases[] = {
        {"dim a as long\ndim a as long\n", "t.zml:2:5: 'a' is already declared\n"},
        {"dim p as NO_SUCH_TYPE\n", "t.zml:1:10: unknown type 'NO_SUCH_TYPE'\n"},
        {"dim a as long\nsub main\n   a = \"text\"\nend sub\n",
         "t.zml:3:8: type mismatch: an integer expected, found a string\n"},
        {"dim s as string\nsub main\n   s = 5\nend sub\n",
         "t.zml:3:8: type mismatch: a string expected, found an integer\n"},
        {"sub main\n   b = 1\nend sub\n", "t.zml:2:4: unknown name 'b'\n"},
        {"dim a as long\nsub main\n   a = 1 +\nend sub\n", "t.zml:3:11: value expected, found the end of the line\n"},
        {"sub main\n   call nosuch(1)\nend sub\n", "t.zml:2:9: unknown name 'nosuch'\n"},
        {"dim a as long\nsub main\n   a = sqr(\"x\")\nend sub\n", "t.zml:3:12: type mismatch: a number expected\n"},
        {"dim a as long\nsub main\n   a.x = 1\nend sub\n", "t.zml:3:6: '.' after something that is not a record\n"},
        {"dim a as long\nsub main\n   if a then\n      a = 2\nend sub\n", "t.zml:3:4: 'end if' missing\n"},
        {"dim a as long\nsub main\n   a = len(1, 2)\nend sub\n", "t.zml:3:8: 'len' takes 1 argument(s)\n"},
        // A built-in in an argument of another: the fault is placed at the outer one's
        // own argument.
        {"dim s as string\nsub main\n   s = mid$(s, 4, chr$(0) + \"b\")\nend sub\n",
         "t.zml:3:19: type mismatch: a number expected\n"},
        {"dim s as string\nsub main\n   s = left$(chr$(65), \"x\")\nend sub\n",
         "t.zml:3:24: type mismatch: a number expected\n"},
        {"sub main\n   print \"unterminated\nend sub\n", "t.zml:2:10: text without its closing quote\n"},
        {"dim a as long\nsub main\n   a = 3 $ 4\nend sub\n", "t.zml:3:10: unexpected character '$'\n"},
        {"dim a as long\nsub main\n   a = 3 4\nend sub\n", "t.zml:3:10: end of statement expected, found '4'\n"},
        {"sub main\n   exit for\nend sub\n", "t.zml:2:9: 'exit for' outside such a loop\n"},
        {"dim a as long\nsub main\n   a = twice(1, 2)\nend sub\nfunction twice(v as long) as long\n   twice = v\n"
         "end function\n",
         "t.zml:3:17: too many arguments for 'twice'\n"},
        {"sub main\nend sub\nsub main\nend sub\n", "t.zml:3:1: 'main' is defined twice\n"},
        // A function that takes a record of one type takes no other variable.
        {"dim p as KRO_DD_POINT\nsub main\n   call KroGetDwgInfo(p)\nend sub\n",
         "t.zml:3:23: argument 1 of 'KroGetDwgInfo' must be a variable of type KRO_DWG_INFO\n"},
        {"dim n as long\nsub main\n   call KroGetWorldExtents(n)\nend sub\n",
         "t.zml:3:28: argument 1 of 'KroGetWorldExtents' must be a variable of type KRO_WORLD_RECT\n"},
        {"sub main\nend sub\nend sub\n", "t.zml:3:1: 'end' without the statement it closes\n"},
        {"sub main\n   dim i as long\n   while i < 3\n      i = i + 1\nend sub\n", "t.zml:3:4: 'wend' missing\n"},
        {"sub other\n   for i = 1 to 2\n   next\nend sub\n", "t.zml:2:8: unknown name 'i'\n"},
        {"function f(x as long) as long\n   exit sub\nend function\n", "t.zml:2:9: 'exit function' expected\n"},
        {"function f(x as long) as long\n   return\nend function\n", "t.zml:2:10: 'return' in a function needs its value\n"},
        {"next\n", "t.zml:1:1: 'next' without the statement it closes\n"},
        {"wend\n", "t.zml:1:1: 'wend' without the statement it closes\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(compiled(c.source), c.report) << c.source;
}

// An include that comes back to a file being included is named as such, not left to
// show as the definitions it repeats ("'main' is defined twice").
TEST(ZmlCompileFaults, AnIncludeCycleNamesTheInclude) {
    const struct {
        const char* main;
        const char* other;  // other.zmh
        const char* report;
    } cases[] = {
        {"'$INCLUDE 't.zml'\nsub main\nend sub\n", "", "t.zml:1:1: file includes itself: t.zml\n"},
        {"'$INCLUDE 'other.zmh'\nsub main\nend sub\n", "'$INCLUDE 'other.zmh'\n",
         "other.zmh:1:1: file includes itself: other.zmh\n"},
        {"'$INCLUDE 'other.zmh'\nsub main\nend sub\n", "dim n as long\n'$INCLUDE 't.zml'\n",
         "other.zmh:2:1: include cycle: t.zml includes other.zmh includes t.zml\n"},
    };
    for (const auto& c : cases) {
        zmltest::Harness h;
        zmltest::write_text(h.dir / "other.zmh", c.other);
        std::filesystem::path zmx;
        EXPECT_NE(h.compile(c.main, zmx), 0) << c.main;
        EXPECT_EQ(h.reports, c.report) << c.main;
    }
}

// Of several faults only the first is reported, also when the lexer finds a later one
// first or a fault leaves a declared sub without its definition.
TEST(ZmlCompileFaults, OnlyTheFirstFaultIsReported) {
    const Case cases[] = {
        {"dim n as long\nn = \"text\"\nprint m\nfor n = 1 to\n",
         "t.zml:2:5: type mismatch: an integer expected, found a string\n"},
        {"dim a as long\nsub main\n   a = (1 +\n   a = 2 $ 3\n   print \"open\nend sub\n",
         "t.zml:3:12: value expected, found the end of the line\n"},
        {"sub main\n   print \"open\n   a = (1 +\nend sub\n", "t.zml:2:10: text without its closing quote\n"},
        // A fault in an else block, then a second else: nothing more of the if is read.
        {"dim a as long\nsub main\n   if a then\n      a = 1\n   else\n      a = \"x\"\n   else\n      a = 2\n"
         "   end if\nend sub\n",
         "t.zml:6:11: type mismatch: an integer expected, found a string\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(compiled(c.source), c.report) << c.source;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Sources that nest far past the limit, as a generated or hostile macro may: each is
// refused with one fault at the level past the limit; at the limit it compiles and runs.
TEST(ZmlCompileFaults, NestingPastTheLimitIsAFault) {
    const std::string head = "dim a as long\nsub main\n   a = ";
    const std::string tail = "\nend sub\n";
    EXPECT_EQ(compiled(head + repeat("(", 5000) + "1" + repeat(")", 5000) + tail),
              "t.zml:3:264: expression nested deeper than the limit of 256\n");
    EXPECT_EQ(compiled(head + repeat("-", 200000) + "1" + tail),
              "t.zml:3:263: expression nested deeper than the limit of 256\n");
    EXPECT_EQ(compiled(head + repeat("not ", 100000) + "1" + tail),
              "t.zml:3:1028: expression nested deeper than the limit of 256\n");
    EXPECT_EQ(compiled(head + repeat("2^", 100000) + "2" + tail),
              "t.zml:3:519: expression nested deeper than the limit of 256\n");
    EXPECT_EQ(compiled(head + repeat("abs(", 5000) + "1" + repeat(")", 5000) + tail),
              "t.zml:3:1032: expression nested deeper than the limit of 256\n");
    EXPECT_EQ(compiled("dim a as long\nsub main\n" + repeat("if a = 0 then\n", 12000) + "a = 1\n" +
                       repeat("end if\n", 12000) + "end sub\n"),
              "t.zml:260:1: blocks nested deeper than the limit of 256\n");
    EXPECT_EQ(compiled("dim a as long\nsub main\n" + repeat("while a < 1\n", 3000) + "a = 1\n" +
                       repeat("wend\n", 3000) + "end sub\n"),
              "t.zml:260:1: blocks nested deeper than the limit of 256\n");

    // Within the limit: compiled and run.
    zmltest::Harness h;
    EXPECT_EQ(h.compile_and_run("dim a as long\nsub main\n   a = " + repeat("(", 200) + "7" + repeat(")", 200) +
                                "\n" + repeat("if a = 7 then\n", 200) + "print a\n" + repeat("end if\n", 200) +
                                "end sub\n"),
              0)
        << h.reports;
    EXPECT_EQ(h.output, "7\n");
}

}  // namespace
