// 2D selection by point and window: pick cycling, windows drawn in any direction, the
// class filter of each kind and the recorded mask text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../display/display_fixture.h"
#include "api/api_select.h"
#include "api/least_api_services.h"
#include "frame/file_layer.h"
#include "kro_constants.h"
#include "macro/recording.h"
#include "input/fence.h"
#include "input/least_frame_input.h"
#include "input/select2d.h"
#include "input/select_tools.h"
#include "store/store.h"
#include "scene.h"

namespace {

class Select2d : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        for (int l : {1, 2}) cur_krd->layers[l].visible = cur_krd->layers[l].selectable = 1;
        set_pick_aperture_pixels(3);
        sel_state = sel_switches{};
        sel_picks_reset();
        list = KroCreateLocalOsl(5, nullptr, 0);
        ASSERT_NE(list, nullptr);
    }
    std::set<object_id> selected() {
        std::set<object_id> out;
        osl_scan_reset(list);
        int32_t id;
        int16_t n;
        while (osl_scan_next(list, &id, &n) == 0) out.insert(id);
        return out;
    }
    int pick(int32_t x, int32_t y, int32_t mask = -1) {
        sel_request r;
        r.class_mask = mask;
        int16_t v = 0;
        int stop = 0;
        return select_by_point2d(list, x, y, 0, &r, &v, &stop);
    }
    // A pick in replace mode: the list is emptied first, as the idle loop does.
    object_id replace_pick(int32_t x, int32_t y) {
        osl_clear(list);
        if (pick(x, y) == 0) return 0;
        return *selected().begin();
    }
    osl* list = nullptr;
};

TEST_F(Select2d, PicksAtOneSpotCycleThroughOverlappingObjects) {
    const object_id a = scene::lineset(scene::pen{}, {{10, 50}, {90, 50}});
    const object_id b = scene::lineset(scene::pen{}, {{50, 10}, {50, 90}});
    const object_id c = scene::lineset(scene::pen{}, {{10, 10}, {90, 90}});
    std::set<object_id> seen;
    for (int i = 0; i < 3; ++i) seen.insert(replace_pick(50, 50));
    EXPECT_EQ(seen, (std::set<object_id>{a, b, c}));
    // Everything at the spot was picked: nothing is left until the cursor moves.
    EXPECT_EQ(replace_pick(50, 50), 0);
    sel_picks_reset();
    EXPECT_NE(replace_pick(50, 50), 0);
    // The frame's timer saw the cursor move: the next pick starts afresh too.
    for (int i = 0; i < 3; ++i) replace_pick(50, 50);
    app->recent_picks_reset = 1;
    EXPECT_NE(replace_pick(50, 50), 0);
    EXPECT_EQ(app->recent_picks_reset, 0);
    // So does a pick at another spot.
    for (int i = 0; i < 3; ++i) replace_pick(50, 50);
    EXPECT_NE(replace_pick(51, 50), 0);
    // Away from the crossing, the one line there is picked; empty space picks nothing.
    sel_picks_reset();
    EXPECT_EQ(replace_pick(20, 50), a);
    EXPECT_EQ(replace_pick(150, 140), 0);
}

TEST_F(Select2d, AddModePicksTheNextObjectAndRemoveModeTakesItOut) {
    const object_id a = scene::lineset(scene::pen{}, {{10, 50}, {90, 50}});
    const object_id b = scene::lineset(scene::pen{}, {{10, 60}, {90, 60}});
    sel_state.add = 1;
    EXPECT_EQ(pick(20, 50), 1);
    EXPECT_EQ(pick(20, 60), 2);
    EXPECT_EQ(pick(20, 50), 0);  // already selected: passed over, nothing else there
    EXPECT_EQ(list->count, 2);
    sel_state.add = 0;
    sel_state.remove = 1;
    EXPECT_EQ(pick(20, 60), 1);
    EXPECT_EQ(selected(), (std::set<object_id>{a}));
    EXPECT_EQ(pick(20, 50), 0);
    EXPECT_EQ(sel_state.remove, 0);  // an empty list ends remove mode
    (void)b;
}

