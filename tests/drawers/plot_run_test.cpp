// The print job on a drawing: pages, results of an aborted job and of a printer that
// fails half-way, and what the log keeps of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "drawers_fixture.h"
#include "kr/handles.h"
#include "kr/printers.h"
#include "plot/plot_state.h"

namespace {

namespace fs = std::filesystem;

// Runs whole print jobs through plot_run to a PDF in a scratch directory and checks the result
// code, the pages, the file and the message boxes. SetUp leaves a job of two pages ready to run,
// so a test changes one condition, through the page hook, the printer's failure count or the
// mosaic mode, and then calls plot_run. These settings are globals that outlive a test.
class PlotRunTest : public DrawersTest {
protected:
    std::string home;
    void SetUp() override {
        DrawersTest::SetUp();
        // The process id keeps test processes running side by side out of each other's directory;
        // remove_all drops what an earlier process with the same id left.
        home = fs::temp_directory_path().string() + "/kr_plot_run_" + std::to_string(::getpid());
        fs::remove_all(home);
        fs::create_directories(home);
        setenv("KORVELIN_HOME", home.c_str(), 1);
        scene::lineset(scene::pen{}, {{0, 0}, {1600, 0}, {1600, 800}, {0, 800}, {0, 0}});
        plot_state.paper_unit = 0;
        plot_set_paper_units(7);  // inches
        ASSERT_EQ(plot_printer_select("PDF"), 1);
        ASSERT_EQ(plot_read_printer_caps(), 0);
        // At 100 drawing units to the inch and scale 1, the 1600 x 800 outline takes 16 x 8
        // inches.
        plot_state.units_per_unit = 100;
        plot_state.mosaic_mode = 1;
        plot_scale_set(1.0);
        int32_t* w = plot_window_coords();
        w[0] = 0, w[1] = 0, w[2] = 1600, w[3] = 800;  // 16 x 8 inches: 2 x 1 pages of 8 x 10.5
        plot_window_size();
        std::snprintf(plot_job.name, sizeof plot_job.name, "Run");
        std::snprintf(plot_job.number_text, sizeof plot_job.number_text, "7");
        plot_job.number = 7;
    }
    void TearDown() override {
        // Hook and failure count are put back here, also after a failed ASSERT, or the next test's
        // job would be stopped too.
        plot_page_hook = nullptr;
        kr::printer_fail_after_pages(0);
        plot_free_printer();
        fs::remove_all(home);
        DrawersTest::TearDown();
    }
    std::string pdf() const { return home + "/print/Run #7.pdf"; }
};

// At namespace scope, so the hook's lambda can count without a capture.
int g_pages = 0;

TEST_F(PlotRunTest, MosaicPrintsEveryTile) {
    g_pages = 0;
    plot_page_hook = [](int) { ++g_pages; };
    EXPECT_EQ(plot_run(0), 0);
    EXPECT_EQ(g_pages, 2);
    EXPECT_TRUE(fs::exists(pdf()));
    EXPECT_EQ(cur_krd->output_mode, 0);  // print mode is left again
}

// A print keeps the pens it makes for its length: whether it ends or is stopped after a
// page, every one of them is gone afterwards.
TEST_F(PlotRunTest, PensOfAPrintAreGoneWhenItEnds) {
    // Five colours with three weights give 15 different pens, and the lines, 40 units apart,
    // spread over both pages.
    for (int i = 0; i < 40; ++i)
        scene::lineset(scene::pen{1, static_cast<int16_t>(1 + i % 5), 0, static_cast<int16_t>(i % 3)},
                       {{40 * i, 10}, {40 * i + 30, 790}});
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped after a page" : "whole job");
        // Counted anew before each run, so pens already held elsewhere don't matter.
        const uint32_t pens = kr::handle_count(HandleKind::Pen);
        plot_page_hook = nullptr;
        if (stop)
            plot_page_hook = [](int page) {
                if (page == 1) plot_abort_flag = 1;
            };
        EXPECT_EQ(plot_run(0), stop ? kPlotAborted : 0);
        EXPECT_EQ(kr::handle_count(HandleKind::Pen), pens);
    }
}

TEST_F(PlotRunTest, AbortedJobReturnsTheAbortResultAndLeavesNoFile) {
    plot_page_hook = [](int page) {
        if (page == 1) plot_abort_flag = 1;
    };
    EXPECT_EQ(plot_run(0), kPlotAborted);
    EXPECT_FALSE(fs::exists(pdf()));
    // A flag left set could stop the next job.
    EXPECT_EQ(plot_abort_flag, 0);
}

TEST_F(PlotRunTest, PrinterFailingHalfWayEndsTheJobWithItsMessage) {
    kr::printer_fail_after_pages(1);
    // Emptied so that back() below is a box of this run.
    shown_boxes().clear();
    EXPECT_EQ(plot_run(0), -99);
    EXPECT_FALSE(fs::exists(pdf()));
    ASSERT_FALSE(shown_boxes().empty());
    EXPECT_NE(shown_boxes().back().find("EndPage Error"), std::string::npos);
}

TEST_F(PlotRunTest, MosaicOffRefusesAWindowLargerThanThePageWithAMessage) {
    // One page is 8 inches wide, the window 16. The result is -99 as for a failed printer, so the
    // message tells the two apart.
    plot_state.mosaic_mode = 0;
    shown_boxes().clear();
    EXPECT_EQ(plot_run(0), -99);
    ASSERT_FALSE(shown_boxes().empty());
    EXPECT_NE(shown_boxes().back().find("MosaicPlotting=NO"), std::string::npos);
}

}  // namespace
