// The macro host: runs and their results, the command line's compile, journal
// playback ranges, the breakpoint table and the macro key file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_ini.h"
#include "kr/driver.h"
#include "kr/input.h"
#include "kr/script.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/breakpoints.h"
#include "macro/macro_commands.h"
#include "macro/macro_host.h"
#include "macro/macro_keys.h"
#include "macro/macro_run.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& boxes() {
    static std::vector<std::string> all;
    return all;
}
std::string& printed() {
    static std::string all;
    return all;
}

void write(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}
std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Folder {
    fs::path dir;
    Folder() {
        dir = fs::temp_directory_path() / ("macrohost_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        fs::create_directories(dir);
        boxes().clear();
        printed().clear();
        macro_set_print_sink([](const char* line) { printed() += std::string(line) + "\n"; });
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::string path(const char* name) const { return (dir / name).string(); }
};

}  // namespace

// Boxes are recorded, not shown.
int error_box(const char* text) {
    boxes().push_back(text ? text : "");
    return 1;
}
int32_t ctx_main_window_error_box(const char* text, const char* caption) {
    boxes().push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
    return 1;
}

TEST(MacroRun, ResultsTellWhetherTheMacroRanWell) {
    Folder f;
    write(f.dir / "good.zml", "sub main\n   print \"ran\"\nend sub\n");
    write(f.dir / "bad.zml", "dim z as long\nsub main\n   print 1 \\ z\nend sub\n");
    EXPECT_EQ(KroCompileMacro(f.path("good.zml").c_str()), KRO_OK);
    EXPECT_EQ(KroCompileMacro(f.path("bad.zml").c_str()), KRO_OK);
    write(f.dir / "broken.zml", "sub main\n   print nothing_here\nend sub\n");
    EXPECT_EQ(KroCompileMacro(f.path("broken.zml").c_str()), KRO_ERROR);
    EXPECT_FALSE(fs::exists(f.dir / "broken.zmx"));

    EXPECT_EQ(KroRunMacro(f.path("good.zml").c_str()), KRO_OK);  // the extension given is ignored
    EXPECT_EQ(printed(), "ran\n");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(KroRunMacro(f.path("bad").c_str()), KRO_ERROR);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "ZML Run Error: Error 1001 in procedure bad.zml:main (line 3) - Division by zero");
    EXPECT_EQ(KroRunMacro(""), KRO_ERROR);
    EXPECT_EQ(KroRunMacro(nullptr), KRO_ERROR);
    EXPECT_EQ(KroRunMacro(f.path("missing").c_str()), KRO_ERROR);
    // A compiled file the engine refuses ran nothing: that is never reported as success.
    write(f.dir / "damaged.zmx", read(f.dir / "good.zmx").substr(0, 40));
    boxes().clear();
    EXPECT_EQ(KroRunMacro(f.path("damaged").c_str()), KRO_ERROR);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "ZML Run Error: Run failure: Compiled macro damaged");
    EXPECT_EQ(app->macro_running, 0);
}

TEST(MacroRun, AMacroRunsAnotherAndTheFlagHoldsUntilTheOuterEnds) {
    Folder f;
    write(f.dir / "inner.zml", "sub main\n   print \"inner\"\nend sub\n");
    write(f.dir / "outer.zml", "dim r as short\nsub main\n   r = KroRunMacro(\"" + f.path("inner") +
                                   "\")\n   print \"outer \"; r\nend sub\n");
    ASSERT_EQ(KroCompileMacro(f.path("inner.zml").c_str()), KRO_OK);
    ASSERT_EQ(KroCompileMacro(f.path("outer.zml").c_str()), KRO_OK);
    EXPECT_EQ(KroRunMacro(f.path("outer").c_str()), KRO_OK);
    EXPECT_EQ(printed(), "inner\nouter " + std::to_string(KRO_OK) + "\n");
    EXPECT_EQ(app->macro_running, 0);
    EXPECT_EQ(macro_run_top(), nullptr);
}

TEST(MacroRun, CommandLineCompilesAChangedSourceFirst) {
    Folder f;
    write(f.dir / "m.zml", "sub main\n   print \"first\"\nend sub\n");
    EXPECT_EQ(macro_run_from_command_line(f.path("m.zml").c_str()), KRO_OK);
    EXPECT_TRUE(fs::exists(f.dir / "m.zmx"));
    // A newer source is compiled again.
    write(f.dir / "m.zml", "sub main\n   print \"second\"\nend sub\n");
    fs::last_write_time(f.dir / "m.zmx", fs::last_write_time(f.dir / "m.zml") - std::chrono::seconds(5));
    EXPECT_EQ(macro_run_from_command_line(f.path("m.zml").c_str()), KRO_OK);
    EXPECT_EQ(printed(), "first\nsecond\n");
    char compiled[260];
    macro_compiled_name("C:\\a.b\\name", compiled);
    EXPECT_STREQ(compiled, "C:\\a.b\\name.zmx");
    macro_compiled_name("/x/y.z/m.old.zml", compiled);
    EXPECT_STREQ(compiled, "/x/y.z/m.old.zmx");
}

