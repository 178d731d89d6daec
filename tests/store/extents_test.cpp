#include <gtest/gtest.h>

#include "drawing_fixture.h"

using Extents = DrawingTest;

namespace {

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

object_id add_arc(int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    const int32_t d[5] = {r, sx, sy, ex, ey};
    return add_object(4, 1, 0, cx, cy, d, sizeof d);
}

object_id add_ellipse(int32_t cx, int32_t cy, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const int32_t d[12] = {ax, ay, 0, bx, by, 0, ax, ay, 0, ax, ay, 0};
    return add_object(15, 1, 0, cx, cy, d, sizeof d);
}

}  // namespace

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
    EXPECT_EQ(header_box(add_ellipse(10, 20, 10, 1020, -490, 20)), (Box{-490, -980, 510, 1020}));
    EXPECT_EQ(header_box(add_ellipse(0, 0, -1000, 0, 0, 500)), (Box{-1000, -500, 1000, 500}));
    // 30 degrees: a = 1000, b = 500; the outline reaches sqrt(a²cos²+b²sin²) = 901.4
    // and sqrt(a²sin²+b²cos²) = 661.4 from the centre.
    const Box b = header_box(add_ellipse(0, 0, 866, 500, -250, 433));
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
    const object_id id = add_object(101, 2, 0, 1, 2, ls.data(), static_cast<int>(ls.size()), 3);
    const object_header* r = record_of(id);
    EXPECT_EQ((Box{r->x1, r->y1, r->x2, r->y2}), (Box{-3, -3, 11, 22}));
    EXPECT_EQ(r->z1, -6);
    EXPECT_EQ(r->z2, 10);
    // A finished face: 3 vertices, flag size 4, then the two stored vertices.
    uint8_t face[8 + 4 + 24] = {};
    const int16_t head[4] = {3, 0, 2, 4};
    std::memcpy(face, head, 8);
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
    cur_krd->modified = 0;
    EXPECT_EQ(obj_recalc_all_extents(), 0);
    EXPECT_EQ(header_box(c), (Box{-10, -10, 10, 10}));
    EXPECT_EQ(header_box(l), (Box{0, 0, 100, 50}));
    EXPECT_EQ(cur_krd->modified, 1);
}
