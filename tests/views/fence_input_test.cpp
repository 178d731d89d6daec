// The fence the user draws: corners, Undo, Esc, the side that crosses the first side,
// a repeated corner, a command that gives the fence up, and the polygon the developer
// interface records after the user drew it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../display/display_fixture.h"
#include "core/recording.h"
#include "store/osl_interface.h"
#include "api/api_select.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/builders.h"
#include "input/fence.h"
#include "input/idle_select.h"
#include "input_probe.h"
#include "kro_constants.h"
#include "macro/recording.h"

namespace {

int32_t line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    cur_settings->active_layer = 1;
    if (lineset_begin(x1, y1, 1, 0, 0, nullptr) != 0) return 0;
    lineset_add_vertex(2, x2, y2);
    return lineset_end(1, 0);
}

class FenceInput : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        probe::reset();
        macro_rec = macro_rec_record{};
        for (int l : {1, 2}) cur_krd->layers[l].visible = cur_krd->layers[l].selectable = 1;
        sel_state = sel_switches{};
        app->selection_tool = 3;
        app->pick_shift = app->pick_control = 0;
        list = KroCreateLocalOsl(5, nullptr, 0);
        ASSERT_NE(list, nullptr);
        inside = line(40, 40, 60, 60);
        crossing = line(50, 50, 150, 50);
        ASSERT_GT(inside, 0);
        ASSERT_GT(crossing, 0);
    }
    void TearDown() override {
        macro_rec = macro_rec_record{};
        app->selection_tool = 0;
        sel_state = sel_switches{};
        DisplayTest::TearDown();
    }
    std::set<int32_t> selected() {
        std::set<int32_t> out;
        osl_scan_reset(list);
        int32_t id;
        int16_t n;
        while (osl_scan_next(list, &id, &n) == 0) out.insert(id);
        return out;
    }
    int16_t fence(const std::vector<probe::answer>& answers, int partial = 0) {
        for (const auto& a : answers) probe::answers().push_back(a);
        sel_request request;
        request.mode = 4;
        result = sel_result{};
        return select_by_polygon(list, &request, &result, partial, "");
    }
    static probe::answer command(int16_t id) {
        probe::answer a;
        a.result = id;
        return a;
    }
    osl* list = nullptr;
    sel_result result;
    int32_t inside = 0, crossing = 0;
};

using probe::esc;
using probe::pick;

TEST_F(FenceInput, CornersThenEscCloseThePolygonAndSelectWhatLiesInside) {
    EXPECT_EQ(fence({pick(20, 20), pick(80, 20), pick(80, 80), pick(20, 80), esc()}), 0);
    EXPECT_EQ(selected(), (std::set<int32_t>{inside}));
    EXPECT_EQ(result.count, 1);
    ASSERT_GE(probe::prompts().size(), 2u);
    EXPECT_EQ(probe::prompts()[0], "Select 1st point of object selection polygon");
    EXPECT_EQ(probe::prompts()[1], "Select next point on object selection polygon");
    // The last polygon is kept closed, its first corner repeated.
    int32_t xs[kFenceMaxCorners], ys[kFenceMaxCorners];
    ASSERT_EQ(fence_last_polygon(xs, ys), 5);
    EXPECT_EQ(xs[4], 20);
    EXPECT_EQ(ys[4], 20);
    // Fence Partial also takes the line that crosses the polygon.
    osl_clear(list);
    app->selection_tool = 4;
    EXPECT_EQ(fence({pick(20, 20), pick(80, 20), pick(80, 80), pick(20, 80), esc()}, 1), 0);
    EXPECT_EQ(selected(), (std::set<int32_t>{inside, crossing}));
}

