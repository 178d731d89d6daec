// The command line and the main loop: options and their values, the first plain word,
// the drawings opened at the start and printed, -X libraries, the command classes, and
// the automatic save on the driver clock.
#include <dlfcn.h>
#include <sys/stat.h>

#include <vector>

#include "shell/cmdline.h"
#include "core/command_class.h"
#include "macro/macro_host.h"
#include "macro/macro_windows.h"
#include "plot/plot_command.h"
#include "plot/plot_log.h"
#include "plot/plot_setup.h"
#include "plot/plot_text.h"
#include "shell/drawing_context.h"
#include "shell/main_loop.h"
#include "frame_fixture.h"
#include "win32.h"
#include "kr/clock.h"

namespace {
// A drawing's name without its extension (a reused "Untitled" drawing keeps it).
std::string base_name(const std::string& name) { return name.substr(0, name.rfind('.')); }
}  // namespace

// This program's drawing opener, macro editor and print command take the place of the
// library's: they note what they were asked, and the opener opens a window named so.
namespace {
std::vector<std::string> g_opened, g_edited, g_printed;
int32_t g_open_result = 0;
}  // namespace

int32_t drawing_open_file(const char* name, int16_t, int16_t) {
    g_opened.push_back(name);
    if (g_open_result != 0) return g_open_result;
    return dwg_open_window(name) ? 0 : -99;
}

int32_t macro_editor_open(const char* path, int16_t) {
    g_edited.push_back(path);
    return 1;
}

int32_t plot_command(int16_t) {
    g_printed.push_back(cur_krd != nullptr ? base_name(cur_krd->file_name) : "");
    return 0;
}