TEST_F(Select2d, WindowsInEachDirectionSelectTheSameObjects) {
    const object_id in = scene::lineset(scene::pen{}, {{20, 20}, {40, 40}});
    const object_id crossing = scene::lineset(scene::pen{}, {{30, 30}, {120, 30}});
    const object_id out = scene::circle(scene::pen{}, 150, 120, 10);
    const object_id node = scene::node(scene::pen{}, 50, 50);
    const struct {
        int32_t x1, y1, x2, y2;
    } corners[] = {{10, 10, 60, 60}, {60, 60, 10, 10}, {10, 60, 60, 10}, {60, 10, 10, 60}};
    for (const auto& w : corners) {
        SCOPED_TRACE(testing::Message() << w.x1 << "," << w.y1 << " " << w.x2 << "," << w.y2);
        sel_request r;
        osl_clear(list);
        EXPECT_EQ(select_by_window2d(list, w.x1, w.y1, w.x2, w.y2, 0, &r, 0), 2);
        EXPECT_EQ(selected(), (std::set<object_id>{in, node}));
        osl_clear(list);
        select_by_window2d(list, w.x1, w.y1, w.x2, w.y2, 0, &r, 1);  // outside: crossing ones too
        EXPECT_EQ(selected(), (std::set<object_id>{crossing, out}));
    }
    // A window with its edge on an object's extents holds it.
    sel_request r;
    osl_clear(list);
    select_by_window2d(list, 20, 20, 40, 40, 0, &r, 0);
    EXPECT_EQ(selected(), (std::set<object_id>{in}));
}

TEST_F(Select2d, TheClassFilterLetsOnlyItsKindsThrough) {
    const scene::pen p{};
    const object_id ids[] = {scene::lineset(p, {{10, 10}, {20, 10}}), scene::circle(p, 40, 40, 5),
                             scene::arc(p, 60, 60, 5, {65, 60}, {55, 60}), scene::node(p, 80, 80)};
    const int32_t bits[] = {1, 2, 4, 16};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        for (int32_t mask : {bits[k], ~bits[k], -1, -97}) {
            sel_request r;
            r.class_mask = mask;
            const bool passes = (mask & bits[k]) != 0;
            EXPECT_EQ(sel_class_filter(&r, scene::record(ids[k])), passes ? 0 : 1);
            osl_clear(list);
            select_by_window2d(list, 0, 0, 100, 100, 0, &r, 0);
            EXPECT_EQ(selected().count(ids[k]), passes ? 1u : 0u) << mask;
        }
    }
    // Kinds without a bit always pass.
    object_header fake{};
    fake.type = KIND_ELLIPSE;
    sel_request none;
    none.class_mask = 0;
    EXPECT_EQ(sel_class_filter(&none, &fake), 0);
}

TEST_F(Select2d, ObjectsOnLayersThatCannotBeSelectedAreLeftOut) {
    const object_id a = scene::lineset(scene::pen{}, {{20, 20}, {40, 40}});
    cur_krd->layers[scene::record(a)->layer].selectable = 0;
    sel_request r;
    EXPECT_EQ(select_by_window2d(list, 0, 0, 100, 100, 0, &r, 0), 0);
    EXPECT_EQ(pick(30, 30), 0);
}

TEST_F(Select2d, AFenceSelectsWhatLiesInsideAndWithPartialWhatCrossesIt) {
    const object_id inside = scene::lineset(scene::pen{}, {{40, 40}, {50, 50}});
    const object_id one_vertex = scene::lineset(scene::pen{}, {{55, 55}, {100, 100}});
    const object_id away = scene::lineset(scene::pen{}, {{120, 10}, {130, 20}});
    const object_id node = scene::node(scene::pen{}, 45, 30);
    const object_id ring = scene::circle(scene::pen{}, 60, 20, 15);  // its rim meets the fence
    // A diamond around (45, 45), closed.
    const int32_t xs[] = {45, 75, 45, 15, 45}, ys[] = {15, 45, 75, 45, 15};
    const struct {
        int partial;
        std::set<object_id> expected;
    } cases[] = {{0, {inside, node}}, {1, {inside, node, one_vertex, ring}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partial);
        osl_clear(list);
        sel_request r;
        select_in_polygon(list, 0, &r, xs, ys, 5, c.partial);
        EXPECT_EQ(selected(), c.expected);
    }
    EXPECT_EQ(polygon_classify(xs, ys, 5, scene::record(away)), 0);
    // A fence that holds only one vertex of a line set: crossing, never inside.
    const int32_t tx[] = {50, 60, 60, 50, 50}, ty[] = {50, 50, 60, 60, 50};
    EXPECT_EQ(polygon_classify(tx, ty, 5, scene::record(one_vertex)), 2);
    EXPECT_EQ(point_in_polygon(tx, ty, 1, 55, 55), 0);  // fewer than two corners hold nothing
}