TEST_F(FenceInput, UndoTakesTheLastCornerBackAndACrossingSideClosesThePolygon) {
    // A stray corner far to the right is taken back; the polygon then holds only `inside`.
    EXPECT_EQ(fence({pick(20, 20), pick(80, 20), pick(300, 300), command(1139), pick(80, 80), pick(20, 80), esc()}),
              0);
    EXPECT_EQ(selected(), (std::set<int32_t>{inside}));
    // After three corners, a side back over the first side closes the polygon without
    // that corner: the same square, closed at its first corner.
    osl_clear(list);
    EXPECT_EQ(fence({pick(20, 20), pick(80, 20), pick(80, 80), pick(20, 80), pick(50, 0)}), 0);
    int32_t xs[kFenceMaxCorners], ys[kFenceMaxCorners];
    ASSERT_EQ(fence_last_polygon(xs, ys), 5);
    EXPECT_EQ(selected(), (std::set<int32_t>{inside}));
    // A corner equal to the last is refused and asked again.
    osl_clear(list);
    probe::boxes().clear();
    EXPECT_EQ(fence({pick(20, 20), pick(80, 20), pick(80, 20), pick(80, 80), pick(20, 80), esc()}), 0);
    EXPECT_EQ(probe::boxes(), (std::vector<std::string>{"Invalid point"}));
    EXPECT_EQ(selected(), (std::set<int32_t>{inside}));
}

TEST_F(FenceInput, GivingUpLeavesTheSelectionAsItWas) {
    const KRO_OSL_OBJECT item{crossing, 0, 0};
    osl_add(list, &item, 1);
    sel_state.add = 1;
    app->pick_shift = 1;  // add mode: the selection is kept while the fence runs
    // Esc at the first corner, Undo with no corner to take back, another command.
    EXPECT_EQ(fence({esc()}), -98);
    EXPECT_EQ(fence({pick(20, 20), command(1139)}), -98);
    EXPECT_EQ(fence({pick(20, 20), pick(80, 20), command(1120)}), -98);
    EXPECT_EQ(result.command, 1120);
    // A fence that closes around nothing selects nothing.
    EXPECT_EQ(fence({pick(200, 200), pick(210, 200), pick(210, 210), esc()}), -98);
    EXPECT_EQ(selected(), (std::set<int32_t>{crossing}));
    // Outside the fence modes the polygon is not drawn at all.
    app->selection_tool = 0;
    EXPECT_EQ(fence({pick(20, 20), pick(80, 20), pick(80, 80), esc()}), -98);
    app->pick_shift = 0;
}

// The polygon the user drew is what the interface records, closed, with the crossing
// bit of a partial fence; nothing is recorded from the caller's arrays.
TEST_F(FenceInput, TheInterfaceRecordsThePolygonTheUserDrew) {
    macro_rec.recording = macro_rec.recording_on = 1;
    for (const auto& a : {pick(20, 20), pick(80, 20), pick(80, 80), pick(20, 80), esc()}) probe::answers().push_back(a);
    int32_t unused_x[1] = {999}, unused_y[1] = {999};
    EXPECT_EQ(KroSelectbyPolygon(list, "Fence", 2 | 16, KRO_FALSE, KRO_TRUE, unused_x, unused_y, 0, -1), KRO_OK);
    EXPECT_EQ(selected(), (std::set<int32_t>{inside, crossing}));
    EXPECT_EQ(app->selection_tool, 3);  // the caller's selection mode is back
    const std::vector<std::string> expected = {
        "   pgon_selx(0) = 20\n   pgon_sely(0) = 20\n", "   pgon_selx(4) = 20\n   pgon_sely(4) = 20\n",
        "   prompt_1 = \"Fence\" + chr$(0)\n",
        "   i_ret = KroSelectbyPolygon(kr_osl,prompt_1,KRO_OBJECT_SELECTION or 16,KRO_TRUE,KRO_TRUE,pgon_selx(0),"
        "pgon_sely(0),5,selection_mode)\n"};
    std::string all;
    for (const auto& l : probe::lines()) all += l;
    for (const auto& e : expected) EXPECT_NE(all.find(e), std::string::npos) << e << "\nin:\n" << all;
    EXPECT_EQ(all.find("999"), std::string::npos);
    EXPECT_EQ(all.find("Enter the next point"), std::string::npos) << "recorded once, by the interface";
    // Given up: nothing selected, nothing recorded.
    probe::lines().clear();
    probe::answers().push_back(esc());
    EXPECT_EQ(KroSelectbyPolygon(list, "Fence", 2, KRO_FALSE, KRO_TRUE, unused_x, unused_y, 0, -1), KRO_ERROR);
    EXPECT_TRUE(probe::lines().empty());
}

}  // namespace
