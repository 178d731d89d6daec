// 3D selection by point, window and volume: the actions with the picks queued, the
// developer interface's given points, the recorded lines and the mask text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../display/display_fixture.h"
#include "api/api_select.h"
#include "core/recording.h"
#include "display/view3d_orient.h"
#include "core/settings_record.h"
#include "input/select2d.h"
#include "input/select3d.h"
#include "kro_constants.h"
#include "macro/recording.h"
#include "probe.h"
#include "scene.h"
#include "store/store.h"

namespace {

using scene::pen;

class Select3d : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        app->mode_3d = 1;
        cur_krd->mode_3d = 1;
        for (int l : {1, 2}) cur_krd->layers[l].visible = cur_krd->layers[l].selectable = 1;
        app->pick_aperture = 3;
        set_pick_aperture_pixels(3);
        cur_settings->snap3d_mode = 0;
        cur_settings->grid3d_filter = 0;
        app->selection_tool = 0;
        app->pick_shift = app->pick_control = 0;
        const int32_t station[3] = {0, 0, 1000}, focal[3] = {0, 0, 0};
        const double up[3] = {0, 1, 0};
        ASSERT_EQ(view_look_at(station, focal, up, 1), 0);
        probe3d::answers().clear();
        probe3d::lines().clear();
        probe3d::asked = 0;
        shown_boxes().clear();
        list = cur_krd->selection;
        ASSERT_NE(list, nullptr);
        // A box of faces 0..100 from z 0 to 100, and a roof line set above it.
        bottom = scene::face(pen{}, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
        side = scene::face(pen{}, {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}});
        roof = scene::lineset3d(pen{}, {{0, 0, 100}, {50, 50, 150}, {100, 100, 100}});
    }
    void TearDown() override {
        macro_rec.recording = 0;
        app->mode_3d = 0;
        app->selection_tool = 0;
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
    osl* list = nullptr;
    object_id bottom = 0, side = 0, roof = 0;
};

TEST_F(Select3d, PointPickSelectsAndRemovesWholeObjects) {
    pick3d_prompt prompt;
    pick3d_result result;
    int16_t count = 0, indicator = -1;
    // The roof's first segment, seen from above, runs from (0, 0) to (50, 50).
    probe3d::answers().push_back(probe3d::view_pick(25, 25));
    EXPECT_EQ(select_by_point3d(list, &prompt, &indicator, &result, &count, 0, nullptr), 32);
    EXPECT_EQ(selected(), std::set<int32_t>{roof});
    EXPECT_EQ(count, 1);
    // A pick in empty space with the snap off asks again without a message.
    probe3d::answers().push_back(probe3d::view_pick(300, 300));
    probe3d::answers().push_back(probe3d::esc());
    indicator = 1;
    EXPECT_EQ(select_by_point3d(list, &prompt, &indicator, &result, &count, 0, nullptr), 27);
    EXPECT_TRUE(shown_boxes().empty());
    // Remove mode takes it out again.
    indicator = 0;
    probe3d::answers().push_back(probe3d::view_pick(25, 25));
    EXPECT_EQ(select_by_point3d(list, &prompt, &indicator, &result, &count, 0, nullptr), 32);
    EXPECT_TRUE(selected().empty());
}

TEST_F(Select3d, AlreadySelectedObjectIsFilteredOutInAddMode) {
    const KRO_OSL_OBJECT item{static_cast<int32_t>(roof), 0, 0};
    osl_add(list, &item, 1);
    cur_settings->snap3d_mode = 2;  // VTX
    app->not_snapped_message = 1;
    cur_settings->snap_mode = 1;
    pick3d_prompt prompt;
    pick3d_result result;
    int16_t count = 1, indicator = 1;
    probe3d::answers().push_back(probe3d::view_pick(50, 50));  // the roof's ridge vertex
    probe3d::answers().push_back(probe3d::esc());
    EXPECT_EQ(select_by_point3d(list, &prompt, &indicator, &result, &count, 0, nullptr), 27);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "Cursor not snapped");
}

TEST_F(Select3d, VolumeTakesWhatLiesWhollyInside) {
    pick3d_prompt prompt;
    pick3d_result result;
    int16_t count = 0;
    int32_t c1[3] = {0, 0, 0}, c2[3] = {0, 0, 0};
    probe3d::answers().push_back(probe3d::point_pick(-1, -1, -1));
    probe3d::answers().push_back(probe3d::point_pick(101, 101, 101));
    EXPECT_EQ(select_by_volume3d(list, &prompt, -1, &result, &count, 0, "c1", "c2", c1, c2), 32);
    EXPECT_EQ(selected(), (std::set<int32_t>{bottom, side}));
    EXPECT_EQ(c2[2], 101);
}

