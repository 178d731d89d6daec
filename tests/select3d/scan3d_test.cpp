// The 3D pick scan: point picks in views from above, edge-on and from behind, the plane
// and cube tests, resuming across batches, windows under Ex Window.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "../display/display_fixture.h"
#include "display/proj3d.h"
#include "display/scan3d.h"
#include "display/view3d_orient.h"
#include "input/snap3d.h"
#include "core/settings_record.h"
#include "scene.h"
#include "store/store.h"

namespace {

using scene::pen;

class Scan3d : public DisplayTest {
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
    }
    void TearDown() override {
        app->mode_3d = 0;
        app->selection_tool = 0;
        DisplayTest::TearDown();
    }
    // Looks at the origin from the station, parallel projection.
    void look_from(std::array<int32_t, 3> station, std::array<double, 3> up) {
        const int32_t focal[3] = {0, 0, 0};
        ASSERT_EQ(view_look_at(station.data(), focal, up.data(), 1), 0);
    }
    std::array<int32_t, 2> project(std::array<int32_t, 3> p) {
        int32_t x = 0, y = 0;
        EXPECT_EQ(view_project_3d_point(p.data(), &x, &y), 0);
        return {x, y};
    }
    // Every hit of a scan, read in batches of `capacity`.
    std::vector<pick3d_hit> scan(int16_t point_pick, int16_t mode, std::array<int32_t, 3> a, std::array<int32_t, 3> b,
                                 int capacity = 20) {
        pick3d_scan s;
        walk_filter_selectable(1);
        pick3d_scan_init(point_pick, mode, a.data(), b.data(), 0, &s);
        std::vector<pick3d_hit> out;
        std::vector<pick3d_hit> batch(static_cast<size_t>(capacity));
        for (int guard = 0; guard < 10000; ++guard) {
            const object_header* o = nullptr;
            const int n = pick3d_scan_next(&s, &o, batch.data(), capacity);
            EXPECT_LE(n, capacity);
            if (n == 0) break;
            out.insert(out.end(), batch.begin(), batch.begin() + n);
        }
        walk_filter_selectable(0);
        return out;
    }
    std::set<int32_t> ids(const std::vector<pick3d_hit>& hits) {
        std::set<int32_t> out;
        for (const pick3d_hit& h : hits) out.insert(h.id);
        return out;
    }
    std::set<int32_t> screen_pick(std::array<int32_t, 2> at) {
        return ids(scan(1, kPickScreen, {at[0], at[1], 0}, {at[0], at[1], 0}));
    }
};

// A square face in the XY plane, 20..80, seen from above, edge-on from the side and from
// behind (below): picks on its edges find it, picks inside it or beside it do not.
TEST_F(Scan3d, PointPicksSeeFacesFromEverySide) {
    const object_id f = scene::face(pen{}, {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}});
    struct view_case {
        const char* name;
        std::array<int32_t, 3> station;
        std::array<double, 3> up;
    };
    const view_case views[] = {
        {"above", {0, 0, 1000}, {0, 1, 0}},
        {"edge-on", {0, -1000, 0}, {0, 0, 1}},
        {"behind", {0, 0, -1000}, {0, 1, 0}},
        {"oblique behind", {-700, -500, -600}, {0, 0, 1}},
    };
    struct pick_case {
        std::array<int32_t, 3> at;  // a world point, picked where it shows
        int dx, dy;                 // pixels away from it
        bool edge_on_hits;          // seen edge-on the whole face is one line
        bool hits;
    };
    const pick_case picks[] = {
        {{50, 20, 0}, 0, 0, true, true},     // an edge
        {{20, 50, 0}, 1, 0, true, true},     // the closing edge, near it
        {{50, 50, 0}, 0, 0, true, false},    // inside the face: no edge there
        {{80, 80, 0}, 0, 0, true, true},     // a corner
        {{50, 20, 0}, 0, 8, false, false},   // well beside the edge
        {{150, 150, 0}, 0, 0, false, false}, // far away in the plane
    };
    for (const view_case& v : views) {
        look_from(v.station, v.up);
        for (const pick_case& p : picks) {
            auto at = project(p.at);
            at[0] += p.dx, at[1] += p.dy;
            const bool edge_on = std::string(v.name) == "edge-on";
            const bool expected = edge_on ? p.edge_on_hits : p.hits;
            EXPECT_EQ(screen_pick(at).count(f) == 1, expected)
                << v.name << " at " << p.at[0] << "," << p.at[1] << " +" << p.dx << "," << p.dy;
        }
    }
}