namespace {

void forget_calls() {
    g_opened.clear();
    g_edited.clear();
    g_printed.clear();
    g_open_result = 0;
}

TEST(CommandLine, Options) {
    struct Case {
        const char* line;
        char letter;
        int16_t present;
        const char* value;
    };
    const Case cases[] = {
        {"-Uabc", 'U', 1, "abc"},
        {"-U abc", 'U', 1, " abc"},            // the value starts right after the letter
        {"-Dplan.zrd -Uxy1", 'D', 1, "plan.zrd -Uxy1"},
        {"/Dplan.zrd", 'D', 1, "plan.zrd"},
        {"x -P", 'P', 0, ""},                   // at the end of the line: absent
        {"-P-D", 'P', 0, ""},                   // followed by another option: absent
        {"-P/D", 'P', 0, ""},
        {"a-Dplan.zrd", 'D', 0, ""},            // not at the start of a word
        {"-dplan.zrd", 'D', 0, ""},             // letters are matched exactly
        {"-P -Pplan.zrd", 'P', 1, " -Pplan.zrd"},  // a blank after the letter starts the value
        {"-D/home/u/plan.zrd", 'D', 1, "/home/u/plan.zrd"},  // a Linux path is a value, no option
        {"-D/Users/x.zrd -Uabc", 'D', 1, "/Users/x.zrd -Uabc"},
        {"-D/Uabc", 'D', 0, ""},                 // "/U" is the next option
        {"\"-Dmy plan.zrd\" -Uabc", 'D', 1, "\"my plan.zrd\" -Uabc"},  // quoted whole: the quote leads
        {"x \"-Uab c\"", 'U', 1, "\"ab c\""},
        {"", 'U', 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        char value[kCmdlineSize];
        EXPECT_EQ(cmdline_option(c.line, c.letter, value), c.present);
        EXPECT_STREQ(value, c.value);
    }
}

TEST(CommandLine, FirstFile) {
    struct Case {
        const char* line;
        const char* path;
        const char* rest;
    };
    const Case cases[] = {
        {"  plan.zrd", "plan.zrd", ""},
        {"plan.zrdx more", "plan.zrd", "x more"},  // the extension is cut to four characters
        {"C:\\plans\\site.zml", "C:\\plans\\site.zml", ""},
        {"readme", "readme", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        char line[kCmdlineSize], path[260];
        std::strcpy(line, c.line);
        EXPECT_EQ(cmdline_first_file(line, path), 0);  // none of them exists
        EXPECT_STREQ(path, c.path);
        EXPECT_STREQ(line, c.rest);
    }
}

TEST(CommandLine, CommandClasses) {
    struct Case {
        int16_t id, cls;
    };
    const Case cases[] = {{0, 0},     {49, 0},     {50, 50},     {99, 50},      {100, 100}, {199, 100},
                          {200, 200}, {999, 200},  {1000, 1000}, {4099, 1000},  {8001, 1000}, {-5, 0}};
    for (const Case& c : cases) EXPECT_EQ(command_class(c.id), c.cls) << c.id;
}

TEST_F(FrameRun, DrawingsAndMacrosNamedOnTheCommandLine) {
    struct Case {
        const char* line;
        std::vector<std::string> opened, edited;
    };
    const Case cases[] = {
        {"-Dfirst.zrd -Dsecond.zrd -Utst", {"first.zrd", "second.zrd"}, {}},
        {"-D first.zrd -Utst -D  second.zrd", {"first.zrd", "second.zrd"}, {}},  // names after blanks
        {"plan.ZRD", {"plan.ZRD"}, {}},
        {"Scripts/Tools.ZML", {}, {"Scripts/Tools.ZML"}},  // the name as given: folders keep their spelling
        {"-Utst plan.zrd", {"plan.zrd"}, {}},  // options before the file
        {"-Utst -Mrun.zml", {}, {}},          // no plain word: an option is no file
        {"notes.txt", {}, {}},
        {"a.b", {}, {}},  // four characters or fewer: nothing
        // A name with blanks comes quoted as one argument: it is one name.
        {"\"-Dmy plan.zrd\" -Utst", {"my plan.zrd"}, {}},
        {"-D \"my plan.zrd\" \"-Dsite two.zrd\"", {"my plan.zrd", "site two.zrd"}, {}},
        {"-Utst \"my plan.zrd\"", {"my plan.zrd"}, {}},
        {"\"-Mmy macro.zml\"", {}, {}},  // a quoted option is no plain word
        {"-D/home/u/plan.zrd -Dx.zrd", {"/home/u/plan.zrd", "x.zrd"}, {}},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        forget_calls();
        char line[kCmdlineSize];
        std::strcpy(line, c.line);
        cmdline_open_files(line);
        EXPECT_EQ(g_opened, c.opened);
        EXPECT_EQ(g_edited, c.edited);
        // The last drawing opened is the current one.
        if (!c.opened.empty()) {
            EXPECT_EQ(base_name(cur_krd->file_name), base_name(c.opened.back()));
        }
    }
}

// What cannot be opened is told, never dropped or waited on: a name too long for a path,
// and a pipe under a drawing's name.
TEST_F(FrameRun, NamesThatCannotBeOpenedAreTold) {
    start();
    ASSERT_EQ(mkfifo((home_ + "/pipe.zrd").c_str(), 0666), 0);
    ASSERT_TRUE(SetCurrentDirectory(home_.c_str()));
    struct Case {
        std::string line;
        std::string box;
    };
    const std::string long_name(1000, 'a');
    const Case cases[] = {
        {"-D" + long_name + ".zrd", "File name too long: " + long_name.substr(0, 60) + "..."},
        {"-Dpipe.zrd", "Not a file that can be opened: pipe.zrd"},
        {"pipe.zrd", "Not a file that can be opened: pipe.zrd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 20));
        forget_calls();
        kr::message_box_log_clear();
        script("answer ok\n");
        char line[kCmdlineSize];
        std::snprintf(line, sizeof line, "%s", c.line.c_str());
        cmdline_open_files(line);
        EXPECT_TRUE(g_opened.empty());
        ASSERT_EQ(kr::message_box_log().size(), 1u);
        EXPECT_EQ(last_box().text, c.box);
    }
}

TEST_F(FrameRun, PrintOnTheCommandLinePrintsTheNamedDrawing) {
    struct Case {
        const char* line;
        int32_t open_result;
        std::vector<std::string> opened, printed;
    };
    const Case cases[] = {
        {"-Utst -Pplan.zrd", 0, {"plan.zrd"}, {"plan"}},
        {"-Utst -P plan.zrd", 0, {"plan.zrd"}, {"plan"}},  // the name after a blank is still the name
        {"-Utst -Pmissing.zrd", -99, {"missing.zrd"}, {}},  // not opened: nothing else is printed
        {"-Utst -P", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        start(c.line);
        forget_calls();
        g_open_result = c.open_result;
        script("");
        EXPECT_EQ(app_run(c.line), 1);
        EXPECT_EQ(g_opened, c.opened);
        EXPECT_EQ(g_printed, c.printed);
        stop();
    }
}

// The box says the program cannot continue when the active font does not load: the
// start ends there, before anything is opened, and the loop never runs.
TEST_F(FrameRun, AnActiveFontThatCannotLoadEndsTheStart) {
    start("-Utst -Dplan.zrd");
    forget_calls();
    std::snprintf(cur_settings->font_names[cur_settings->font_slot], sizeof cur_settings->font_names[0], "%s",
                  "NOFONT.FNT");
    kr::message_box_log_clear();
    script("answer ok \"KORVELIN cannot continue\"\n");
    EXPECT_EQ(app_run("-Utst -Dplan.zrd"), 0);
    EXPECT_EQ(kr::message_box_log().size(), 1u);
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(FrameRun, MacroAndLibraryOptionsRunOnceTheLoopWaits) {
    start("-Utst -Mmissing.zml -Xinit");
    script(
        "answer ok \"Cannot open macro file- missing.zml\"\n"
        "answer ok \"requires both DLL name and entry point\"\n");
    EXPECT_EQ(app_run("-Utst -Mmissing.zml -Xinit"), 1);
    EXPECT_STREQ(app->command_line, "-Utst -Mmissing.zml -Xinit");
    EXPECT_EQ(kr::message_box_log().size(), 2u);
    EXPECT_EQ(last_box().caption, "");  // the -X warning has no caption text and no owner
    EXPECT_FALSE(last_box().owner);
}

// A program folder of its own holding the user library of the dispatcher's tests.
class LibraryOption : public FrameRun {
protected:
    void SetUp() override {
        FrameRun::SetUp();
        old_program_ = std::getenv("KR_PROGRAM_DIR") ? std::getenv("KR_PROGRAM_DIR") : "";
        program_ = dir_ + "/program";
        elsewhere_ = dir_ + "/elsewhere";
        char self[4096] = "";
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        const std::string exe = self;
        const std::string built = exe.substr(0, exe.find_last_of('/')) + "/dispatch_fixture/libkr_usertool.so";
        ASSERT_EQ(std::system(("mkdir -p '" + program_ + "' '" + elsewhere_ + "' && cp '" + built + "' '" +
                               program_ + "/libusertool.so' && cp '" + built + "' '" + elsewhere_ +
                               "/libelsewhere.so'")
                                  .c_str()),
                  0);
        setenv("KR_PROGRAM_DIR", program_.c_str(), 1);
        log_ = dir_ + "/calls.log";
        setenv("KR_USERTOOL_LOG", log_.c_str(), 1);
    }
    void TearDown() override {
        setenv("KR_PROGRAM_DIR", old_program_.c_str(), 1);
        unsetenv("KR_USERTOOL_LOG");
        FrameRun::TearDown();
    }
    std::string calls() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool loaded(const char* name) { return static_cast<bool>(GetModuleHandle(name)); }
    std::string old_program_, program_, elsewhere_, log_;
};

TEST_F(LibraryOption, EntryPointOfALibrary) {
    cmdline_call_library("Done usertool.dll");
    EXPECT_EQ(calls(), "Done\n");
    EXPECT_FALSE(loaded("usertool"));  // it answered 1: unloaded
    cmdline_call_library("Keep   USERTOOL.DLL");
    EXPECT_EQ(calls(), "Done\nKeep\n");
    EXPECT_TRUE(loaded("usertool"));  // kept
    FreeLibrary(GetModuleHandle("usertool"));
    cmdline_call_library("Nope usertool.dll");  // no such entry: nothing
    EXPECT_EQ(calls(), "Done\nKeep\n");
    // A name without a folder is looked for in the program folder only, never beside the
    // current folder or on a search path.
    ASSERT_EQ(chdir(elsewhere_.c_str()), 0);
    cmdline_call_library("Done elsewhere.dll");
    cmdline_call_library("Done ./libelsewhere.so");
    EXPECT_EQ(calls(), "Done\nKeep\n");
    // A full path is loaded as given.
    cmdline_call_library(("Done " + elsewhere_ + "/libelsewhere.so").c_str());
    EXPECT_EQ(calls(), "Done\nKeep\nDone\n");
    ASSERT_EQ(chdir("/"), 0);
}

TEST_F(FrameRun, AutomaticSaveFollowsThePeriodOnTheDriverClock) {
    start();
    struct Step {
        int16_t period;
        int16_t read_only;
        uint64_t advance_ms;  // before the turn
        bool due;
    };
    const Step steps[] = {
        {0, 0, 3600000, false},  // period 0: never
        {-1, 0, 0, false},       // (the last automatic save is now)
        {5, 0, 0, false},
        {5, 0, 299000, false},
        {5, 0, 1000, false},  // exactly five minutes: not more than
        {5, 0, 1000, true},
        {5, 0, 1000, false},  // counted again from the save
        {5, 1, 600000, false},  // a read-only drawing is never saved automatically
        {5, 0, 0, true},
    };
    app->autosave_time = static_cast<int32_t>(kr::clock_unix_seconds());
    for (const Step& s : steps) {
        if (s.period < 0) {
            app->autosave_time = static_cast<int32_t>(kr::clock_unix_seconds());
            continue;
        }
        kr::clock_advance(s.advance_ms);
        app->autosave_period = s.period;
        cur_krd->read_only = s.read_only;
        app->autosave_state = 0;
        app->last_event_kind = 0;
        EXPECT_EQ(autosave_due(), s.due);
        EXPECT_EQ(app->autosave_state, s.due ? 1 : 0);
        EXPECT_EQ(app->last_event_kind, s.due ? 4 : 0);
        if (s.due) {
            EXPECT_EQ(app->event_command, 1801);
        }
    }
}

}  // namespace