TEST_F(Select2d, InterfaceSelectionFromGivenPointsAndItsAnswers) {
    const object_id a = scene::lineset(scene::pen{}, {{20, 20}, {40, 40}});
    const object_id b = scene::circle(scene::pen{}, 100, 100, 10);
    KRO_DD_POINT empty{150, 20};
    EXPECT_EQ(KroSelectbyPoint(list, "Pick", 2, KRO_TRUE, KRO_TRUE, &empty, -1), KRO_WARNING);
    KRO_DD_POINT on_a{30, 30};
    EXPECT_EQ(KroSelectbyPoint(list, "Pick", 2, KRO_TRUE, KRO_TRUE, &on_a, -1), KRO_OK);
    EXPECT_EQ(selected(), (std::set<object_id>{a}));
    // A mask of circles only finds nothing in a window holding only the line.
    KRO_DD_POINT c1{0, 0}, c2{50, 50};
    EXPECT_EQ(KroSelectbyWindow(list, "A", nullptr, 2, KRO_TRUE, KRO_TRUE, &c1, &c2, 2), KRO_ERROR);
    KRO_DD_POINT c3{120, 120};
    EXPECT_EQ(KroSelectbyWindow(list, "A", nullptr, 2, KRO_TRUE, KRO_TRUE, &c3, &c1, 2), KRO_OK);
    EXPECT_EQ(selected(), (std::set<object_id>{a, b}));
    // Include KRO_FALSE takes out what it finds.
    EXPECT_EQ(KroSelectbyPoint(list, "Pick", 2, KRO_TRUE, KRO_FALSE, &on_a, -1), KRO_OK);
    EXPECT_EQ(selected(), (std::set<object_id>{b}));
    sel_state = sel_switches{};
    EXPECT_EQ(select_engine_mask(-1), -1);
    EXPECT_EQ(select_engine_mask(-97), -97);
    EXPECT_EQ(select_engine_mask(static_cast<int16_t>(0x0102)), 2);
}

TEST_F(Select2d, InterfacePolygonClosesAnOpenOneAndRefusesTooManyCorners) {
    const object_id a = scene::lineset(scene::pen{}, {{20, 20}, {40, 40}});
    scene::lineset(scene::pen{}, {{120, 20}, {140, 40}});
    std::vector<int32_t> xs(191, 10), ys(191, 10);
    EXPECT_EQ(KroSelectbyPolygon(list, "P", 2, KRO_TRUE, KRO_TRUE, xs.data(), ys.data(), 191, -1), KRO_ERROR);
    EXPECT_EQ(KroSelectbyPolygon(list, "P", 2, KRO_TRUE, KRO_TRUE, xs.data(), ys.data(), -1, -1), KRO_ERROR);
    int32_t open_x[] = {10, 60, 60, 10}, open_y[] = {10, 10, 60, 60};  // no closing corner
    EXPECT_EQ(KroSelectbyPolygon(list, "P", 2, KRO_TRUE, KRO_TRUE, open_x, open_y, 4, -1), KRO_OK);
    EXPECT_EQ(selected(), (std::set<object_id>{a}));
    EXPECT_EQ(KroSelectbyPolygon(list, "P", 2, KRO_TRUE, KRO_TRUE, open_x, open_y, 4, 2), KRO_ERROR);  // circles only
    sel_state = sel_switches{};
}