TEST_F(Scan3d, OpenLineSetsDoNotJoinTheirEnds) {
    look_from({0, 0, 1000}, {0, 1, 0});
    const object_id l = scene::lineset3d(pen{}, {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}});
    const object_id f = scene::face(pen{}, {{120, 20, 0}, {180, 20, 0}, {180, 80, 0}, {120, 80, 0}});
    EXPECT_EQ(screen_pick(project({20, 50, 0})).count(l), 0u);
    const std::vector<pick3d_hit> hits = scan(1, kPickScreen, {120, 50, 0}, {120, 50, 0});
    ASSERT_EQ(ids(hits), std::set<int32_t>{f});
    EXPECT_EQ(hits[0].part, 4);  // the closing edge, from the last vertex back to the first
    EXPECT_EQ(hits[0].first[0], 120);
    EXPECT_EQ(hits[0].first[1], 80);
    EXPECT_EQ(hits[0].second[1], 20);
}

// Many hits in small batches: the scan resumes inside an object where the batch filled
// and reports every hit once, exactly as one large batch does.
TEST_F(Scan3d, BatchesResumeWithoutLosingOrRepeatingHits) {
    look_from({0, 0, 1000}, {0, 1, 0});
    cur_settings->snap3d_mode = 2;  // VTX: one entry per vertex inside the aperture
    for (int i = 0; i < 9; ++i)
        scene::lineset3d(pen{}, {{50, 50, 0}, {51, 50, i}, {50, 51, i}, {51, 51, 0}, {200, 100 + i, 0}});
    const auto all = scan(1, kPickScreen, {50, 50, 0}, {50, 50, 0}, 200);
    EXPECT_EQ(all.size(), 9u * 4);
    for (int capacity : {1, 3, 20}) {
        const auto parts = scan(1, kPickScreen, {50, 50, 0}, {50, 50, 0}, capacity);
        std::multiset<std::pair<int32_t, int16_t>> a, b;
        for (const auto& h : all) a.insert({h.id, h.part});
        for (const auto& h : parts) b.insert({h.id, h.part});
        EXPECT_EQ(a, b) << "capacity " << capacity;
    }
}

// The plane test keeps to the segment: its line may pass through the pick box while the
// segment itself stops short of it.
TEST_F(Scan3d, PlaneTestUsesOnlyTheSegmentBetweenItsEnds) {
    pick3d_scan s;
    const int32_t centre[3] = {0, 0, 100};
    pick3d_scan_init(1, kPickCube, centre, centre, 0, &s);
    s.whole_volume = 0;
    for (int i = 0; i < 3; ++i) s.box_min[i] = centre[i] - 5, s.box_max[i] = centre[i] + 5;
    struct seg_case {
        std::array<int32_t, 3> a, b;
        int expected;
    };
    const seg_case cases[] = {
        {{0, 0, 0}, {0, 0, 300}, 1},       // passes through the box
        {{0, 0, 0}, {0, 0, 50}, 0},        // its line would, the segment stops below
        {{0, 0, 150}, {0, 0, 400}, 0},     // and above
        {{-50, 0, 100}, {50, 0, 100}, 1},  // lies in the box's middle plane, crossing it
        {{-50, 3, 105}, {50, 3, 105}, 1},  // lies in the top face, crossing it
        {{-50, 30, 100}, {50, 30, 100}, 0},
        {{-50, -50, 0}, {50, 50, 200}, 1}, // diagonal through the centre
    };
    for (const seg_case& c : cases)
        EXPECT_EQ(pick3d_plane_test(&s, c.a.data(), c.b.data()), c.expected)
            << c.a[0] << "," << c.a[1] << "," << c.a[2] << " - " << c.b[0] << "," << c.b[1] << "," << c.b[2];
}

TEST_F(Scan3d, WorkPlanePickFindsSegmentsLyingInThePlane) {
    cur_krv->grid3d.origin = KRO_DDD_POINT{0, 0, 0};
    const object_id in_plane = scene::lineset3d(pen{}, {{-100, 10, 0}, {100, 10, 0}});
    const object_id piercing = scene::lineset3d(pen{}, {{30, 30, -50}, {30, 30, 50}});
    const object_id above = scene::lineset3d(pen{}, {{-100, 10, 40}, {100, 10, 40}});
    const object_id short_of = scene::lineset3d(pen{}, {{60, 60, 10}, {60, 60, 80}});
    look_from({0, 0, 1000}, {0, 1, 0});
    EXPECT_EQ(ids(scan(1, kPickWorkPlane, {0, 10, 0}, {0, 10, 0})), std::set<int32_t>{in_plane});
    EXPECT_EQ(ids(scan(1, kPickWorkPlane, {31, 29, 0}, {31, 29, 0})), std::set<int32_t>{piercing});
    EXPECT_TRUE(scan(1, kPickWorkPlane, {60, 60, 0}, {60, 60, 0}).empty());
    (void)above;
    (void)short_of;
}