// Esc pressed while a macro loops stops it once "Abort Run ?" is answered OK, however the
// macro was started: the command line's -M, KroRunMacro (Run Macro and macro keys), and a
// macro run by a macro, where the Esc stops the outer run too. Cancel lets it go on.
TEST(MacroRun, EscStopsALoopingMacroOnEveryRunPath) {
    Folder f;
    // The macro tells the test when to press Esc: at its 2000th and 4000th turn.
    write(f.dir / "loop.zml",
          "dim n as long\nsub main\n   while 1\n      n = n + 1\n"
          "      if n = 2000 or n = 4000 then print \"esc\"\n   wend\nend sub\n");
    write(f.dir / "outer.zml", "dim r as short\nsub main\n   r = KroRunMacro(\"" + f.path("loop") +
                                   "\")\n   while 1\n   wend\nend sub\n");
    ASSERT_EQ(KroCompileMacro(f.path("loop.zml").c_str()), KRO_OK);
    ASSERT_EQ(KroCompileMacro(f.path("outer.zml").c_str()), KRO_OK);
    // The keys go to the window with the focus.
    HWND window = CreateWindow("STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, HWND(), HMENU(),
                               HINSTANCE(), nullptr);
    ASSERT_TRUE(IsWindow(window));
    SetFocus(window);
    macro_set_print_sink([](const char*) {
        kr::input_key(VK_ESCAPE, true);
        kr::input_key(VK_ESCAPE, false);
    });
    struct Case {
        const char* how;
        int32_t (*run)(const std::string& path);
        const char* name;
    } const cases[] = {
        {"-M", [](const std::string& p) { return macro_run_from_command_line((p + ".zml").c_str()); }, "loop"},
        {"KroRunMacro", [](const std::string& p) { return KroRunMacro(p.c_str()); }, "loop"},
        {"a macro's run", [](const std::string& p) { return KroRunMacro(p.c_str()); }, "outer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        kr::message_box_log_clear();
        std::string error;
        ASSERT_EQ(kr::script_open_text("answer cancel \"Abort Run ?\"\nanswer ok \"Abort Run ?\"\n", &error), 0) << error;
        EXPECT_EQ(c.run(f.path(c.name)), KRO_OK);  // stopped by the user: no failure
        ASSERT_EQ(kr::message_box_log().size(), 2u);
        EXPECT_EQ(kr::message_box_log()[0].result, IDCANCEL);
        EXPECT_EQ(kr::message_box_log()[1].result, IDOK);
        EXPECT_TRUE(boxes().empty());  // and no error box
        EXPECT_EQ(app->macro_running, 0);
    }
    DestroyWindow(window);
}

// The macro files the program writes or offers (compiled macros, CAD.KEY, the file
// dialogs' first folder) go to a macro folder the user may write to: the program's own
// MACROS folder, though it is the active one, is passed over.
TEST(MacroKeys, MacroFilesGoToAFolderTheUserMayWriteNeverTheProgramsOwn) {
    Folder f;
    char probe[kPathSize];
    user_files_folder(nullptr, probe);  // the program folder is known from here on
    char saved[8][kPathSize];
    std::memcpy(saved, app->macro_folders, sizeof saved);
    std::snprintf(app->macro_folders[0], kPathSize, "%s", app->program_folder);
    std::snprintf(app->macro_folders[1], kPathSize, "%s", f.dir.string().c_str());
    settings_record* s = cur_settings ? cur_settings : &settings_template;
    const int16_t active = s->macro_folder;
    s->macro_folder = 0;
    char folder[kPathSize];
    macro_user_folder(folder);
    EXPECT_EQ(std::string(folder), f.dir.string());
    s->macro_folder = 1;
    macro_user_folder(folder);
    EXPECT_EQ(std::string(folder), f.dir.string());
    s->macro_folder = active;
    std::memcpy(app->macro_folders, saved, sizeof saved);
}

TEST(MacroRun, TheStalenessQuestionHasItsText) { EXPECT_STRNE(get_string(2802), ""); }

// A playback asked of a macro is held to the journal the run loaded.
TEST(MacroJournal, PlaybackIsClampedToTheJournal) {
    struct Case {
        int32_t records, first, count;
        bool plays;
        int32_t start, n;
    };
    const Case cases[] = {
        {8, 0, 5, true, 0, 5},  {8, 5, 3, true, 5, 3},    {8, 5, 10, true, 5, 3}, {8, 8, 1, false, 0, 0},
        {8, -1, 2, false, 0, 0}, {8, 2, 0, false, 0, 0}, {0, 0, 1, false, 0, 0},  {8, 7, 32767, true, 7, 1},
    };
    for (const Case& c : cases) {
        int32_t start = -1, n = -1;
        EXPECT_EQ(macro_playback_range(c.records, c.first, c.count, &start, &n), c.plays) << c.first << "+" << c.count;
        if (c.plays) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(n, c.n);
        }
    }
    KroPlaybackMessages(1, 0, 5);  // outside a run: nothing happens
}