// A volume or window that holds no object reports "Nothing selected" and asks for the
// first corner again; given corners never ask: the caller hears of it.
TEST_F(Select3d, EmptyVolumeAsksAgainButGivenCornersDoNot) {
    pick3d_prompt prompt;
    pick3d_result result;
    int16_t count = 0;
    int32_t c1[3] = {500, 500, 500}, c2[3] = {600, 600, 600};
    EXPECT_EQ(select_by_volume3d(list, &prompt, 1, &result, &count, 1, "c1", "c2", c1, c2), kSel3dGivenMissed);
    EXPECT_EQ(probe3d::asked, 0);
    EXPECT_TRUE(shown_boxes().empty());
    KRO_DDD_POINT k1{500, 500, 500}, k2{600, 600, 600};
    EXPECT_EQ(KroSelect3DbyVolume(nullptr, "a", "b", 0, KRO_TRUE, KRO_TRUE, &k1, &k2, -1), KRO_ERROR);
    EXPECT_EQ(KroSelect3DbyWindow(nullptr, "a", "b", 0, KRO_TRUE, KRO_TRUE, &k1, &k2, -1), KRO_ERROR);
    EXPECT_EQ(probe3d::asked, 0);
    EXPECT_TRUE(selected().empty());

    // Interactively: the message, then the corners again.
    probe3d::answers().push_back(probe3d::point_pick(500, 500, 500));
    probe3d::answers().push_back(probe3d::point_pick(600, 600, 600));
    probe3d::answers().push_back(probe3d::esc());
    EXPECT_EQ(select_by_volume3d(list, &prompt, 1, &result, &count, 0, "c1", "c2", c1, c2), 27);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "Nothing selected");
    EXPECT_EQ(probe3d::asked, 3);
}

// A command that arrives at the second corner ends the action with it: nothing is
// scanned, nothing is asked again and the command stays in the result.
TEST_F(Select3d, CommandAtTheSecondCornerIsNotSwallowed) {
    for (bool volume : {false, true}) {
        probe3d::answers().clear();
        probe3d::asked = 0;
        shown_boxes().clear();
        pick3d_prompt prompt;
        pick3d_result result;
        int16_t count = 0;
        int32_t c1[3], c2[3];
        probe3d::answers().push_back(probe3d::point_pick(-1, -1, -1));
        probe3d::answers().push_back(probe3d::command(1401));
        const int16_t key = volume ? select_by_volume3d(list, &prompt, -1, &result, &count, 0, "c1", "c2", c1, c2)
                                   : select_by_window3d(list, &prompt, -1, &result, &count, 0, "c1", "c2", c1, c2);
        EXPECT_EQ(key, 1) << volume;
        EXPECT_EQ(result.command, 1401) << volume;
        EXPECT_EQ(probe3d::asked, 2) << volume;
        EXPECT_TRUE(shown_boxes().empty()) << volume;
        EXPECT_TRUE(selected().empty()) << volume;
    }
}

TEST_F(Select3d, EscAtTheSecondCornerAsksForTheFirstAgain) {
    pick3d_prompt prompt;
    pick3d_result result;
    int16_t count = 0;
    int32_t c1[3], c2[3];
    probe3d::answers().push_back(probe3d::view_pick(-5, -5));
    probe3d::answers().push_back(probe3d::esc());
    probe3d::answers().push_back(probe3d::view_pick(-5, -5));
    probe3d::answers().push_back(probe3d::view_pick(105, 105));
    EXPECT_EQ(select_by_window3d(list, &prompt, -1, &result, &count, 0, "c1", "c2", c1, c2), 32);
    // Seen from above the side face is a line inside the window, and the roof lies in it.
    EXPECT_EQ(selected(), (std::set<int32_t>{bottom, side, roof}));
    EXPECT_EQ(probe3d::asked, 4);
}

TEST_F(Select3d, WindowOfExcludedKindsSelectsNothing) {
    pick3d_prompt prompt;
    prompt.class_mask = 1;  // line sets only
    pick3d_result result;
    int16_t count = 0;
    int32_t c1[3], c2[3];
    probe3d::answers().push_back(probe3d::view_pick(-5, -5));
    probe3d::answers().push_back(probe3d::view_pick(105, 20));  // the bottom's lower half: faces only
    probe3d::answers().push_back(probe3d::esc());
    EXPECT_EQ(select_by_window3d(list, &prompt, -1, &result, &count, 0, "c1", "c2", c1, c2), 27);
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Nothing selected"});
}

