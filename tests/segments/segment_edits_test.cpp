// The construction edits on a drawing: trim, extend, offset, fillet, chamfer and break,
// with their failures changing nothing and undo restoring the drawing.
#include <gtest/gtest.h>

#include <algorithm>

#include "../undo/undo_fixture.h"
#include "edit/undo_replay.h"
#include "box_probe.h"
#include "edit/break_commands.h"
#include "edit/corner_commands.h"
#include "attributes/key_deletes.h"
#include "edit/offset_commands.h"
#include "draw/segment_pick.h"
#include "edit/segment_select.h"
#include "edit/trim_commands.h"
#include "geometry/segment_engine.h"
#include "kro_constants.h"
#include "core/app_record.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

using P = seg_point;

class SegmentEdits : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        cur_settings->active_layer = 2;
        cur_settings->current_color = 4;
        yes_no_answers().clear();
        asked_questions().clear();
    }

    static object_id line(std::initializer_list<P> pts) {
        auto it = pts.begin();
        if (lineset_begin(it->x, it->y, 2, 0, 0, nullptr) != 0) return 0;
        for (++it; it != pts.end(); ++it) lineset_add_vertex(kPenDraw, it->x, it->y);
        return lineset_end(1, 0);
    }
    static object_id circle(P c, int32_t r) { return seg_make_circle(seg_current_pen(), c, r); }
    static object_id arc(P c, int32_t r, P s, P e) { return seg_make_arc(seg_current_pen(), c, r, s, e); }

    static seg_object read(object_id id) {
        seg_object o;
        EXPECT_TRUE(seg_object_read(id, &o));
        return o;
    }
    static bool live(object_id id) {
        object_header* h = nullptr;
        return obj_get(id, &h) == 0;
    }
    // The live line sets as point lists, in walk order.
    static std::vector<std::vector<P>> lines() {
        std::vector<std::vector<P>> out;
        for (object_id id : objects_of(KIND_LINESET)) {
            std::vector<P> pts;
            for (const auto& v : read(id).verts) pts.push_back(v.p);
            out.push_back(pts);
        }
        return out;
    }
    static std::vector<object_id> objects_of(int kind) {
        std::vector<object_id> ids;
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0)
            if (r->type == kind) ids.push_back(r->segid);
        app->walk_restart = 1;
        return ids;
    }
    static void give_key(object_id id) {
        object_header* h = nullptr;
        ASSERT_EQ(obj_get(id, &h), 0);
        h->app_flags |= APP_DB_KEY;
    }
    static corner_ask answer_with(P p) {
        return [p](const char*, P* out) {
            *out = p;
            return int16_t{0};
        };
    }
};

TEST_F(SegmentEdits, TrimReleasesDatabaseRecordsOfTrimmedObjectsOnly) {
    const object_id crossed = line({{0, 0}, {0, 100}});
    const object_id missed = line({{500, 0}, {500, 100}});
    give_key(crossed);
    give_key(missed);
    osl* list = osl_new(0);
    for (object_id id : {crossed, missed}) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        osl_add(list, &item, 0);
    }
    std::vector<object_id> keyed;
    ASSERT_EQ(trim_check_list(list, &keyed), 0);
    EXPECT_EQ(asked_questions().size(), 1u);  // one question for the whole list
    const trim_outcome out = trim_objects(keyed, {-50, 50}, {50, 50}, {0, 200});
    EXPECT_EQ(out.trimmed, std::vector<object_id>{crossed});
    EXPECT_EQ(out.untouched, std::vector<object_id>{missed});
    const int32_t before = attr_delete_requests();
    seg_release_db_records(out.trimmed);
    EXPECT_EQ(attr_delete_requests(), before + 1);
    EXPECT_TRUE(live(missed));
    EXPECT_TRUE((read(missed).keyed));
    // Declining trims nothing.
    yes_no_answers().push_back(0);
    EXPECT_EQ(trim_check_list(list, &keyed), kGeoFail);
    osl_delete(list);
}