TEST(MacroBreakpoints, TwentySlotsThenARefusalWithAMessage) {
    boxes().clear();
    macro_breakpoint_clear_all();
    for (int16_t line = 1; line <= kBreakpointSlots; ++line) EXPECT_EQ(macro_breakpoint_set(line), 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(macro_breakpoint_set(21), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], get_string(2097));
    EXPECT_EQ(macro_breakpoint_set(7), 0);
    EXPECT_EQ(boxes()[1], "There is already a breakpoint at line 7");
    EXPECT_EQ(macro_breakpoint_clear(7), 1);
    EXPECT_EQ(macro_breakpoint_set(21), 1);
    int16_t lines[kBreakpointSlots];
    ASSERT_EQ(macro_breakpoint_lines(lines), kBreakpointSlots);
    EXPECT_EQ(lines[6], 21);  // the freed slot took it
    macro_breakpoint_clear_all();
    EXPECT_EQ(macro_breakpoint_lines(lines), 0);
}

TEST(MacroKeys, CodesAndNames) {
    struct Case {
        const char* name;
        int16_t ctrl, shift, code;
        const char* written;
    };
    const Case cases[] = {
        {"f2", 0, 1, 627, "shiftF2"}, {"c", 1, 0, 3, "ctrlC"}, {"1", 0, 1, 33, "!"}, {"home", 0, 0, 703, "?"},
        {"a", 0, 0, 97, "a"},        {"A", 0, 1, 65, "A"},   {"f12", 1, 0, 662, "ctrlF12"}, {"del", 0, 1, 738, "?"},
        {"f13", 0, 0, 0, "?"},       {"xx", 0, 0, 0, "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(macro_key_code(c.name, c.ctrl, c.shift), c.code) << c.name;
        char name[16];
        macro_key_name(c.code, name);
        if (c.code) {
            EXPECT_STREQ(name, c.written) << c.name;
        }
    }
}

TEST(MacroKeys, TheKeyFileIsRewrittenWholeAndShortLinesHideNothing) {
    Folder f;
    const std::string folder = f.dir.string();
    // A short line sits between bindings; the binding after it is still found.
    write(f.dir / "CAD.KEY", " 627 shiftF2 C:\\m\\one.zmx\nshort\n  97   a C:\\m\\with blank.zmx\n");
    char macro[260];
    ASSERT_EQ(macro_key_find(folder.c_str(), 97, macro), 1);
    EXPECT_STREQ(macro, "C:\\m\\with blank.zmx");
    // Binding a key again replaces its line, which moves to the end.
    ASSERT_EQ(macro_key_assign(folder.c_str(), 627, "C:\\m\\two.zmx"), 1);
    EXPECT_EQ(read(f.dir / "CAD.KEY"), "  97   a C:\\m\\with blank.zmx\n 627 shiftF2 C:\\m\\two.zmx\n");
    EXPECT_FALSE(fs::exists(f.dir / "KEYLOCK.TMP"));
    EXPECT_FALSE(fs::exists(f.dir / "CAD.K$0"));
    // While another assignment holds the lock, nothing changes.
    write(f.dir / "KEYLOCK.TMP", "");
    EXPECT_EQ(macro_key_assign(folder.c_str(), 3, "C:\\m\\x.zmx"), 0);
    fs::remove(f.dir / "KEYLOCK.TMP");
    // When the new file cannot be made the old one stays whole.
    fs::create_directory(f.dir / "CAD.K$0");
    const std::string before = read(f.dir / "CAD.KEY");
    EXPECT_EQ(macro_key_assign(folder.c_str(), 3, "C:\\m\\x.zmx"), 0);
    EXPECT_EQ(read(f.dir / "CAD.KEY"), before);
    EXPECT_FALSE(fs::exists(f.dir / "KEYLOCK.TMP"));
}