TEST_F(Scan3d, WindowsTakeWholeObjectsAndExWindowTheRest) {
    look_from({0, 0, 1000}, {0, 1, 0});
    const object_id inside = scene::lineset3d(pen{}, {{10, 10, 0}, {40, 10, 5}, {40, 40, 0}});
    const object_id across = scene::lineset3d(pen{}, {{10, 60, 0}, {40, 60, 0}, {140, 60, 0}});
    const object_id face_in = scene::face(pen{}, {{50, 10, 0}, {60, 10, 0}, {60, 20, 9}});
    const object_id outside = scene::face(pen{}, {{150, 110, 0}, {160, 110, 0}, {160, 120, 0}});
    EXPECT_EQ(ids(scan(0, kPickScreen, {0, 0, 0}, {100, 100, 0})), (std::set<int32_t>{inside, face_in}));
    app->selection_tool = 2;  // Ex Window
    EXPECT_EQ(ids(scan(0, kPickScreen, {0, 0, 0}, {100, 100, 0})), (std::set<int32_t>{across, outside}));
    app->selection_tool = 0;
    // A volume takes what lies wholly inside the box, in all three axes.
    EXPECT_EQ(ids(scan(0, kPickCube, {0, 0, 0}, {100, 100, 6})), std::set<int32_t>{inside});
    EXPECT_TRUE(scan(0, kPickCube, {500, 500, 500}, {600, 600, 600}).empty());
}

TEST_F(Scan3d, ObjectsOutsideTheClippingBoxAreNotFound) {
    look_from({0, 0, 1000}, {0, 1, 0});
    cur_krv->grid3d.origin = KRO_DDD_POINT{0, 0, 0};
    cur_krv->grid3d.extent = KRO_DDD_POINT{100, 100, 100};
    cur_settings->grid3d_filter = 1;
    const object_id far = scene::lineset3d(pen{}, {{20, 20, 500}, {80, 20, 500}});
    EXPECT_TRUE(screen_pick({50, 20}).empty());
    app->selection_tool = 2;  // Ex Window scans everything
    EXPECT_EQ(ids(scan(0, kPickScreen, {0, 0, 0}, {10, 10, 0})), std::set<int32_t>{far});
}

TEST_F(Scan3d, ViewExtentsOfAFace) {
    look_from({0, 0, 1000}, {0, 1, 0});
    const object_id f = scene::face(pen{}, {{20, 30, 0}, {80, 30, 7}, {80, 90, 0}});
    int32_t lo[2], hi[2];
    ASSERT_EQ(obj3d_view_extents(scene::record(f), lo, hi), 1);
    EXPECT_EQ(lo[0], 20);
    EXPECT_EQ(lo[1], 30);
    EXPECT_EQ(hi[0], 80);
    EXPECT_EQ(hi[1], 90);
}

}  // namespace

namespace {

class Snap3dIntersection : public Scan3d {};

// The INTR snap moves a pick near where two segments cross in the view to the crossing:
// two line sets crossing in space, one crossing another only as seen (the point is then
// halfway between them), and a pick beside every crossing, which finds nothing.
TEST_F(Snap3dIntersection, PicksSnapToTheCrossingSeenInTheView) {
    look_from({0, 0, 1000}, {0, 1, 0});
    cur_settings->snap3d_mode = 3;
    scene::lineset3d(pen{}, {{0, 50, 10}, {100, 50, 10}});
    scene::lineset3d(pen{}, {{50, 0, 10}, {50, 100, 10}});
    scene::lineset3d(pen{}, {{200, 0, 0}, {200, 100, 0}});
    scene::lineset3d(pen{}, {{150, 50, 40}, {250, 50, 40}});  // above the other, crossing it only as seen
    struct snap_case {
        std::array<int32_t, 3> near;  // picked a pixel beside where this shows
        int16_t answer;
        std::array<int32_t, 3> snapped;
    };
    const snap_case cases[] = {
        {{50, 50, 10}, 0, {50, 50, 10}},
        {{200, 50, 20}, 0, {200, 50, 20}},
        {{120, 50, 10}, -99, {0, 0, 0}},
    };
    for (const snap_case& c : cases) {
        pick3d_result r{};
        const auto at = project(c.near);
        r.view_x = at[0] + 1;
        r.view_y = at[1] + 1;
        EXPECT_EQ(obj_snap3d(&r), c.answer) << c.near[0];
        if (c.answer != 0) continue;
        EXPECT_EQ(r.valid, 1);
        EXPECT_EQ((std::array<int32_t, 3>{r.point[0], r.point[1], r.point[2]}), c.snapped);
    }
}

}  // namespace
