// The folder browser and the open dialog's choice of several files, answered by the
// script's `file` lines.
#include <sys/stat.h>

#include <cstring>

#include "../script/script_fixture.h"
#include "win/folder_browse.h"

namespace {

// Checks the folder browser, the item lists that carry its paths, and the open dialog when several
// files may be chosen. The browser's callback writes each message to g_told, and browse folds the
// outcome into one string, so a test compares that string, the log and the transcript. The second
// fixture opens files without a hook and unpacks the caller's buffer into a list of names.
std::vector<std::string> g_told;

int CALLBACK browse_callback(HWND, UINT message, LPARAM item, LPARAM data) {
    char path[MAX_PATH] = "";
    // Only a selection message is read as an item list; for others the path stays empty and is
    // logged as "/". With lParam 7 the opening message gives "1 / 7" and choosing plans/out gives
    // "2 /out 7".
    if (message == BFFM_SELCHANGED) SHGetPathFromIDList(reinterpret_cast<LPCITEMIDLIST>(item), path);
    g_told.push_back(std::to_string(message) + " " + std::strrchr(path[0] ? path : "/", '/') + " " +
                     std::to_string(data));
    return 0;
}

class FolderBrowser : public ScriptRun {
protected:
    void SetUp() override {
        ScriptRun::SetUp();
        g_told.clear();
        // The parent has to exist before plans/out can be made.
        mkdir(path("plans").c_str(), 0755);
        mkdir(path("plans/out").c_str(), 0755);
    }
    // Browses from `root`; the chosen folder, "-" when cancelled, or the run's status.
    std::string browse(const std::string& root, char* display = nullptr) {
        // The caller owns both this list and the one returned. The catch below does not leave the
        // function, so this one is freed on every outcome.
        LPITEMIDLIST start = ILCreateFromPath(root.c_str());
        BROWSEINFO bi{};
        bi.hwndOwner = frame_;
        bi.pidlRoot = start;
        bi.pszDisplayName = display;
        bi.ulFlags = BIF_RETURNONLYFSDIRS;
        bi.lpfn = browse_callback;
        bi.lParam = 7;
        std::string got;
        try {
            LPITEMIDLIST chosen = SHBrowseForFolder(&bi);
            char folder[MAX_PATH] = "";
            // Null means cancelled; a list whose path does not fit MAX_PATH gives "too long"
            // instead of a folder.
            got = chosen == nullptr ? "-" : SHGetPathFromIDList(chosen, folder) ? folder : "too long";
            // Null is accepted here, so a cancel needs no branch of its own.
            CoTaskMemFree(chosen);
        } catch (const RunEnded& e) {
            got = "status " + std::to_string(e.status);
        }
        CoTaskMemFree(start);
        return got;
    }
};

TEST_F(FolderBrowser, AFolderIsChosenRelativeToWhereItOpensAndAMissingOneRefused) {
    // Both names are taken relative to the root, plans. The missing one costs a box and leaves the
    // browser open for the next line.
    ASSERT_EQ(start("file missing\nanswer ok \"does not exist\"\nfile out\n"), 0);
    make_frame();
    char display[MAX_PATH] = "";
    EXPECT_EQ(browse(path("plans"), display), path("plans/out"));
    EXPECT_STREQ(display, "out");
    EXPECT_EQ(transcript(), "file \"" + path("plans/missing") + "\"\nbox \"Browse for Folder\" \"" +
                                path("plans/missing") + "\\nThe folder does not exist.\" -> ok\nfile \"" +
                                path("plans/out") + "\"\n");
    // The refused folder leaves no entry: the callback hears of the opening and of the folder that
    // exists.
    EXPECT_EQ(g_told, (std::vector<std::string>{"1 / 7", "2 /out 7"}));
    EXPECT_TRUE(IsWindowEnabled(frame_)) << "the owner is itself again";
}

TEST_F(FolderBrowser, CancelledOrUnanswered) {
    ASSERT_EQ(start("file -\n"), 0);
    make_frame();
    EXPECT_EQ(browse(path("plans")), "-");
    EXPECT_EQ(transcript(), "file -\n");
    // A headless run never waits for a person.
    ASSERT_EQ(start(""), 0);
    EXPECT_EQ(browse(path("plans")), "status 2");
    // Up one level and an absolute answer.
    ASSERT_EQ(start("file ..\n"), 0);
    EXPECT_EQ(browse(path("plans/out")), path("plans"));
}

TEST(ItemLists, HoldTheirPathAndRefuseWhatDoesNotFit) {
    LPITEMIDLIST l = ILCreateFromPath("/tmp/plans");
    char out[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDList(l, out));
    EXPECT_STREQ(out, "/tmp/plans");
    CoTaskMemFree(l);
    // Longer than the MAX_PATH buffer SHGetPathFromIDList writes to, so the call must fail and
    // leave an empty string rather than a cut path.
    const std::string deep(MAX_PATH + 5, 'a');
    l = ILCreateFromPath(deep.c_str());
    EXPECT_FALSE(SHGetPathFromIDList(l, out));
    EXPECT_STREQ(out, "");
    CoTaskMemFree(l);
    EXPECT_FALSE(SHGetPathFromIDList(nullptr, out));
}

class SeveralFiles : public ScriptRun {
protected:
    void SetUp() override {
        ScriptRun::SetUp();
        write("a.dxf", "x");
        write("b.dxf", "x");
        std::memset(file_, 0, sizeof file_);
        ofn_ = OPENFILENAME{};
        ofn_.lStructSize = sizeof ofn_;
        ofn_.lpstrFilter = "DXF (*.dxf)\0*.dxf\0";
        ofn_.lpstrFile = file_;
        ofn_.nMaxFile = sizeof file_;
        ofn_.lpstrInitialDir = dir_.c_str();
        ofn_.lpstrDefExt = "dxf";
        ofn_.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                     OFN_NOCHANGEDIR;
    }
    int open(BOOL* result) {
        // As with the other fixture, *result keeps its starting value when the run ends inside the
        // dialog.
        try {
            *result = GetOpenFileName(&ofn_);
            return 0;
        } catch (const RunEnded& e) {
            return e.status;
        }
    }
    // The folder and the names of the answer.
    std::vector<std::string> chosen() const {
        std::vector<std::string> out;
        // Steps from string to string until an empty one, so folder, NUL, "a.dxf", NUL, "b.dxf",
        // NUL, NUL gives three entries, the folder first. The buffer must end in two NULs.
        for (const char* p = file_; *p != '\0'; p += std::strlen(p) + 1) out.emplace_back(p);
        return out;
    }
    char file_[512];
    OPENFILENAME ofn_;
};

TEST_F(SeveralFiles, NamesInQuotesGiveTheFolderAndEachName) {
    ASSERT_EQ(start("file \"\\\"a.dxf\\\" \\\"b\\\"\"\n"), 0);
    BOOL result = FALSE;
    ASSERT_EQ(open(&result), 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(chosen(), (std::vector<std::string>{dir_, "a.dxf", "b.dxf"})) << "the default extension is added";
    EXPECT_EQ(ofn_.nFileOffset, dir_.size() + 1);
    // Each name gets its own line in the transcript, with its full path.
    EXPECT_EQ(transcript(), "file \"" + path("a.dxf") + "\"\nfile \"" + path("b.dxf") + "\"\n");
    // One name in quotes is one file's full path, as without quotes.
    ASSERT_EQ(start("file \"\\\"a.dxf\\\"\"\n"), 0);
    ASSERT_EQ(open(&result), 0);
    EXPECT_EQ(std::string(file_), path("a.dxf"));
    // The same offset as for two names: here a '/' stands after the folder, there a NUL.
    EXPECT_EQ(ofn_.nFileOffset, dir_.size() + 1);
}

TEST_F(SeveralFiles, AMissingNameKeepsTheDialogOpenAndASmallBufferIsSaid) {
    // One missing name refuses the whole choice, though a.dxf exists; the dialog then takes the
    // cancel.
    ASSERT_EQ(start("file \"\\\"a.dxf\\\" \\\"none.dxf\\\"\"\nanswer ok \"File not found\"\nfile -\n"), 0);
    BOOL result = TRUE;
    ASSERT_EQ(open(&result), 0);
    EXPECT_FALSE(result);
    // Only the stated size shrinks. The two names with their NULs need 12 characters even without
    // the folder.
    ofn_.nMaxFile = 8;
    ASSERT_EQ(start("file \"\\\"a.dxf\\\" \\\"b.dxf\\\"\"\n"), 0);
    ASSERT_EQ(open(&result), 0);
    EXPECT_FALSE(result);
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

}  // namespace