TEST_F(Select3d, InterfacePointSelectionAndItsRecording) {
    macro_rec.recording = 1;
    KRO_DDD_POINT p{25, 25, 0};
    // Given points of the view plane: a face is not under (25, 25), the roof is.
    EXPECT_EQ(KroSelect3DbyPoint(nullptr, "Pick", 0, KRO_TRUE, KRO_TRUE, &p, KRO_SEL3D_FACES), KRO_ERROR);
    EXPECT_EQ(KroSelect3DbyPoint(nullptr, "Pick", 0, KRO_TRUE, KRO_TRUE, &p, KRO_SEL3D_LINESETS), KRO_OK);
    EXPECT_EQ(selected(), std::set<int32_t>{roof});
    ASSERT_GE(probe3d::lines().size(), 3u);
    const std::string last = probe3d::lines().back();
    EXPECT_NE(last.find("KroSelect3DbyPoint(kr_osl,prompt_1,KRO_OBJECT_SELECTION,KRO_TRUE,KRO_TRUE,c1"),
              std::string::npos)
        << last;
    EXPECT_NE(probe3d::lines()[probe3d::lines().size() - 2].find("KRO_SEL3D_LINESETS"), std::string::npos);
    EXPECT_EQ(probe3d::asked, 0);

    KRO_DDD_POINT k1{-1, -1, -1}, k2{101, 101, 101};
    EXPECT_EQ(KroSelect3DbyVolume(nullptr, "a", "b", 0, KRO_TRUE, KRO_FALSE, &k1, &k2, -1), KRO_ERROR);
    EXPECT_EQ(KroSelect3DbyVolume(nullptr, "a", "b", 0, KRO_TRUE, KRO_TRUE, &k1, &k2, -1), KRO_OK);
    EXPECT_EQ(selected(), (std::set<int32_t>{roof, bottom, side}));
    EXPECT_NE(probe3d::lines().back().find("KroSelect3DbyVolume"), std::string::npos);
}

TEST_F(Select3d, MaskTextNamesExactlyTheBitsSet) {
    struct mask_case {
        int32_t mask;
        const char* text;
    };
    const mask_case cases[] = {
        {-1, "KRO_SEL3D_ALL"},
        {1, "KRO_SEL3D_LINESETS"},
        {3, "KRO_SEL3D_LINESETS or KRO_SEL3D_FACES"},
        {34, "KRO_SEL3D_FACES or KRO_SEL3D_SYMBOLS"},
        {-97, "KRO_SEL3D_PRIMITIVES"},
        {-33, "KRO_SEL3D_PRIMITIVES or KRO_SEL3D_GROUPS"},
        {0, "0"},
    };
    for (const mask_case& c : cases) {
        char text[200];
        sel_mask_text3d(c.mask, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.mask;
    }
}

TEST_F(Select3d, ClassBitsOfTheKinds) {
    EXPECT_EQ(sel_class_bit3d(KIND_LINESET_3D), 1);
    EXPECT_EQ(sel_class_bit3d(KIND_FACE_3D), 2);
    EXPECT_EQ(sel_class_bit3d(KIND_SYMBOL_3D), 32);
    EXPECT_EQ(sel_class_bit3d(KIND_GROUP_3D), 64);
    EXPECT_EQ(sel_class_bit3d(KIND_NODE_3D), 128);
    EXPECT_EQ(sel_class_bit3d(KIND_AUX_3D), 2048);
}

// The idle loop in 3D: a selection mode that has no 3D action (a fence left over from
// 2D) is taken as a point pick, so the loop waits on input instead of spinning.
TEST_F(Select3d, LoopTakesModesWithout3dActionsAsPoint) {
    app->selection_tool = 3;
    probe3d::answers().push_back(probe3d::view_pick(25, 25));
    pick3d_prompt prompt;
    pick3d_result result;
    int16_t count = 0;
    EXPECT_EQ(select_objects3d(&prompt, &result, &count), 32);
    EXPECT_EQ(selected(), std::set<int32_t>{roof});
    probe3d::answers().push_back(probe3d::command(1401));
    EXPECT_EQ(select_objects3d(&prompt, &result, &count), 1);
    EXPECT_EQ(result.command, 1401);
}

}  // namespace