// The recorded lines replay the user's selection: the exact mask, and for a polygon the
// corners used, its closing corner among them.
TEST_F(Select2d, RecordingWritesTheSelectbyLines) {
    scene::lineset(scene::pen{}, {{20, 20}, {40, 40}});
    const std::string path = std::string(::testing::TempDir()) + "select_recording.zml";
    std::fclose(std::fopen(path.c_str(), "w"));
    char name[512];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    macro_rec.rec_file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
    ASSERT_NE(macro_rec.rec_file, kNoFile);
    macro_rec.recording = macro_rec.recording_on = 1;
    macro_rec.relative = macro_rec.verbose = 0;
    KRO_DD_POINT p{30, 30}, c1{0, 0}, c2{50, 50};
    EXPECT_EQ(KroSelectbyPoint(list, "Pick", 2, KRO_TRUE, KRO_TRUE, &p, 1), KRO_OK);
    osl_clear(list);
    EXPECT_EQ(KroSelectbyWindow(list, "A", "B", 2, KRO_TRUE, KRO_TRUE, &c1, &c2, 2 | 1), KRO_OK);
    osl_clear(list);
    int32_t xs[] = {100, 150, 150}, ys[] = {100, 100, 150};
    int32_t wx[] = {10, 60, 60, 10}, wy[] = {10, 10, 60, 60};
    EXPECT_EQ(KroSelectbyPolygon(list, "P", 2, KRO_TRUE, KRO_TRUE, xs, ys, 3, -1), KRO_ERROR);  // misses the line
    EXPECT_EQ(KroSelectbyPolygon(list, "P", 2, KRO_TRUE, KRO_TRUE, wx, wy, 4, -1), KRO_OK);
    file_close(macro_rec.rec_file);
    macro_rec.rec_file = kNoFile;
    macro_rec.recording = macro_rec.recording_on = 0;
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::remove(path.c_str());
    sel_state = sel_switches{};
    const std::string text = all.str();
    for (const char* line :
         {"   c1.x = 30\r\n   c1.y = 30\r\n   prompt_1 = \"Pick\" + chr$(0)\r\n   selection_mode = KRO_SEL2D_LINESETS\r\n"
          "   i_ret = KroSelectbyPoint(kr_osl,prompt_1,KRO_OBJECT_SELECTION,KRO_TRUE,KRO_TRUE,c1,selection_mode)\r\n",
          "   c2.x = 50\r\n   c2.y = 50\r\n   prompt_1 = \"A\" + chr$(0)\r\n   prompt_2 = \"B\" + chr$(0)\r\n"
          "   selection_mode = KRO_SEL2D_LINESETS or KRO_SEL2D_CIRCLES\r\n",
          "   pgon_selx(4) = 10\r\n   pgon_sely(4) = 10\r\n   prompt_1 = \"P\" + chr$(0)\r\n   selection_mode = KRO_SEL2D_ALL\r\n"
          "   i_ret = KroSelectbyPolygon(kr_osl,prompt_1,KRO_OBJECT_SELECTION,KRO_TRUE,KRO_TRUE,pgon_selx(0),pgon_sely(0),5,"
          "selection_mode)\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    EXPECT_EQ(text.find("= 150"), std::string::npos) << "the missed polygon is not recorded";
}

TEST_F(Select2d, AllSelectsTheSelectableObjectsAndClearComesBack) {
    const object_id a = scene::lineset(scene::pen{}, {{20, 20}, {40, 40}});
    const object_id b = scene::circle(scene::pen{}, 100, 100, 10);
    const object_id hidden = scene::lineset(scene::pen{2}, {{20, 30}, {40, 50}});
    cur_krd->layers[2].selectable = 0;
    select_all();
    osl* own = cur_krd->selection;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->count, 2);
    EXPECT_EQ(osl_find(own, hidden, -1), 0);
    KroOslClear(nullptr);
    EXPECT_EQ(own->count, 0);
    sel_restore_previous();
    EXPECT_EQ(own->count, 2);
    EXPECT_EQ(osl_find(own, a, -1), 1);
    EXPECT_EQ(osl_find(own, b, -1), 1);
}

TEST_F(Select2d, ToolsAreOfferedByModeAndDatabase) {
    const int all = 0x3FFF;
    const int fences = (1 << 3) | (1 << 4), volume = 1 << 5, key = 1 << 6, file = 1 << 7, sql = 1 << 8;
    cur_settings->db_name[0] = '\0';
    app->mode_3d = 0;
    EXPECT_EQ(seltool_available(-1), all & ~(volume | key | file | sql));
    app->mode_3d = 1;
    EXPECT_EQ(seltool_available(-1), all & ~(fences | key | file | sql));
    // A named database offers Key and File; SQL only when the database answers SQL.
    std::snprintf(cur_settings->db_name, sizeof cur_settings->db_name, "%s", "parts.db");
    app->mode_3d = 0;
    EXPECT_EQ(seltool_available(-1), all & ~(volume | sql));
    EXPECT_EQ(seltool_available(0), 0);
    EXPECT_EQ(seltool_available(1 << 13), 1 << 13);
    for (int16_t i = 0; i < kSelToolCount; ++i) EXPECT_EQ(seltool_index(seltool_id(i)), i);
    EXPECT_EQ(seltool_index(154), -1);
    EXPECT_EQ(seltool_index(169), -1);
    EXPECT_EQ(seltool_id(14), -1);
}

TEST_F(Select2d, LastTakesTheNewestLiveObjectOfTheMode) {
    const object_id a = scene::lineset(scene::pen{}, {{20, 20}, {40, 40}});
    const object_id b = scene::circle(scene::pen{}, 100, 100, 10);
    object_id id = 0;
    EXPECT_EQ(select_last(&id), 0);
    EXPECT_EQ(id, b);
    ASSERT_NE(obj_set_flag(b, OBJ_DELETED, 1), kStoreOff);
    EXPECT_EQ(select_last(&id), 0);
    EXPECT_EQ(id, a);
    // In 3D mode the 2D objects are passed over: nothing is left.
    app->mode_3d = 1;
    EXPECT_EQ(select_last(&id), -99);
    app->mode_3d = 0;

    // The tool: replace mode selects it alone, add mode keeps the rest, remove mode takes it out.
    osl* own = cur_krd->selection;
    const object_id c = scene::circle(scene::pen{}, 200, 200, 10);
    const KRO_OSL_OBJECT first{a, 0, 0};
    osl_add(own, &first, 1);
    EXPECT_EQ(seltool_last(), 1);
    EXPECT_EQ(own->count, 1);
    EXPECT_EQ(osl_find(own, c, 0), 1);
    sel_state.add = 1;
    osl_add(own, &first, 1);
    EXPECT_EQ(seltool_last(), 1);
    EXPECT_EQ(own->count, 2);
    sel_state = sel_switches{};
    sel_state.remove = 1;
    EXPECT_EQ(seltool_last(), 1);
    EXPECT_EQ(own->count, 1);
    EXPECT_EQ(osl_find(own, c, 0), 0);
    sel_state = sel_switches{};
}

TEST(SelMaskText, RecordsExactlyTheKindsOfTheMask) {
    const struct {
        int32_t mask;
        const char* text;
    } cases[] = {{-1, "KRO_SEL2D_ALL"},
                 {-97, "KRO_SEL2D_PRIMITIVES"},
                 {1, "KRO_SEL2D_LINESETS"},  // not widened to everything
                 {2, "KRO_SEL2D_CIRCLES"},   // not widened to every primitive
                 {1 | 4, "KRO_SEL2D_LINESETS or KRO_SEL2D_ARCS"},
                 {32 | 64, "KRO_SEL2D_SYMBOLS or KRO_SEL2D_GROUPS"},
                 {8 | 128 | 16, "KRO_SEL2D_TEXT or KRO_SEL2D_TRUETYPE or KRO_SEL2D_NODES"}};
    for (const auto& c : cases) {
        char text[200];
        sel_mask_text(c.mask, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.mask;
    }
}

}  // namespace