TEST_F(SegmentEdits, TrimIsOneUndoStep) {
    const object_id a = line({{0, 0}, {0, 100}});
    const object_id c = circle({200, 50}, 30);
    const trim_outcome out = trim_objects({a, c}, {-50, 50}, {300, 50}, {0, 200});
    EXPECT_EQ(out.trimmed.size(), 2u);
    EXPECT_EQ(lines(), (std::vector<std::vector<P>>{{{0, 0}, {0, 50}}}));
    ASSERT_EQ(objects_of(KIND_ARC).size(), 1u);
    const seg_object kept = read(objects_of(KIND_ARC)[0]);
    EXPECT_EQ(kept.start, (P{170, 50}));
    EXPECT_EQ(kept.end, (P{230, 50}));  // the lower half, counter-clockwise from the left
    undo_apply();
    EXPECT_TRUE(live(a));
    EXPECT_TRUE(live(c));
    EXPECT_TRUE(objects_of(KIND_ARC).empty());
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(SegmentEdits, FilletCases) {
    struct row {
        const char* name;
        std::vector<P> first, second;
        int32_t radius;
        int16_t result;
        size_t arcs;
    };
    const row rows[] = {
        {"lines apart, radius 0, meet at the corner", {{0, 0}, {100, 0}}, {{150, 50}, {150, 200}}, 0, 0, 0},
        {"right angle, radius 50", {{0, 0}, {200, 0}}, {{200, 0}, {200, 200}}, 50, 0, 1},
        {"parallel lines", {{0, 0}, {100, 0}}, {{0, 50}, {100, 50}}, 10, kGeoFail, 0},
        {"radius too large for the lines", {{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}, 500, kGeoFail, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
        const object_id a = line({r.first[0], r.first[1]});
        const object_id b = line({r.second[0], r.second[1]});
        give_key(a);
        const int32_t before = attr_delete_requests();
        EXPECT_EQ(fillet_by_kinds(read(a), 0, read(b), 0, r.radius, answer_with({0, 0})), r.result);
        EXPECT_EQ(objects_of(KIND_ARC).size(), r.arcs);
        if (r.result != 0) {
            EXPECT_TRUE(live(a));  // nothing changed, the key stays
            EXPECT_TRUE(read(a).keyed);
            EXPECT_EQ(attr_delete_requests(), before);
        }
    }
}

TEST_F(SegmentEdits, FilletRadiusZeroExtendsBothToTheCorner) {
    const object_id a = line({{0, 0}, {100, 0}});
    const object_id b = line({{150, 50}, {150, 200}});
    ASSERT_EQ(fillet_by_kinds(read(a), 0, read(b), 0, 0, answer_with({0, 0})), 0);
    EXPECT_EQ(lines(), (std::vector<std::vector<P>>{{{0, 0}, {150, 0}}, {{150, 0}, {150, 200}}}));
}

TEST_F(SegmentEdits, FilletOfNeighbouringSegmentsMakesTwoLineSetsAndAnArc) {
    const object_id a = line({{0, 0}, {200, 0}, {200, 200}});
    ASSERT_EQ(fillet_by_kinds(read(a), 0, read(a), 1, 50, answer_with({0, 0})), 0);
    EXPECT_EQ(lines(), (std::vector<std::vector<P>>{{{0, 0}, {150, 0}}, {{200, 50}, {200, 200}}}));
    const seg_object f = read(objects_of(KIND_ARC)[0]);
    EXPECT_EQ(f.centre, (P{150, 50}));
    EXPECT_EQ(f.radius, 50);
    undo_apply();
    EXPECT_EQ(lines(), (std::vector<std::vector<P>>{{{0, 0}, {200, 0}, {200, 200}}}));
    EXPECT_TRUE(objects_of(KIND_ARC).empty());
}

TEST_F(SegmentEdits, ChamferCases) {
    corner_params params;
    params.chamfer = true;
    params.first = 100;
    params.second = 50;
    const object_id a = line({{0, 0}, {200, 0}});
    const object_id b = line({{200, 0}, {200, 200}});
    give_key(a);
    // Longer than a segment: refused, nothing changes.
    params.first = 300;
    EXPECT_EQ(corner_lines(read(a), 0, read(b), 0, params, answer_with({0, 0})), kGeoFail);
    EXPECT_TRUE(live(a) && live(b) && read(a).keyed);
    params.first = 100;
    ASSERT_EQ(corner_lines(read(a), 0, read(b), 0, params, answer_with({0, 0})), 0);
    const auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], (std::vector<P>{{0, 0}, {100, 0}}));
    EXPECT_EQ(l[1], (std::vector<P>{{200, 50}, {200, 200}}));
    EXPECT_EQ(l[2], (std::vector<P>{{100, 0}, {200, 50}}));
}

TEST_F(SegmentEdits, OffsetsOfCirclesAndArcs) {
    const object_id c = circle({0, 0}, 10);
    EXPECT_EQ(offset_object(read(c), -1, 10), 0);
    EXPECT_EQ(shown_boxes().back(), "Radius less than zero");
    const object_id made = offset_object(read(c), -1, 9);
    ASSERT_NE(made, 0);
    EXPECT_EQ(read(made).radius, 1);
    // An arc keeps its angles: the new ends on the rays through the old, rounded.
    const object_id a = arc({0, 0}, 100, {100, 0}, {0, 100});
    const seg_object o = read(offset_object(read(a), 1, 50));
    EXPECT_EQ(o.start, (P{150, 0}));
    EXPECT_EQ(o.end, (P{0, 150}));
    // Side of a pick: inside a circle -1, outside +1; left of a segment +1.
    EXPECT_EQ(offset_pick_side(read(c), {2, 2}), -1);
    EXPECT_EQ(offset_pick_side(read(c), {20, 2}), 1);
    const object_id l = line({{0, 0}, {100, 0}});
    EXPECT_EQ(offset_pick_side(read(l), {50, 10}), 1);
    EXPECT_EQ(offset_pick_side(read(l), {50, -10}), -1);
}

TEST_F(SegmentEdits, OffsetsOfEllipses) {
    struct Case {
        ellipse_points old;
        int64_t sd;
        bool made;
        ellipse_points want;
    };
    const Case cases[] = {
        // A whole ellipse: both radii grow; start and end become (0, 0).
        {{{0, 0}, {100, 0}, {0, 50}, {7, 7}, {7, 7}}, 10, true, {{0, 0}, {110, 0}, {0, 60}, {0, 0}, {0, 0}}},
        // Turned a quarter: the second axis always lies a quarter turn on from the first.
        {{{10, 10}, {10, 110}, {60, 10}, {0, 0}, {0, 0}}, 10, true, {{10, 10}, {10, 120}, {-50, 10}, {0, 0}, {0, 0}}},
        // A drawn part keeps the angles of its ends against the first axis.
        {{{0, 0}, {100, 0}, {0, 50}, {100, 0}, {0, 50}}, -10, true, {{0, 0}, {90, 0}, {0, 40}, {90, 0}, {0, 40}}},
        // Coordinates are cut towards zero: 110 cos 45 = 77.78.
        {{{0, 0}, {100, 0}, {0, 50}, {100, 100}, {-100, 100}}, 10, true,
         {{0, 0}, {110, 0}, {0, 60}, {77, 42}, {-77, 42}}},
        // A radius of 0 or less is refused.
        {{{0, 0}, {100, 0}, {0, 50}, {0, 0}, {0, 0}}, -50, false, {}},
    };
    for (const Case& c : cases) {
        ellipse_points got{};
        ASSERT_EQ(offset_ellipse_points(c.old, c.sd, 1000000, &got), c.made) << c.sd;
        if (!c.made) continue;
        EXPECT_EQ(got.axis1, c.want.axis1) << c.sd;
        EXPECT_EQ(got.axis2, c.want.axis2) << c.sd;
        EXPECT_EQ(got.start, c.want.start) << c.sd;
        EXPECT_EQ(got.end, c.want.end) << c.sd;
    }

    // On a drawing: a new ellipse of the current pen, picked on its outline; the pick
    // side is +1 only beyond the longer radius.
    const object_id e = seg_make_ellipse(seg_current_pen(), {0, 0}, {200, 0}, {0, 100}, {0, 0}, {0, 0});
    ASSERT_NE(e, 0);
    EXPECT_EQ(offset_pick_side(read(e), {150, 0}), -1);
    EXPECT_EQ(offset_pick_side(read(e), {0, 201}), 1);
    const object_id made = offset_object(read(e), 1, 20);
    ASSERT_NE(made, 0);
    const seg_object o = read(made);
    EXPECT_EQ(o.kind, KIND_ELLIPSE);
    EXPECT_EQ(o.axis1, (P{220, 0}));
    EXPECT_EQ(o.axis2, (P{0, 120}));
    EXPECT_EQ(offset_object(read(e), -1, 100), 0);
    EXPECT_EQ(shown_boxes().back(), "Radius less than zero");
    seg_object picked;
    ASSERT_TRUE(seg_object_at({0, 121}, kSegAdmitEllipses, &picked));
    EXPECT_EQ(picked.id, made);
    EXPECT_FALSE(seg_object_at({0, 121}, static_cast<int16_t>(KRO_SEL2D_LINESETS), &picked))
        << "ellipses only when the edit admits them";
}

TEST_F(SegmentEdits, ExtendToBoundaries) {
    const object_id wall = line({{100, -100}, {100, 100}});
    const object_id seg = line({{0, 0}, {50, 0}});
    object_id made = 0;
    ASSERT_EQ(extend_to_boundary(read(wall), 0, {100, 0}, read(seg), {45, 0}, &made), 0);
    EXPECT_EQ(read(made).verts.back().p, (P{100, 0}));
    // A segment beyond the boundary is shortened to it.
    const object_id over = line({{0, 50}, {180, 50}});
    ASSERT_EQ(extend_to_boundary(read(wall), 0, {100, 0}, read(over), {170, 50}, &made), 0);
    EXPECT_EQ(read(made).verts.back().p, (P{100, 50}));
    // Parallel: no intersection, nothing changes.
    const object_id par = line({{0, -50}, {0, 50}});
    EXPECT_EQ(extend_to_boundary(read(wall), 0, {100, 0}, read(par), {0, 45}, &made), kGeoFail);
    EXPECT_TRUE(live(par));
    // A circle boundary: the crossing nearer the boundary pick.
    const object_id ring = circle({300, 0}, 50);
    const object_id towards = line({{0, -200}, {150, -200}});
    ASSERT_EQ(extend_to_boundary(read(ring), -1, {350, 0}, read(towards), {140, -200}, &made), kGeoFail);
    const object_id level = line({{0, 0}, {150, 0}});
    ASSERT_EQ(extend_to_boundary(read(ring), -1, {350, 0}, read(level), {140, 0}, &made), 0);
    EXPECT_EQ(read(made).verts.back().p, (P{350, 0}));
}

TEST_F(SegmentEdits, Breaks) {
    // Swapped points give the same result; a point beyond the segment is clamped.
    const object_id a = line({{0, 0}, {100, 0}});
    ASSERT_EQ(break_lineset(read(a), 0, {70, 0}, {30, 0}), 0);
    EXPECT_EQ(lines(), (std::vector<std::vector<P>>{{{0, 0}, {30, 0}}, {{70, 0}, {100, 0}}}));
    // A circle loses the stretch counter-clockwise from the first point to the second.
    const object_id c = circle({0, 500}, 100);
    ASSERT_EQ(break_circle(read(c), {100, 500}, {0, 600}), 0);
    const seg_object left = read(objects_of(KIND_ARC).back());
    EXPECT_EQ(left.start, (P{0, 600}));
    EXPECT_EQ(left.end, (P{100, 500}));
    // An arc broken 0.01 degrees from its start keeps only the far part.
    const object_id r = arc({0, -500}, 100000, {100000, -500}, {0, 99500});
    const seg_object ro = read(r);
    const P near_start{geo_round(100000 * cos_deg(0.01)), geo_round(-500 + 100000 * sin_deg(0.01))};
    ASSERT_EQ(break_arc(ro, near_start, {70711, 70211}), 0);
    const auto arcs = objects_of(KIND_ARC);
    const seg_object last = read(arcs.back());
    EXPECT_EQ(last.end, (P{0, 99500}));
    EXPECT_FALSE(live(r));
}

// An arc across 0 degrees (350 to 10) broken from 0 degrees to exactly its end: the break
// point on the end is on the arc, and the part from 350 to 0 stays.
TEST_F(SegmentEdits, ABreakAtTheEndOfAnArcAcrossZero) {
    const object_id r = arc({0, 0}, 1000, {985, -174}, {985, 174});
    ASSERT_EQ(break_arc(read(r), {1000, 0}, {985, 174}), 0);
    EXPECT_FALSE(live(r));
    const seg_object kept = read(objects_of(KIND_ARC).back());
    EXPECT_EQ(kept.start, (P{985, -174}));
    EXPECT_EQ(kept.end, (P{1000, 0}));
}

TEST_F(SegmentEdits, CuttingSegmentOneOfATwoVertexLineSet) {
    const object_id a = line({{0, 0}, {100, 0}});
    const seg_rec cut[1] = {{30, 0, 60, 0}};
    object_id one = 0, two = 0;
    ASSERT_EQ(lineset_cut_segment(cut, 0, 1, a, &one, &two), 0);
    EXPECT_EQ(lines(), (std::vector<std::vector<P>>{{{0, 0}, {30, 0}}, {{60, 0}, {100, 0}}}));
    EXPECT_FALSE(live(a));
    EXPECT_EQ(lineset_cut_segment(cut, 0, 1, a, &one, &two), kGeoFail);  // gone: nothing to cut
}

TEST_F(SegmentEdits, FilletsWithCirclesAndArcs) {
    // Two circles whose enlarged circles miss: refused, nothing made.
    const object_id c1 = circle({0, 0}, 10);
    const object_id c2 = circle({1000, 0}, 10);
    EXPECT_EQ(fillet_by_kinds(read(c1), -1, read(c2), -1, 20, answer_with({500, 100})), kGeoFail);
    EXPECT_TRUE(objects_of(KIND_ARC).empty());
    // Two circles 100 apart, radius 50 each, fillet 30 on the upper side: the fillet arc's
    // centre is on the perpendicular bisector; the circles stay whole.
    const object_id c3 = circle({0, 500}, 50);
    const object_id c4 = circle({100, 500}, 50);
    ASSERT_EQ(fillet_by_kinds(read(c3), -1, read(c4), -1, 30, answer_with({50, 600})), 0);
    ASSERT_EQ(objects_of(KIND_ARC).size(), 1u);
    const seg_object f = read(objects_of(KIND_ARC)[0]);
    EXPECT_EQ(f.centre.x, 50);
    EXPECT_GT(f.centre.y, 500);
    EXPECT_TRUE(live(c3) && live(c4));
    // A line ending short of a circle: the line's end moves to the tangent point.
    const object_id l = line({{-300, -300}, {-150, -300}});
    const object_id c5 = circle({0, -300}, 50);
    ASSERT_EQ(fillet_by_kinds(read(l), 0, read(c5), -1, 20, answer_with({-60, -280})), 0);
    EXPECT_FALSE(live(l));
    bool found = false;
    for (const auto& pts : lines())
        if (pts.front() == P{-300, -300}) found = pts.back().y == -300 && pts.back().x > -150 && pts.back().x < -50;
    EXPECT_TRUE(found);
}

TEST_F(SegmentEdits, CollectingAndFindingSelectedSegments) {
    const object_id a = line({{0, 0}, {100, 0}, {100, 100}});
    osl* list = osl_new(0);
    for (int16_t v : {1, 2}) {
        const KRO_OSL_OBJECT item{a, v, 0};
        osl_add(list, &item, 0);
    }
    seg_rec segs[SEG_MAX];
    ASSERT_EQ(seg_collect_selected(list, segs), 2);
    EXPECT_EQ(segs[1].y2, 100);
    int32_t id = 0;
    int16_t layer = 0, style = 0, weight = 0, colour = 0;
    EXPECT_EQ(seg_find_selected_props(list, 100, 0, 100, 100, &id, &layer, &style, &weight, &colour), 2);
    EXPECT_EQ(id, a);
    EXPECT_EQ(layer, 2);
    EXPECT_EQ(seg_find_selected(list, 100, 100, 100, 0, &id), kGeoFail);  // the other way round
    osl_delete(list);
}

}  // namespace
