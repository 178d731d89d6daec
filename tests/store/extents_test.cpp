/*
 * Checks the box stored in each object header and the drawing-wide extents made from those boxes.
 * The helpers assemble raw record bodies, commit them through add_object and read the result back
 * through record_of. The earlier tests compare single headers with boxes worked out by hand, while
 * the last compares drawing_recalc_extents with an independent walk, before and after a change.
 * Settings in the shared app record outlast a helper or a loop pass, so they are put back after
 * use.
 */
#include <gtest/gtest.h>

#include <functional>

#include "drawing_fixture.h"

using Extents = DrawingTest;

namespace {

// Corners are kept as given and never sorted, so a box the wrong way round is unequal to its
// sorted form.
struct Box {
    int32_t x1, y1, x2, y2;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x1 << ", " << b.y1 << ", " << b.x2 << ", " << b.y2 << ")";
}

Box header_box(object_id id) {
    const object_header* r = record_of(id);
    return Box{r->x1, r->y1, r->x2, r->y2};
}

// The centre goes in as the object's position; the end points in the data are absolute
// coordinates, not offsets from the centre.
object_id add_arc(int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    const int32_t d[5] = {r, sx, sy, ex, ey};
    return add_object(4, 1, 0, cx, cy, d, sizeof d);
}

// The data is four x, y, z points in absolute coordinates: the end of each axis, then the first
// axis end twice more.
object_id add_ellipse(int32_t cx, int32_t cy, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const int32_t d[12] = {ax, ay, 0, bx, by, 0, ax, ay, 0, ax, ay, 0};
    return add_object(15, 1, 0, cx, cy, d, sizeof d);
}

// The drawing's own records as the view's walk hands them out, both corners of each box.
Box walked_extents() {
    int32_t x1, y1, x2, y2;
    extents_start(&x1, &y1, &x2, &y2);
    // This filter stays set in the app record after the function returns, so it is switched off
    // again once the loop ends.
    walk_filter_displayed(1);
    app->walk_restart = 1;
    const object_header* h = nullptr;
    while (obj_walk_view_next(&h, nullptr) == 0) {
        // Both corners go in as plain points, so nothing here relies on x1 <= x2: a header with x1
        // = 900 and x2 = -900 widens the box to both sides.
        extents_add_point(&x1, &y1, &x2, &y2, h->x1, h->y1);
        extents_add_point(&x1, &y1, &x2, &y2, h->x2, h->y2);
    }
    walk_filter_displayed(0);
    return Box{x1, y1, x2, y2};
}

Box drawing_box() {
    return Box{cur_settings->extents[0], cur_settings->extents[1], cur_settings->extents[2], cur_settings->extents[3]};
}

// Copies bytes because the offset need not be aligned. There is no bounds check: the vector must
// already hold at + 2 bytes.
void put16(std::vector<uint8_t>& d, size_t at, int16_t v) { std::memcpy(d.data() + at, &v, 2); }

object_id add_text(int layer, int32_t x, int32_t y, const char* text) {
    // The text follows an 18-byte fixed part, whose unset fields stay zero.
    std::vector<uint8_t> d(18, 0);
    const int32_t size = 250;
    std::memcpy(d.data(), &size, 4);
    put16(d, 8, 100);  // width factor
    d.insert(d.end(), text, text + std::strlen(text) + 1);
    return add_object(KIND_TEXT, layer, 0, x, y, d.data(), static_cast<int>(d.size()));
}

// An instance of a new master holding the given members.
object_id add_instance(int kind, int32_t x, int32_t y, const std::vector<object_id>& members) {
    const char* name = kind == KIND_SYMBOL ? "DOOR" : "";
    // The size counts the terminating zero, so it is 5 for DOOR and 1 for the empty name of a
    // group; the name is never zero bytes long.
    const int16_t size = static_cast<int16_t>(std::strlen(name) + 1), count = static_cast<int16_t>(members.size());
    std::vector<uint8_t> m(8, 0);
    put16(m, 4, size);
    put16(m, 6, count);
    m.insert(m.end(), name, name + size);
    // The 4-byte ids follow the name without padding. After DOOR they start at byte 8 + 5 = 13,
    // which is why they are copied as bytes.
    for (const object_id id : members) m.insert(m.end(), reinterpret_cast<const uint8_t*>(&id),
                                                 reinterpret_cast<const uint8_t*>(&id) + 4);
    const object_id master = add_object(KIND_MASTER, 0, kind == KIND_SYMBOL ? 2000 : 1000, 0, 0, m.data(),
                                        static_cast<int>(m.size()));
    std::vector<uint8_t> body(64, 0);
    const double v[6] = {2.0, 1.5, 1.0, 30.0, 0, 0};
    std::memcpy(body.data(), v, sizeof v);
    // The six doubles take bytes 0 to 47, so the master's id comes directly after them.
    std::memcpy(body.data() + 48, &master, 4);
    return add_object(kind, 4, 0, x, y, body.data(), static_cast<int>(body.size()));
}

// Setting the flag returns the flag itself, and clearing it returns 0. ASSERT_EQ needs a void
// function, and a failure leaves only this helper, not the calling test.
void delete_object(object_id id) { ASSERT_EQ(obj_set_flag(id, OBJ_DELETED, 1), OBJ_DELETED); }

}  // namespace

