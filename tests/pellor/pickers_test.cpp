// The library's choosers in a headless run, answered by a script as a user would.
#include "../script/script_fixture.h"
#include "pellor_fixture.h"

namespace {

// The window procedure is a plain function and cannot reach the fixture, so a test passes its
// settings and gets its results through these globals. SetUp resets them for each test.
int32_t g_handle;
int16_t g_result;
char g_text[MAX_PATH];
int16_t g_several;
bool g_relation;

// The script's "command 1" arrives here and opens the chooser that g_relation selects. The call
// returns once the script has answered the dialog, and its code is kept for the test to check.
LRESULT CALLBACK picker_frame(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_COMMAND && LOWORD(wparam) == 1) {
        g_result = g_relation ? KroDbGetRelationDb(g_text) : KroDbGetAttributeDb(g_handle, g_text, g_several);
        return 0;
    }
    return test_frame_proc(hwnd, msg, wparam, lparam);
}

class Pickers : public ScriptRun {
protected:
    void SetUp() override {
        // The base class comes first because dir_ is needed for the next line.
        ScriptRun::SetUp();
        folder_ = dir_ + "/db/";
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
        ASSERT_EQ(PellorCreateDatabase(folder_.c_str(), "PLAN", 10, nullptr, 0), KRO_OK);
        const PELLOR_FIELD_DEF f[] = {field_def("A", 'C', 5)};
        ASSERT_EQ(PellorCreateDatabase(folder_.c_str(), "ROOMS", 10, f, 1), KRO_OK);
        ASSERT_EQ(PellorCreateDatabase(folder_.c_str(), "DOORS", 10, f, 1), KRO_OK);
        std::ofstream(folder_ + "NOTES.dbf") << "not a database";
        int16_t key_length = 0;
        g_handle = KroDbOpen("PLAN", folder_.c_str(), "X", &key_length, nullptr);
        ASSERT_NE(g_handle, 0);
        g_result = 0;
        g_several = 0;
        g_relation = false;
        std::memset(g_text, 0, sizeof g_text);
    }
    void TearDown() override {
        KroDbClose(g_handle);
        ScriptRun::TearDown();
    }
    // The frame's procedure is replaced before the loop runs, so that the script's command reaches
    // picker_frame. Gives -1 if the script does not start, otherwise the loop's result. A test may
    // call it more than once.
    int run(const std::string& script) {
        if (start(script) != 0) return -1;
        make_frame();
        SetWindowLongPtr(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(picker_frame));
        ShowWindow(frame_, SW_SHOW);
        return loop();
    }
    std::string folder_;
};

TEST_F(Pickers, AnAttributeDatabaseIsChosenFromTheFolder) {
    // A name other than the one to be chosen, so DOORS afterwards must have come from the dialog.
    std::strcpy(g_text, "ROOMS");
    ASSERT_EQ(run("dialog ATTRDB\n"
                  " expect text 102 \"" + folder_ + "\"\n"
                  " select 101 \"DOORS\"\n"
                  " press 1\n"
                  "end\n"
                  "command 1\n"),
              0)
        << transcript();
    EXPECT_EQ(g_result, KRO_OK);
    EXPECT_STREQ(g_text, "DOORS");
}

// Indexes count from 0. ROOMS at index 1 also shows that DOORS is listed ahead of it, though it
// was made later.
TEST_F(Pickers, TheListHoldsOnlyAttributeDatabases) {
    // PLAN has no fields and NOTES is no database: two entries, index 1 the last.
    ASSERT_EQ(run("dialog ATTRDB\n"
                  " select 101 1\n"
                  " press 1\n"
                  "end\n"
                  "command 1\n"),
              0)
        << transcript();
    EXPECT_STREQ(g_text, "ROOMS");
}

// Skipping with button 119 and cancelling with button 2 must give different results, -1 and
// KRO_ERROR, so that a caller can tell them apart.
TEST_F(Pickers, SkipAndCancel) {
    g_several = 1;
    ASSERT_EQ(run("dialog ATTRDB\n press 119\nend\ncommand 1\n"), 0) << transcript();
    EXPECT_EQ(g_result, -1);
    ASSERT_EQ(run("dialog ATTRDB\n press 2\nend\ncommand 1\n"), 0) << transcript();
    EXPECT_EQ(g_result, KRO_ERROR);
}

// One command covers both picks: after NOTES is refused with a message, the chooser asks again and
// takes PLAN. The result is the full path, where the attribute chooser gives a bare name. "file -"
// cancels.
TEST_F(Pickers, ARelationDatabaseFileIsChosen) {
    g_relation = true;
    ASSERT_EQ(run("file " + folder_ + "NOTES.dbf\n"
                  "answer ok \"is not a relation database\"\n"
                  "file " + folder_ + "PLAN.dbf\n"
                  "command 1\n"),
              0)
        << transcript();
    EXPECT_EQ(g_result, KRO_OK);
    EXPECT_EQ(std::string(g_text), folder_ + "PLAN.dbf");
    ASSERT_EQ(run("file -\ncommand 1\n"), 0) << transcript();
    EXPECT_EQ(g_result, KRO_ERROR);
}

}  // namespace
