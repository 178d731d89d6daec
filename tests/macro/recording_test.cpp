// Pausing and resuming macro recording around work that records nothing itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/file_layer.h"
#include "core/recording.h"
#include "macro/recording.h"

namespace fs = std::filesystem;

namespace {

// A recording into a scratch file; `text()` reads back what reached it.
struct ScratchRecording {
    fs::path dir, source;
    ScratchRecording() {
        dir = fs::temp_directory_path() / ("recording_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        source = dir / "rec.zml";
        std::string s = source.string();
        macro_rec.rec_file = kropen(s.data(), kOpenCreate, kShareDenyAll, 0);
        macro_rec.recording = macro_rec.recording_on = 1;
    }
    ~ScratchRecording() {
        if (macro_rec.rec_file != kNoFile) file_close(macro_rec.rec_file);
        macro_rec.rec_file = kNoFile;
        macro_rec.recording = macro_rec.recording_on = 0;
        fs::remove_all(dir);
    }
    std::string text() {
        file_close(macro_rec.rec_file);
        macro_rec.rec_file = kNoFile;
        std::ifstream f(source, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST(MacroRecording, APauseInsideAPausedCallLeavesRecordingOffUntilTheOuterResume) {
    ScratchRecording r;
    macro_write_line("before\n");
    int16_t outer = 0;
    macro_record_pause(&outer);
    macro_write_line("outer work\n");
    {
        int16_t inner = 0;
        macro_record_pause(&inner);
        macro_write_line("inner work\n");
        macro_record_resume(inner);
    }
    EXPECT_EQ(macro_rec.recording, 0);
    macro_write_line("outer work after the inner call\n");
    macro_record_resume(outer);
    EXPECT_EQ(macro_rec.recording, 1);
    macro_write_line("after\n");
    EXPECT_EQ(r.text(), "before\r\nafter\r\n");  // lines are written with CR LF
}

TEST(MacroRecording, ResumeNeverTurnsOnARecordingThatWasOffOrHasEnded) {
    ScratchRecording r;
    // Not recording when paused: resuming keeps it off.
    macro_rec.recording = 0;
    int16_t saved = 0;
    macro_record_pause(&saved);
    macro_record_resume(saved);
    EXPECT_EQ(macro_rec.recording, 0);
    // The recording ends while paused: resuming does not bring it back.
    macro_rec.recording = 1;
    macro_record_pause(&saved);
    macro_rec.recording_on = 0;
    macro_record_resume(saved);
    EXPECT_EQ(macro_rec.recording, 0);
}

}  // namespace

namespace {

TEST(MacroRecording, TheRecordingKeepsTheWindowEachContextSwitchMakesCurrent) {
    const HWND first(uint32_t{11}), second(uint32_t{12});
    // Off: a switch leaves nothing behind for a later recording.
    macro_rec_set_window(first);
    EXPECT_EQ(macro_rec_window().v, 0u);
    {
        ScratchRecording r;
        EXPECT_EQ(macro_rec_window().v, 0u);
        macro_rec_set_window(first);
        EXPECT_EQ(macro_rec_window().v, 11u);
        macro_rec_set_window(second);
        EXPECT_EQ(macro_rec_window().v, 12u);
        // A paused recording still works in the window the user goes to.
        int16_t saved = 0;
        macro_record_pause(&saved);
        macro_rec_set_window(first);
        macro_record_resume(saved);
        EXPECT_EQ(macro_rec_window().v, 11u);
    }
    EXPECT_EQ(macro_rec_window().v, 0u);
}

}  // namespace
