// A drawing closed by any path leaves no lock behind: it opens again in the same process
// without a question.
#include "kro_constants.h"
#include "openclose_fixture.h"
#include "shell/drawing_context.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "store/store.h"

namespace {

class Reopen : public FrameRun {
protected:
    void SetUp() override {
        FrameRun::SetUp();
        shown_boxes().clear();
        start();
        make_drawing("PLAN.ZRD");
        make_drawing("SITE.ZRD");
    }
    std::string at(const std::string& name) const { return home_ + "/" + name; }
    void make_drawing(const std::string& name) {
        ASSERT_EQ(kr_tempload(""), KRO_OK);
        add_line(1, 0, 0, 1000, 50);
        ASSERT_EQ(zrd_write(at(name).c_str(), name.c_str()), 0);
        kr_tempdelete();
    }
    int32_t open(const std::string& name) { return drawing_open_file(at(name).c_str(), 0, 0); }
    static int drawings() {
        int n = 0;
        for (const krdlist* e = dwg_list_head; e != nullptr; e = e->next) ++n;
        return n;
    }
    // Opens PLAN again after a close: no box, its lock made again and held.
    void reopens(const char* how) {
        EXPECT_FALSE(file_present(at("PLAN.LCK"))) << how;
        ASSERT_EQ(open("PLAN.ZRD"), 0) << how;
        EXPECT_NE(cur_krd->lock_handle, -1) << how;
        EXPECT_TRUE(file_present(at("PLAN.LCK"))) << how;
        EXPECT_TRUE(shown_boxes().empty()) << how << ": " << shown_boxes().front();
        EXPECT_TRUE(kr::message_box_log().empty()) << how << ": " << kr::message_box_log().front().text;
    }
};

TEST_F(Reopen, EveryCloseReleasesTheLock) {
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    file_close_cmd(IDM_FILE_CLOSE, "");
    reopens("Close");

    // Two windows on it, closed one by one.
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    file_close_cmd(IDM_FILE_CLOSE_VIEW, "");
    EXPECT_TRUE(file_present(at("PLAN.LCK"))) << "one window is still open";
    file_close_cmd(IDM_FILE_CLOSE_VIEW, "");
    reopens("Close Window, twice");

    // Closed while another drawing is open, and from another drawing's window.
    ASSERT_EQ(open("SITE.ZRD"), 0);
    ASSERT_EQ(drawings(), 2);
    ASSERT_EQ(open("PLAN.ZRD"), 0);  // its window comes to the front
    file_close_cmd(IDM_FILE_CLOSE, "");
    reopens("Close beside another drawing");

    // The window of a drawing that has no other goes with its window's own close.
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    ASSERT_TRUE(kr_closewindow(cur_krv, 1) >= 0);
    reopens("the window closed");
}

}  // namespace
