// The search paths sheet run as a user runs it: folders are checked when their box is
// left (a missing folder or a file is refused, an empty box clears the folder), leaving
// for Cancel checks nothing, showing a page changes no current folder, OK hands back every
// argument and Cancel none; and the paths command stores what the sheet hands back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_frame_fixture.h"
#include "core/app_record.h"
#include "paths_sheet.h"
#include "settings/settings_dialogs.h"

namespace {

class PathsSheet : public DialogFrameTest {
protected:
    void SetUp() override {
        DialogFrameTest::SetUp();
        root_ = std::filesystem::path(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR") : "/tmp") / "paths";
        std::filesystem::create_directories(root_ / "Symbols");
        std::filesystem::create_directories(root_ / "MixedCase");
        std::FILE* f = std::fopen((root_ / "Symbols" / "DOOR.SYM").c_str(), "w");
        std::fclose(f);
        block_.assign(kPathSlots * kPathWidth, 0);
        for (int n = 0; n < kPathSlots; ++n) std::snprintf(slot(n), kPathWidth, "%s", folder("Symbols").c_str());
    }
    std::string folder(const char* name) const { return (root_ / name).string(); }
    char* slot(int n) { return block_.data() + n * kPathWidth; }
    int32_t call(HWND parent) {
        return CDlgEditPaths(block_.data(), symbol_flags_, macro_flags_, &symbol_index_, &macro_index_, parent) &
               0xFFFF;
    }
    std::filesystem::path root_;
    std::vector<char> block_;
    int16_t symbol_flags_[16] = {1, 1};
    int16_t macro_flags_[8] = {1};
    int16_t symbol_index_ = 2, macro_index_ = 0;
};

TEST_F(PathsSheet, FoldersAreCheckedWhenLeftAndOkHandsEverythingBack) {
    const std::string missing = folder("Nowhere"), file = folder("Symbols") + "/DOOR.SYM";
    answers("dialog PATHS\n"
            // A folder that does not exist, then a file, are refused; the box keeps the focus.
            " set 2031 \"" + missing + "\"\n"
            " answer ok \"Entered Path does not exist, Please correct\"\n"
            " set 2032 x\n"
            " set 2031 \"" + file + "\"\n"
            " answer ok \"Entered Path does not exist, Please correct\"\n"
            " set 2032 x\n"
            // Mixed case is kept as typed; an empty box clears its folder.
            " set 2031 \"" + folder("MixedCase") + "\"\n"
            " set 2039 \"\"\n"
            " click 3001\n"
            // Showing the second symbol page changes no current folder ...
            " click 3002\n"
            " click 3001\n"
            " expect dialog PATHS\n"
            " check 2082 1\n"
            " check 2081 0\n"
            " click 3003\n"
            " check 2103 1\n"
            // ... a box made current does.
            " set 2025 \"" + folder("MixedCase") + "\"\n"
            " press 1\n"
            "end\n");
    EXPECT_EQ(call(frame_), 1);
    EXPECT_EQ(std::string(slot(0)), folder("MixedCase"));
    EXPECT_EQ(std::string(slot(8)), "");
    EXPECT_EQ(std::string(slot(30)), folder("MixedCase"));
    EXPECT_EQ(symbol_index_, 2);
    EXPECT_EQ(macro_index_, 5);
    EXPECT_EQ(symbol_flags_[0], 0);
    EXPECT_EQ(symbol_flags_[1], 1);
    EXPECT_EQ(symbol_flags_[2], 0);
    EXPECT_EQ(macro_flags_[2], 1);
}

TEST_F(PathsSheet, CancelWritesNothingAndLeavingForCancelChecksNothing) {
    const std::vector<char> before = block_;
    answers("dialog PATHS\n"
            " set 2031 \"" + folder("Nowhere") + "\"\n"
            " press 2\n"
            "end\n");
    EXPECT_EQ(call(frame_), 2);
    EXPECT_EQ(block_, before);
    EXPECT_EQ(symbol_index_, 2);
    // No parent: nothing shown.
    EXPECT_EQ(call(HWND(0x7FFFFF)), 3);
}

TEST_F(PathsSheet, BrowseFillsTheCurrentRowsBoxAndCancelledChangesNothing) {
    answers("dialog PATHS\n"
            " click 1011\n"
            " file -\n"
            " click 1011\n"
            " file \"" + folder("MixedCase") + "\"\n"
            " press 1\n"
            "end\n");
    EXPECT_EQ(call(frame_), 1);
    EXPECT_EQ(std::string(slot(0)), folder("MixedCase"));
    EXPECT_EQ(std::string(slot(1)), folder("Symbols"));
}

TEST_F(PathsSheet, IndexesOutOfRangeStartAtTheFirstFolder) {
    symbol_index_ = 40;
    macro_index_ = -3;
    answers("dialog PATHS\n press 1\nend\n");
    EXPECT_EQ(call(frame_), 1);
    EXPECT_EQ(symbol_index_, 0);
    EXPECT_EQ(macro_index_, 0);
}

TEST_F(PathsSheet, TheCommandStoresTheFoldersAndSwitches) {
    ASSERT_NE(open_new_drawing(), nullptr);
    std::snprintf(app->symbol_folders[0], kPathWidth, "%s", folder("Symbols").c_str());
    cur_settings->symbol_folder = 0;
    answers("dialog PATHS\n"
            " click 3001\n"
            " set 2001 \"" + folder("MixedCase") + "\"\n"
            " check 2082 1\n"
            " press 1\n"
            "end\n");
    paths_dialog_command();
    EXPECT_STREQ(app->symbol_folders[1], folder("MixedCase").c_str());
    EXPECT_EQ(cur_settings->symbol_folder, 1);
    EXPECT_EQ(cur_settings->symbol_folder_search[1], 1);
}

}  // namespace
