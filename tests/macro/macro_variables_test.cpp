// The debugger's variable windows: how numbers and texts are shown, and the listing of a
// running macro's locals and globals (arrays and records with the scope written once).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "macro/macro_host.h"
#include "macro/macro_variables.h"
#include "zml/zml.h"

namespace {

struct NumberCase {
    double value;
    // Significant digits to keep: 1234567 at 6 rounds to 1.23457E+6. In the cases below an
    // exponent is written with E at 6 digits and with D at 15.
    int digits;
    const char* text;
};

// What the macro's callback saw in the listing.
std::string g_locals, g_globals;

// Every statement: the last listing taken inside main is kept.
int32_t capture(int32_t) {
    const std::string locals = macro_variables_text(0);
    // A listing without xs was not taken in main's scope and is skipped. The globals are read at
    // the same stop, so both texts show one moment of the run.
    if (locals.find("xs") != std::string::npos) {
        g_locals = locals;
        g_globals = macro_variables_text(1);
    }
    // After a 0 the macro goes on to its later statements; the 5 and 3 expected in the listing
    // depend on that.
    return 0;
}

}  // namespace

TEST(MacroVariables, NumbersShowTheirSignificantDigits) {
    const NumberCase cases[] = {
        {0.5, 6, ".5"},           {-2.0, 6, "-2"},         {1234567.0, 6, "1.23457E+6"}, {0.0, 6, "0"},
        {0.001, 6, ".001"},       {12.25, 15, "12.25"},    {1e20, 15, "1D+20"},         {123456, 6, "123456"},
        {0.000001234, 6, "1.234E-6"}, {-0.25, 15, "-.25"}, {100, 15, "100"},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(macro_number_text(c.value, c.digits), c.text) << c.value;
}

TEST(MacroVariables, ValuesCarryTheirSuffixAndLongTextsAreCut) {
    const char* suffix = nullptr;
    EXPECT_EQ(macro_value_text("float", "0.5", &suffix), ".5");
    EXPECT_STREQ(suffix, "!");
    EXPECT_EQ(macro_value_text("long", "-7", &suffix), "-7");
    EXPECT_STREQ(suffix, "&");
    EXPECT_EQ(macro_value_text("short", "3", &suffix), "3");
    EXPECT_STREQ(suffix, "%");
    EXPECT_EQ(macro_value_text("double", "2.5", &suffix), "2.5");
    EXPECT_STREQ(suffix, "#");
    EXPECT_EQ(macro_value_text("string", "\"\"", &suffix), "\"\"");
    EXPECT_STREQ(suffix, "$");
    const std::string hundred(100, 'x');
    // The quotes are part of the value passed in. A cut text keeps its opening quote and 80
    // characters, and the dots take the place of the closing quote.
    EXPECT_EQ(macro_value_text("string", ("\"" + hundred + "\"").c_str(), &suffix), "\"" + std::string(80, 'x') + "...");
    EXPECT_EQ(macro_value_text("char[8]", "\"ab\"", &suffix), "\"ab\"");
    EXPECT_EQ(macro_value_text("record", "", &suffix), "(unable to display)");
    // The suffix is written even when there is none, so nothing is left over from an earlier call.
    EXPECT_STREQ(suffix, "");
}

TEST(MacroVariables, TheListingWritesEachScopeOnceForAnArrayOrARecord) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("macrovars_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream f(dir / "vars.zml");
        // The bound in xs(2) is the last index, so the array has three elements, 0 to 2. The final
        // print gives the callback another stop after the last assignment.
        f << "dim greeting as string\n"
             "sub main\n"
             "   dim xs(2) as long, p as KRO_DD_POINT\n"
             "   xs(1) = 5\n"
             "   p.x = 3\n"
             "   greeting = \"hi\"\n"
             "   print xs(1)\n"
             "end sub\n";
    }
    const std::string source = (dir / "vars.zml").string();
    ASSERT_EQ(macro_compile(source.c_str(), HWND(), 0), 0);
    char compiled[260];
    macro_compiled_name(source.c_str(), compiled);
    g_locals.clear();
    // The callback must be in place before the run and is taken off after it, so that later runs
    // on the same engine do not call capture.
    ZmlSetCallback(macro_engine_handle(), &capture, 1);
    macro_run_compiled(compiled, 0, nullptr);
    ZmlSetCallback(macro_engine_handle(), nullptr, 0);
    // The lines after the first are indented by eight blanks, the width of "[main]: ", so the
    // names line up. Elements and fields never assigned show 0.
    EXPECT_EQ(g_locals,
              "[main]: xs&(0) = 0\r\n"
              "        xs&(1) = 5\r\n"
              "        xs&(2) = 0\r\n"
              "[main]: p.x& = 3\r\n"
              "        p.y& = 0\r\n");
    EXPECT_EQ(g_globals, "[vars.zml]: greeting$ = \"hi\"\r\n");
    fs::remove_all(dir);
}
