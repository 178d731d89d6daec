// 2D selection by point and window: pick cycling, windows drawn in any direction, the
// class filter of each kind and the recorded mask text.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../display/display_fixture.h"
#include "api/api_select.h"
#include "api/api_edit.h"
#include "attributes/propfilter_dialog.h"
#include "attributes/propfilter_file.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "input/idle_select.h"
#include "input/point3d.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "core/file_layer.h"
#include "kro_constants.h"
#include "macro/recording.h"
#include "input/fence.h"
#include "store/vertex_layout.h"
#include "input/osl_ops.h"
#include "input/rubber_band.h"
#include "input/select2d_pick.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "../store/drawing_fixture.h"
#include "input/coord_entry.h"
#include "input/snap.h"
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
    const object_id sq = scene::member_lineset(p, {{0, 0}, {4, 0}, {4, 4}}, 2000);
    const object_id sym = scene::master(2000, "MARK", {sq});
    const object_id bar = scene::member_lineset(p, {{0, 0}, {4, 4}}, 1000);
    const object_id grp = scene::master(1000, "", {bar});
    const object_id ids[] = {scene::lineset(p, {{10, 10}, {20, 10}}),
                             scene::circle(p, 40, 40, 5),
                             scene::arc(p, 60, 60, 5, {65, 60}, {55, 60}),
                             scene::text(p, 20, 70, "AB", 6),
                             scene::node(p, 80, 80),
                             scene::instance(p, KIND_SYMBOL, sym, 20, 40, 1, 1, 0),
                             scene::instance(p, KIND_GROUP, grp, 70, 20, 1, 1, 0)};
    const int32_t bits[] = {1, 2, 4, 8, 16, 32, 64};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        for (int32_t mask : {bits[k], ~bits[k], -1, -97}) {
            sel_request r;
            r.class_mask = mask;
            const bool passes = (mask & bits[k]) != 0;  // -97 has no bit of symbols and groups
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
    setenv("PELLOR_SQL", "off", 1);
    EXPECT_EQ(seltool_available(-1), all & ~(volume | sql));
    unsetenv("PELLOR_SQL");
    EXPECT_EQ(seltool_available(-1), all & ~volume);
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

// The hit test by kind: arcs on their sweep only, the VTX snap taking centres and arc
// ends, and vertex mode taking line-set vertices.
TEST_F(Select2d, HitTestOfArcsCirclesAndVerticesMovesThePickOntoTheObject) {
    const object_id arc = scene::arc(scene::pen{}, 60, 60, 20, {80, 60}, {40, 60});  // the upper half
    const object_id ring = scene::circle(scene::pen{}, 160, 60, 20);
    const object_id line = scene::lineset(scene::pen{}, {{10, 150}, {60, 150}, {60, 190}});
    const int16_t snap = cur_settings->snap_mode;
    const struct {
        object_id id;
        int16_t snap;
        int vertex_mode;
        int32_t x, y;
        int hit;
        int32_t hx, hy;
        int16_t vertex;
    } cases[] = {
        {arc, 0, 0, 61, 81, 1, 61, 80, 0},    // on the sweep: moved onto the arc
        {arc, 0, 0, 60, 40, 0, 0, 0, 0},      // on the circle but outside the sweep
        {arc, 0, 0, 60, 60, 0, 0, 0, 0},      // the centre is not the arc
        {arc, 2, 0, 61, 61, 1, 60, 60, 0},    // VTX: the centre
        {arc, 2, 0, 79, 61, 1, 80, 60, 0},    // VTX: the start
        {ring, 0, 0, 181, 60, 1, 180, 60, 0}, // the rim, moved onto it
        {ring, 2, 0, 181, 60, 0, 0, 0, 0},    // VTX: only near the centre
        {ring, 2, 0, 161, 59, 1, 160, 60, 0},
        {line, 0, 1, 59, 151, 1, 60, 150, 2}, // vertex mode: the vertex and its number
        {line, 0, 1, 35, 151, 0, 0, 0, 0},    // between vertices: no vertex near
        {line, 0, 0, 35, 151, 1, 35, 150, 0}, // object mode: the foot on the segment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " at " << c.x << "," << c.y << " snap " << c.snap);
        cur_settings->snap_mode = c.snap;
        set_pick_box(c.x, c.y);
        int32_t x = c.x, y = c.y;
        int16_t vertex = -1;
        EXPECT_EQ(obj_hit2d(scene::record(c.id), &x, &y, c.vertex_mode, &vertex), c.hit);
        if (c.hit == 0) continue;
        EXPECT_EQ(x, c.hx);
        EXPECT_EQ(y, c.hy);
        EXPECT_EQ(vertex, c.vertex);
    }
    cur_settings->snap_mode = snap;
    // An arc is picked by point now, and in vertex mode a line set's vertex is the item.
    EXPECT_EQ(replace_pick(61, 81), arc);
    osl_clear(list);
    sel_state.vertices = 1;
    sel_request r;
    r.mode = 1;
    int16_t vertex = 0;
    int stop = 1;
    EXPECT_EQ(select_by_point2d(list, 60, 189, 0, &r, &vertex, &stop), 1);
    EXPECT_EQ(vertex, 3);
    EXPECT_EQ(osl_find(list, line, 3), 1);
    EXPECT_EQ(osl_find(list, line, 2), 45);
    sel_state = sel_switches{};
}

// A command that asked for vertices may leave the switch on; the idle loop clears the pick
// state before it waits, so that a fence takes whole objects again, not the vertices of
// a line set that only crosses it.
TEST_F(Select2d, ThePickStateClearedBeforeTheIdleLoopFencesWholeObjectsAgain) {
    const object_id crossing = scene::lineset(scene::pen{}, {{55, 55}, {100, 100}});
    const int32_t xs[] = {45, 75, 45, 15, 45}, ys[] = {15, 45, 75, 45, 15};
    sel_request r;
    sel_state.vertices = 1;
    osl_clear(list);
    select_in_polygon(list, 0, &r, xs, ys, 5, 0);
    EXPECT_EQ(selected(), (std::set<object_id>{crossing}));
    sel_pick_state_clear();
    EXPECT_EQ(sel_state.vertices, 0);
    osl_clear(list);
    select_in_polygon(list, 0, &r, xs, ys, 5, 0);
    EXPECT_TRUE(selected().empty());
}

// Vertex windows: a line set inside goes whole, of one crossing the window the vertices
// inside; with the visible mode a vertex whose segment passes the window counts too; the
// close command notes the arc ends in the window.
TEST_F(Select2d, VertexWindowsTakeTheVerticesInsideAndNoteArcEndsForClose) {
    const object_id inside = scene::lineset(scene::pen{}, {{20, 20}, {30, 30}});
    const object_id crossing = scene::lineset(scene::pen{}, {{40, 40}, {80, 40}, {80, 80}, {140, 80}});
    sel_state.vertices = 1;
    sel_request r;
    r.command = 1144;
    osl_clear(list);
    select_by_window2d(list, 10, 10, 100, 100, 0, &r, 0);
    EXPECT_EQ(osl_find(list, inside, -1), 1);
    for (int16_t v : {1, 2, 3}) EXPECT_EQ(osl_find(list, crossing, v), 1) << v;
    EXPECT_EQ(osl_find(list, crossing, 4), 45);
    // Visible mode: vertex 3's segment reaches into the window although vertex 3 does not.
    sel_request visible;
    visible.mode = 4;
    osl_clear(list);
    select_by_window2d(list, 100, 70, 120, 90, 0, &visible, 0);
    EXPECT_EQ(osl_find(list, crossing, 3), 1);
    EXPECT_EQ(osl_find(list, crossing, 2), 45);
    // The arc-end table of the close command: the end of the first arc, both ends of the
    // second; a third arc finds no room.
    const object_id a1 = scene::arc(scene::pen{}, 200, 200, 10, {210, 200}, {190, 200});
    const object_id a2 = scene::arc(scene::pen{}, 230, 200, 5, {235, 200}, {225, 200});
    scene::arc(scene::pen{}, 260, 200, 5, {265, 200}, {255, 200});
    const int16_t command = app->current_command;
    app->current_command = 1155;
    r.command = 312;
    osl_clear(list);
    select_by_window2d(list, 185, 195, 270, 203, 0, &r, 0);  // no arc wholly inside
    app->current_command = command;
    ASSERT_EQ(sel_arc_ends.count, 2);
    EXPECT_EQ(sel_arc_ends.id[0], a1);
    EXPECT_EQ(sel_arc_ends.id[1], a2);
    EXPECT_EQ(sel_arc_ends.flag[0], 3);
    sel_state = sel_switches{};
}

TEST_F(Select2d, TheNearestSegmentOfALineSetAndItsTies) {
    const object_id line = scene::lineset(scene::pen{}, {{0, 0}, {100, 0}, {100, 100}});
    const struct {
        int32_t x, y;
        int16_t v1, v2;
    } cases[] = {{50, 5, 1, 2}, {95, 50, 2, 3}, {110, 110, 2, 3}, {105, -5, 1, 2}};  // the last: a tie
    for (const auto& c : cases) {
        int16_t v1 = 0, v2 = 0;
        ASSERT_EQ(nearest_lineset_segment(scene::record(line), c.x, c.y, &v1, &v2), 1);
        EXPECT_EQ(v1, c.v1) << c.x << "," << c.y;
        EXPECT_EQ(v2, c.v2);
    }
    const object_id ring = scene::circle(scene::pen{}, 0, 0, 5);
    int16_t v1 = 0, v2 = 0;
    EXPECT_EQ(nearest_lineset_segment(scene::record(ring), 0, 5, &v1, &v2), 0);
}

// The drag image of a list: whole objects by outline, vertex entries by the segments
// that stretch with the move command, between selected vertices for others.
TEST_F(Select2d, TheDragImageOfAListStretchesTheSegmentsAtSelectedVertices) {
    const object_id line = scene::lineset(scene::pen{}, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
    auto image = [&](std::initializer_list<int16_t> vertices, int command) {
        osl_clear(list);
        for (int16_t v : vertices) {
            const KRO_OSL_OBJECT item{line, v, 0};
            osl_add(list, &item, 1);
        }
        rband_clear();
        EXPECT_EQ(osl_move_vertices(list, command, 5, 5), 0);
        std::vector<std::pair<int, int>> moving;  // which ends follow the cursor
        for (int i = 0; i < rband_count(); ++i) moving.emplace_back(rband_at(i).mode1, rband_at(i).mode2);
        return moving;
    };
    using ends = std::vector<std::pair<int, int>>;
    EXPECT_EQ(image({3}, 1120), (ends{{0, 1}, {1, 0}}));
    EXPECT_EQ(image({3}, 0), ends{});
    EXPECT_EQ(image({3, 4}, 0), (ends{{1, 1}}));
    EXPECT_EQ(image({3, 4}, 1120), (ends{{0, 1}, {1, 1}, {1, 0}}));
    // A whole object: its outline, every point following the cursor; the point is kept
    // relative to the base.
    osl_clear(list);
    const KRO_OSL_OBJECT whole{line, 0, 0};
    osl_add(list, &whole, 1);
    rband_clear();
    EXPECT_EQ(KroMakeCursor(list, 0, std::array<int32_t, 2>{5, 5}.data(), 0, std::array<int32_t, 2>{0, 0}.data(), 0),
              KRO_OK);
    ASSERT_GT(rband_count(), 0);
    EXPECT_EQ(rband_at(0).mode1, 1);
    EXPECT_EQ(rband_at(0).x1, -5);
    rband_clear();
}

// Moving selected vertices rebuilds the line set as a new object that takes the old
// one's place in the lists; with a database key whose relations cannot follow, the
// conflict is reported and the move is given up: the keyed line set stays as it was.
TEST_F(Select2d, MovingSelectedVerticesRebuildsTheLineSetButNotWhenRelationsCannotMove) {
    const object_id line = scene::lineset(scene::pen{}, {{0, 0}, {10, 0}, {20, 0}});
    scene::record(line)->link = 77;
    const KRO_OSL_OBJECT v2{line, 2, 0};
    osl_add(list, &v2, 1);
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    ASSERT_EQ(osl_scan_next(list, &id, &vcount), 0);
    const object_id made = osl_move_lineset_vertices(list, line, vcount, 0, 5);
    ASSERT_NE(made, line);
    int32_t x, y;
    int16_t pen;
    lineset_get_vertex(scene::record(made), 2, &x, &y, &pen);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 5);
    lineset_get_vertex(scene::record(made), 1, &x, &y, &pen);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(scene::record(made)->link, 77);
    EXPECT_EQ(scene::record(made)->y2, 5);
    EXPECT_EQ(osl_find(list, made, 2), 1);
    EXPECT_EQ(osl_find(list, line, -1), 0);
    // The database refuses to move the key's relations: said, and the move given up.
    scene::record(made)->app_flags |= APP_DB_KEY;
    shown_boxes().clear();
    osl_scan_reset(list);
    ASSERT_EQ(osl_scan_next(list, &id, &vcount), 0);
    EXPECT_EQ(osl_move_lineset_vertices(list, made, vcount, 0, 5), made);
    EXPECT_EQ(shown_boxes(), (std::vector<std::string>{"Database relation conflict, please post"}));
    EXPECT_NE(scene::record(made)->app_flags & APP_DB_KEY, 0);
    lineset_get_vertex(scene::record(made), 2, &x, &y, &pen);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(obj_set_flag(made, OBJ_DELETED, 4), 0);
    EXPECT_EQ(osl_find(list, made, 2), 1);
    // Not a line set: nothing is done.
    const object_id ring = scene::circle(scene::pen{}, 0, 0, 5);
    EXPECT_EQ(osl_move_lineset_vertices(list, ring, 1, 1, 1), ring);
}

// While the mirror copy runs, an instance with a rotated instance nested in it (at any
// depth) cannot be selected; one whose nested instances are unrotated can.
TEST_F(Select2d, MirrorCopyPassesOverInstancesWithRotatedNestedInstances) {
    const scene::pen p{};
    const object_id leaf = scene::master(2000, "LEAF", {scene::member_lineset(p, {{0, 0}, {4, 0}}, 2000)});
    const object_id turned = scene::instance(p, KIND_SYMBOL, leaf, 0, 0, 1, 1, 30, 2000);
    const object_id straight = scene::instance(p, KIND_SYMBOL, leaf, 0, 0, 1, 1, 0, 2000);
    const object_id outer_turned = scene::master(2000, "OUTER", {turned});
    const object_id outer_straight = scene::master(2000, "PLAIN", {straight});
    const object_id deep =
        scene::master(2000, "DEEP", {scene::instance(p, KIND_SYMBOL, outer_turned, 0, 0, 1, 1, 0, 2000)});
    const object_id a = scene::instance(p, KIND_SYMBOL, outer_turned, 20, 20, 1, 1, 0);
    const object_id b = scene::instance(p, KIND_SYMBOL, outer_straight, 40, 20, 1, 1, 0);
    const object_id c = scene::instance(p, KIND_SYMBOL, deep, 60, 20, 1, 1, 0);
    EXPECT_EQ(sel_mirror_allowed(scene::record(a)), 0);
    EXPECT_EQ(sel_mirror_allowed(scene::record(b)), 1);
    EXPECT_EQ(sel_mirror_allowed(scene::record(c)), 0);
    const int16_t command = app->current_command;
    sel_request r;
    for (const int16_t cmd : {int16_t{1133}, int16_t{1131}}) {
        app->current_command = cmd;
        osl_clear(list);
        select_by_window2d(list, 0, 0, 100, 100, 0, &r, 0);
        const std::set<object_id> expected = cmd == 1133 ? std::set<object_id>{b} : std::set<object_id>{a, b, c};
        EXPECT_EQ(selected(), expected) << cmd;
    }
    app->current_command = command;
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
