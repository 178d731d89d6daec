// Dialog input journals: the records a recorded dialog writes and the playback line the
// recording gets for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/file_layer.h"
#include "core/recording.h"
#include "macro/dialog_journal.h"
#include "macro/recording.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A recording into a scratch folder: the source and the journal are open as recording
// opens them.
struct Recording {
    fs::path dir, source, journal;
    Recording() {
        dir = fs::temp_directory_path() / ("journal_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        source = dir / "rec.zml";
        journal = dir / "rec.zmn";
        std::string s = source.string(), j = journal.string();
        macro_rec.rec_file = kropen(s.data(), kOpenCreate, kShareDenyAll, 0);
        macro_rec.journal_file = kropen(j.data(), kOpenCreate, kShareDenyAll, 0);
        macro_rec.recording = macro_rec.recording_on = 1;
        journal_recording_started();
    }
    ~Recording() {
        file_close(macro_rec.rec_file);
        file_close(macro_rec.journal_file);
        macro_rec.rec_file = macro_rec.journal_file = kNoFile;
        macro_rec.recording = macro_rec.recording_on = 0;
        fs::remove_all(dir);
    }
    // One dialog's input: the events in order, each `step` ms after the one before.
    static void dialog(std::initializer_list<UINT> messages, DWORD start, DWORD step) {
        int16_t saved = 0;
        journal_begin(&saved);
        DWORD t = start;
        for (UINT m : messages) {
            EVENTMSG e{m, 10, 20, t, HWND()};
            journal_record(HC_ACTION, 0, reinterpret_cast<LPARAM>(&e));
            t += step;
        }
        journal_end(saved);
    }
};

}  // namespace

TEST(DialogJournal, EachDialogIsABlockOfRecordsWithItsPlaybackLine) {
    std::string lines, journal;
    {
        Recording r;
        // Five events; three moves in a row before the click keep only the last.
        Recording::dialog({WM_KEYDOWN, WM_KEYUP, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONDOWN,
                           WM_LBUTTONUP},
                          5000, 10);
        // A dialog closed without input writes nothing; a move at the end is not kept.
        Recording::dialog({}, 6000, 10);
        Recording::dialog({WM_MOUSEMOVE}, 6000, 10);
        Recording::dialog({WM_CHAR, WM_KEYDOWN, WM_KEYUP}, 7000, 3);
        file_close(macro_rec.rec_file);
        file_close(macro_rec.journal_file);
        macro_rec.rec_file = macro_rec.journal_file = kNoFile;
        lines = read_all(r.source);
        journal = read_all(r.journal);
    }
    EXPECT_EQ(lines,
              "   call KroPlaybackMessages(KRO_DIALOG_BOX, 0, 5)\r\n"
              "   call KroPlaybackMessages(KRO_DIALOG_BOX, 5, 3)\r\n");
    ASSERT_EQ(journal.size(), 160u);
    auto record = [&](int i) { return journal_event_read(reinterpret_cast<const uint8_t*>(journal.data()) + 20 * i); };
    const UINT messages[] = {WM_KEYDOWN, WM_KEYUP, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CHAR, WM_KEYDOWN, WM_KEYUP};
    // Times count from each block's first event; the kept move has its own time.
    const int32_t times[] = {0, 10, 40, 50, 60, 0, 3, 6};
    for (int i = 0; i < 8; ++i) {
        const journal_event e = record(i);
        EXPECT_EQ(static_cast<UINT>(e.message), messages[i]) << i;
        EXPECT_EQ(e.time, times[i]) << i;
        EXPECT_EQ(e.param_l, 10) << i;
        EXPECT_EQ(e.param_h, 20) << i;
        EXPECT_EQ(e.window, 0) << i;
    }
}

TEST(DialogJournal, RecordsAreTwentyLittleEndianBytes) {
    uint8_t b[20];
    journal_event_write({0x0100, 0x1E41, -2, 70000, 0}, b);
    EXPECT_EQ(b[0], 0x00);
    EXPECT_EQ(b[1], 0x01);
    EXPECT_EQ(b[4], 0x41);
    EXPECT_EQ(b[5], 0x1E);
    EXPECT_EQ(b[8], 0xFE);
    EXPECT_EQ(b[11], 0xFF);
    const journal_event e = journal_event_read(b);
    EXPECT_EQ(e.param_h, -2);
    EXPECT_EQ(e.time, 70000);
}