// Arcs run counterclockwise from start to end, and the box takes both end points plus each axis
// extreme on the way. From 315 to 45 degrees only angle 0 is passed, so x2 is 100 + 1000 = 1100
// while the other sides come from the end points, such as x1 = 100 + 707 = 807.
TEST_F(Extents, ArcsTakeTheExtremePointsTheyPass) {
    struct Case {
        const char* name;
        int32_t sx, sy, ex, ey;
        Box box;
    };
    // Centre (100, 200), radius 1000; end points at the angles named.
    const Case cases[] = {
        {"45 to 135", 807, 907, -607, 907, {-607, 907, 807, 1200}},
        {"315 to 45", 807, -507, 807, 907, {807, -507, 1100, 907}},
        {"135 to 315", -607, 907, 807, -507, {-900, -800, 807, 907}},
        {"90 to 0", 100, 1200, 1100, 200, {-900, -800, 1100, 1200}},
        {"0 to 90", 1100, 200, 100, 1200, {100, 200, 1100, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(header_box(add_arc(100, 200, 1000, c.sx, c.sy, c.ex, c.ey)), c.box);
    }
}

TEST_F(Extents, EllipsesAxisAlignedAndRotated) {
    EXPECT_EQ(header_box(add_ellipse(0, 0, 1000, 0, 0, 500)), (Box{-1000, -500, 1000, 500}));
    // Around the centre (10, 20) the axes are (0, 1000) and (-500, 0), a quarter turn from the
    // case above, so the box is 10 ± 500 by 20 ± 1000.
    EXPECT_EQ(header_box(add_ellipse(10, 20, 10, 1020, -490, 20)), (Box{-490, -980, 510, 1020}));
    EXPECT_EQ(header_box(add_ellipse(0, 0, -1000, 0, 0, 500)), (Box{-1000, -500, 1000, 500}));
    // 30 degrees: a = 1000, b = 500; the outline reaches sqrt(a²cos²+b²sin²) = 901.4
    // and sqrt(a²sin²+b²cos²) = 661.4 from the centre.
    const Box b = header_box(add_ellipse(0, 0, 866, 500, -250, 433));
    // The axis ends are rounded to whole units, so the outline is only expected to within one
    // unit.
    EXPECT_NEAR(b.x2, 901, 1);
    EXPECT_NEAR(b.x1, -901, 1);
    EXPECT_NEAR(b.y2, 661, 1);
    EXPECT_NEAR(b.y1, -661, 1);
}

TEST_F(Extents, CirclesNodesAndLineSets) {
    EXPECT_EQ(header_box(add_circle(1, -10, 20, 5)), (Box{-15, 15, -5, 25}));
    EXPECT_EQ(header_box(add_node(1, 7, 8)), (Box{7, 8, 7, 8}));
    EXPECT_EQ(header_box(add_lineset(1, {{0, 0}, {30, -10}, {-5, 40}})), (Box{-5, -10, 30, 40}));
}

TEST_F(Extents, ThreeDLineSetsAndFacesTakeEveryPoint) {
    const auto ls = lineset_bytes({{10, -5, 7}, {-4, 20, -9}});
    // The points are offsets from the position (1, 2, 3): they land on (11, -3, 10) and (-3, 22,
    // -6), which gives the box and the z range checked below.
    const object_id id = add_object(101, 2, 0, 1, 2, ls.data(), static_cast<int>(ls.size()), 3);
    const object_header* r = record_of(id);
    EXPECT_EQ((Box{r->x1, r->y1, r->x2, r->y2}), (Box{-3, -3, 11, 22}));
    EXPECT_EQ(r->z1, -6);
    EXPECT_EQ(r->z2, 10);
    // A finished face: 3 vertices, flag size 4, then the two stored vertices.
    uint8_t face[8 + 4 + 24] = {};
    const int16_t head[4] = {3, 0, 2, 4};
    std::memcpy(face, head, 8);
    // The first vertex is the position itself, (0, 0, 1), and only the other two are stored, as
    // offsets. The highest z is therefore 1 + 9 = 10.
    const int32_t v[6] = {5, 0, 0, 0, 5, 9};
    std::memcpy(face + 12, v, 24);
    const object_id f = add_object(102, 2, 0, 0, 0, face, sizeof face, 1);
    const object_header* fr = record_of(f);
    EXPECT_EQ((Box{fr->x1, fr->y1, fr->x2, fr->y2}), (Box{0, 0, 5, 5}));
    EXPECT_EQ(fr->z1, 1);
    EXPECT_EQ(fr->z2, 10);
}

TEST_F(Extents, DrawingExtentsOverShownObjects) {
    cur_krv->world[0] = 1;
    cur_krv->world[1] = 2;
    cur_krv->world[2] = 3;
    cur_krv->world[3] = 4;
    EXPECT_EQ(drawing_recalc_extents(), -99);  // nothing shown: the view's window
    EXPECT_EQ((Box{cur_settings->extents[0], cur_settings->extents[1], cur_settings->extents[2],
                   cur_settings->extents[3]}),
              (Box{1, 2, 3, 4}));
    add_circle(1, 100, 100, 10);
    add_node(2, -50, 20);
    add_node(3, 10000, 10000);
    // The node at (10000, 10000) would set the upper corner if its hidden layer were counted. What
    // remains is the circle, 90 to 110 both ways, and the node at (-50, 20).
    cur_krd->layers[3].visible = 0;
    EXPECT_EQ(drawing_recalc_extents(), 0);
    EXPECT_EQ((Box{cur_settings->extents[0], cur_settings->extents[1], cur_settings->extents[2],
                   cur_settings->extents[3]}),
              (Box{-50, 20, 110, 110}));
    EXPECT_EQ(app->walk_filter.displayed, 0);
}

TEST_F(Extents, RecalculateRebuildsStaleExtents) {
    const object_id c = add_circle(1, 0, 0, 10);
    const object_id l = add_line(2, 0, 0, 100, 50);
    record_of(c)->x2 = 999;
    record_of(l)->y1 = -999;
    // Cleared because adding objects may have set it; the last check then shows that the
    // recalculation itself marks the drawing modified.
    cur_krd->modified = 0;
    EXPECT_EQ(obj_recalc_all_extents(), 0);
    EXPECT_EQ(header_box(c), (Box{-10, -10, 10, 10}));
    EXPECT_EQ(header_box(l), (Box{0, 0, 100, 50}));
    EXPECT_EQ(cur_krd->modified, 1);
}

// The drawing's extents come from the pages' kept extents: they must stay what the walk
// over every shown record gives, in every display order, and follow each later change.
TEST_F(Extents, DrawingExtentsAreThoseOfTheWalk) {
    struct Case {
        const char* name;
        std::function<void()> build;   // the drawing
        std::function<void()> change;  // then a change after the extents were taken once
    };
    // Captured by reference: build assigns it and change uses it, so build has to run first.
    object_id far = 0;  // the object that holds an edge of the extents
    const Case cases[] = {
        {"arcs, texts and a deleted far line",
         [&] {
             add_arc(100, 200, 1000, 807, 907, -607, 907);
             add_text(1, -300, 50, "Extents");
             far = add_line(2, 0, 0, 90000, -70000);
             add_circle(1, 5, 5, 40);
         },
         [&] { delete_object(far); }},
        {"the far object deleted first, then restored",
         [&] {
             add_circle(1, 0, 0, 10);
             far = add_node(2, -123456, 654321);
             delete_object(far);
         },
         [&] { ASSERT_EQ(obj_set_flag(far, OBJ_DELETED, 0), 0); }},
        {"instances, their masters and members",
         [&] {
             const object_id a = add_line(0, 0, 0, 10, 10);
             const object_id b = add_node(0, 5, 5);
             add_instance(KIND_SYMBOL, 100, 200, {a, b});
             far = add_instance(KIND_GROUP, -5000, 300, {a});
             add_line(1, 3, 3, 4, 4);
         },
         [&] { record_of(far)->x1 = -7777777; }},
        {"a hidden layer, then shown",
         [&] {
             add_line(1, 0, 0, 10, 10);
             far = add_node(3, 10000, 10000);
             // The later change flips only this flag and touches no record, so extents kept from
             // before must not be taken as the answer.
             cur_krd->layers[3].visible = 0;
         },
         [&] { cur_krd->layers[3].visible = 1; }},
        {"a box the wrong way round spans both corners",
         [&] {
             add_circle(1, 0, 0, 10);
             far = add_node(2, 50, 60);
             object_header* r = record_of(far);
             r->x1 = 900;
             r->x2 = -900;
         },
         [&] { record_of(far)->y2 = -4000; }},
        {"many objects over several pages and layers, some deleted",
         [&] {
             for (int i = 0; i < 3000; ++i) {
                 const object_id id = add_line(1 + i % 5, i * 7, -i * 3, i * 7 + 100, i % 11);
                 if (i % 4 == 1) delete_object(id);
             }
             // The lines reach x = 2999 * 7 + 100 = 21093 and y = -8997. The circle reaches 21500
             // and -9500, so deleting it has to shrink both edges.
             far = add_circle(5, 21000, -9000, 500);
         },
         [&] { delete_object(far); }},
        {"nothing shown", [&] { delete_object(add_node(1, 4, 4)); }, [&] { far = add_node(2, -1, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
        c.build();
        // The first pass checks the drawing as built and then applies the change; the null second
        // pass only checks the result. The cast gives both list elements one type.
        for (const std::function<void()>* step : {&c.change, static_cast<const std::function<void()>*>(nullptr)}) {
            for (const auto order : {DISPLAY_ORDER_PAGES, DISPLAY_ORDER_FORWARD, DISPLAY_ORDER_BACKWARD}) {
                SCOPED_TRACE(order);
                app->display_order = order;
                const Box walked = walked_extents();
                int32_t a1, b1, a2, b2;
                extents_start(&a1, &b1, &a2, &b2);
                // A walk that meets no record leaves the starting values untouched, which is how
                // an empty result is recognised.
                const bool none = walked == Box{a1, b1, a2, b2};
                // Twice: the second from what the first left kept.
                for (int twice = 0; twice < 2; ++twice) {
                    EXPECT_EQ(drawing_recalc_extents(), none ? -99 : 0);
                    // With nothing shown the extents come from the view's window, so they are not
                    // comparable with the walk.
                    if (!none) {
                        EXPECT_EQ(drawing_box(), walked);
                    }
                }
            }
            // The loop ends on the backward order, so the page order is restored before the change
            // runs.
            app->display_order = DISPLAY_ORDER_PAGES;
            if (step != nullptr) (*step)();
        }
    }
}
