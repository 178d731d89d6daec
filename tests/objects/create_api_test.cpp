// KroObjCreate and KroObj3DCreate: what each kind stores, the tests that refuse a
// definition before anything is made, and the pen given back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../builders/builders_fixture.h"
#include "api/api_builders.h"
#include "api/api_create.h"
#include "api/api_settings.h"
#include "draw/circle_commands.h"
#include "core/context_fields.h"
#include "geometry/data_records.h"
#include "store/vertex_layout.h"
#include "store/record_read.h"
#include "kro_constants.h"

namespace {

constexpr int16_t F = static_cast<int16_t>(KRO_FALSE);

// The fixture gives the pen known values (layer 2, colour 5, style 0, weight 0) that differ from
// those in the definitions the tests pass. A create call that left its own layer or colour behind
// therefore shows up in expect_pen_back.
class CreateApi : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        obj_build_reset();
        KroSetActLayer(2);
        KroSetCurColor(5);
        KroSetStyle(0);
        KroSetWeight(0);
    }
    void TearDown() override {
        // The build state is reset before the base class takes the drawing down, the reverse of
        // the order in SetUp.
        obj_build_reset();
        DrawingTest::TearDown();
    }
    // EXPECT is used because a gtest ASSERT can't stand in a function that returns a value. A
    // failed lookup is reported but doesn't stop the test, so callers check the id first.
    static object_header* header(int32_t id) {
        object_header* h = nullptr;
        EXPECT_EQ(obj_get(id, &h), 0);
        return h;
    }
    // The vertices of a committed line set.
    static std::vector<std::pair<int32_t, int32_t>> vertices(int32_t id) {
        std::vector<std::pair<int32_t, int32_t>> out;
        object_header* h = header(id);
        int32_t x, y;
        int16_t pen;
        // Vertices are numbered from 1, and the first non-zero return ends the walk. A null header
        // gives an empty list, so the caller's comparison fails instead of the helper crashing.
        // The pen of each vertex is read but dropped.
        for (int n = 1; h != nullptr && lineset_get_vertex(h, n, &x, &y, &pen) == 0; ++n) out.push_back({x, y});
        return out;
    }
    // The numbers repeat those set in SetUp, so the two must be changed together.
    void expect_pen_back() {
        EXPECT_EQ(KroGetActLayer(), 2);
        EXPECT_EQ(KroGetCurColor(), 5);
        EXPECT_EQ(KroGetStyle(), 0);
        EXPECT_EQ(KroGetWeight(), 0);
    }
};

TEST_F(CreateApi, CirclesArcsAndNodesAreStoredAsWritten) {
    // Layer 7, style 1, weight 3 and colour 9 all differ, so two fields swapped on their way into
    // the header would fail the checks below.
    const KRO_CIRCLE_DEFN c{{1000, 2000}, 7, 1, 3, 9, 500};
    const int32_t circle = KroObjCreate(KRO_2D_CIRCLE, &c, F);
    ASSERT_GT(circle, 0);
    object_header* h = header(circle);
    EXPECT_EQ(h->type, KIND_CIRCLE);
    EXPECT_EQ(h->layer, 7);
    EXPECT_EQ(h->color, 9);
    EXPECT_EQ(h->style, 1);
    EXPECT_EQ(h->weight, 3);
    EXPECT_EQ(h->pos_x, 1000);
    EXPECT_EQ(h->pos_y, 2000);
    // The data part holds just the radius as 32 bits, then padding; the centre is kept in the
    // header's position.
    EXPECT_EQ(data_of(circle), Bytes().i32(500).padded().get());
    expect_pen_back();

    const KRO_ARC_DEFN a{{0, 0}, 3, 0, 0, 4, 100, 100, 0, -100, 0};
    const int32_t arc = KroObjCreate(KRO_2D_ARC, &a, F);
    ASSERT_GT(arc, 0);
    EXPECT_EQ(header(arc)->type, KIND_ARC);
    EXPECT_EQ(data_of(arc), Bytes().i32(100).i32(100).i32(0).i32(-100).i32(0).padded().get());

    const KRO_NODE_DEFN n{{-50, 60}, 4, 12};
    const int32_t node = KroObjCreate(KRO_2D_NODE, &n, F);
    ASSERT_GT(node, 0);
    EXPECT_EQ(header(node)->type, KIND_NODE);
    EXPECT_EQ(header(node)->color, 12);
    EXPECT_EQ(header(node)->pos_x, -50);
    expect_pen_back();
}

TEST_F(CreateApi, TextIsStoredWithItsJustificationsAndRotationInTenths) {
    struct Case {
        double rotation;
        // Rotation is brought into one turn and stored in tenths of a degree: -30 becomes 330,
        // stored as 3300; 725 less two turns is 5, stored as 50; 0.04 is under one tenth and gives
        // 0. KRO_CENTER is stored as 3 on both axes, while the other justifications have codes of
        // their own.
        int16_t hjus, vjus, stored_h, stored_v, tenths;
    } cases[] = {{-30.0, KRO_CENTER, KRO_TOP, 3, 1, 3300},
                 {725.0, KRO_LEFT, KRO_BOTTOM, 4, 2, 50},
                 {0.04, KRO_RIGHT, KRO_CENTER, 5, 3, 0}};
    for (const Case& c : cases) {
        KRO_TEXT_DEFN t{};
        t.position = {100, 200};
        t.layer = 3;
        t.color = 6;
        t.height = 40000;  // beyond 16 bits
        t.rotation = c.rotation;
        t.width_factor = 1.0;
        t.hjus = c.hjus;
        t.vjus = c.vjus;
        std::strcpy(t.string, "Wall \"A\"");
        const int32_t id = KroObjCreate(KRO_2D_TEXT, &t, F);
        ASSERT_GT(id, 0) << c.rotation;
        const std::vector<uint8_t> d = data_of(id);
        // The string starts at byte 18 and takes 8 characters and a terminating zero, so 27 bytes
        // are needed before the reads below stay inside the vector.
        ASSERT_GE(d.size(), 27u);
        EXPECT_EQ(read_i32(d.data()), 40000);
        EXPECT_EQ(read_i16(d.data() + 6), c.tenths) << c.rotation;
        EXPECT_EQ(read_i16(d.data() + 8), 100);
        EXPECT_EQ(read_i16(d.data() + 10), c.stored_h);
        EXPECT_EQ(read_i16(d.data() + 12), c.stored_v);
        EXPECT_EQ(read_i16(d.data() + 16), 45);
        EXPECT_STREQ(reinterpret_cast<const char*>(d.data() + 18), "Wall \"A\"");
    }
    expect_pen_back();
}

TEST_F(CreateApi, BadDefinitionsAreRefusedBeforeAnythingIsMade) {
    int32_t min_x, min_y, max_x, max_y;
    // The limits are asked for rather than written in, so the edge case follows the world's size.
    // The first circle's centre is inside, but its right side reaches max_x - 10 + 20, which is 10
    // beyond.
    ctx_world_limits(&min_x, &min_y, &max_x, &max_y);
    const KRO_CIRCLE_DEFN circles[] = {
        {{max_x - 10, 0}, 1, 0, 0, 1, 20},  // passes the world's edge
        {{0, 0}, 0, 0, 0, 1, 20},           // layer 0
        {{0, 0}, 1, 0, 128, 1, 20},         // weight 128
        {{0, 0}, 1, 0, 0, 256, 20},         // colour 256
        {{0, 0}, 1, 0, 0, 1, -1},           // negative radius
    };
    for (const KRO_CIRCLE_DEFN& c : circles) EXPECT_EQ(KroObjCreate(KRO_2D_CIRCLE, &c, F), KRO_ERROR);
    KRO_POLYGON_DEFN p{{0, 0}, {100, 0}, KRO_POLYGON_CNTR_VTX, 2, 1, 0, 0, 1};
    EXPECT_EQ(KroObjCreate(KRO_2D_POLYGON, &p, F), KRO_ERROR);
    p.segment_number = 2049;
    EXPECT_EQ(KroObjCreate(KRO_2D_POLYGON, &p, F), KRO_ERROR);
    // The count goes back to an acceptable 6, so that build_via is the only thing left to refuse.
    p.segment_number = 6;
    p.build_via = 5;
    EXPECT_EQ(KroObjCreate(KRO_2D_POLYGON, &p, F), KRO_ERROR);
    KRO_ELLIPSE_DEFN e{};
    e.point_1 = {0, 0};
    e.point_2 = {100, 0};
    e.point_3 = {0, 50};
    e.build_via = 1;
    e.segment_number = 5;
    e.layer = e.color = 1;
    e.end_angle = 360;
    EXPECT_EQ(KroObjCreate(KRO_2D_ELLIPSE, &e, F), KRO_ERROR);
    KRO_TEXT_DEFN t{};
    t.layer = t.color = 1;
    t.height = 100;
    t.width_factor = 1;
    t.vjus = KRO_BOTTOM;
    EXPECT_EQ(KroObjCreate(KRO_2D_TEXT, &t, F), KRO_ERROR);  // no text
    EXPECT_EQ(KroObjCreate(KRO_2D_CURVE, &t, F), KRO_ERROR);
    EXPECT_EQ(KroObjCreate(KRO_3D_NODE, &t, F), KRO_ERROR);
    // Polygons and ellipses are stored as line sets, so these three kinds cover the shapes and the
    // text refused above.
    for (int kind : {KIND_CIRCLE, KIND_LINESET, KIND_TEXT}) EXPECT_TRUE(objects_of_kind(kind).empty());
    expect_pen_back();
}

TEST_F(CreateApi, RefusedWhileALineSetIsOpenWhichIsLeftAlone) {
    const KRO_DD_POINT a{0, 0}, b{10, 10};
    ASSERT_EQ(KroObjStartline(&a, 1, 0, 0, 1), KRO_OK);
    const KRO_CIRCLE_DEFN c{{0, 0}, 1, 0, 0, 1, 20};
    EXPECT_EQ(KroObjCreate(KRO_2D_CIRCLE, &c, F), KRO_ERROR);
    // Adding a point and ending the line set both still succeed, which shows that the refused
    // circle neither closed nor discarded the open one.
    EXPECT_EQ(KroObjAddtoline(&b, KRO_DRAWTO), KRO_OK);
    EXPECT_GT(KroObjEndline(static_cast<int16_t>(KRO_TRUE), F, static_cast<int16_t>(KRO_OBJECT_COLOR)), 0);
}

TEST_F(CreateApi, RectanglesPolygonsAndEllipsesAreClosedLineSets) {
    const KRO_RECTANGLE_DEFN r{{0, 0}, {200, 100}, 1, 0, 0, 1};
    const int32_t rect = KroObjCreate(KRO_2D_RECTANGLE, &r, F);
    ASSERT_GT(rect, 0);
    using V = std::vector<std::pair<int32_t, int32_t>>;
    // The order matters as well as the corners: from the first corner up the left side, round, and
    // back to the start as a fifth vertex.
    EXPECT_EQ(vertices(rect), (V{{0, 0}, {0, 100}, {200, 100}, {200, 0}, {0, 0}}));

    // Three is the smallest count that works, as two is refused above. A polygon's count is its
    // sides, so the closed line set has one vertex more: 4 here and 7 for the hexagon.
    const KRO_POLYGON_DEFN tri{{0, 0}, {1000, 0}, KRO_POLYGON_CNTR_VTX, 3, 1, 0, 0, 1};
    const int32_t triangle = KroObjCreate(KRO_2D_POLYGON, &tri, F);
    ASSERT_GT(triangle, 0);
    const V t = vertices(triangle);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t.front(), t.back());

    const KRO_POLYGON_DEFN hex{{0, 0}, {100, 0}, KRO_POLYGON_CNTR_VTX, 6, 1, 0, 0, 1};
    EXPECT_EQ(vertices(KroObjCreate(KRO_2D_POLYGON, &hex, F)).size(), 7u);

    // 37 points 10 degrees apart about (0, 0), semi-axes 1000 and 500.
    KRO_ELLIPSE_DEFN e{};
    e.point_1 = {0, 0};
    e.point_2 = {1000, 0};
    e.point_3 = {0, 500};
    e.build_via = KRO_ELLIPSE_CTRMAJ;
    // For an ellipse the count is points, not sides: 37 points make 36 steps of 10 degrees, the
    // last falling on the first.
    e.segment_number = 37;
    e.layer = e.color = 1;
    e.end_angle = 360;
    const V whole = vertices(KroObjCreate(KRO_2D_ELLIPSE, &e, F));
    ASSERT_EQ(whole.size(), 37u);
    for (const auto& [x, y] : whole) {
        // This is the ellipse equation with 1000 and 500 squared as divisors. Rounding to whole
        // units moves the sum by about 0.002 at most, well within the tolerance.
        const double on = double(x) * x / 1e6 + double(y) * y / 2.5e5;
        EXPECT_NEAR(on, 1.0, 0.01) << x << "," << y;
    }
    // 300 to 420 degrees passes through 0 and is one line set of 13 points.
    e.start_angle = 300;
    e.end_angle = 420;
    const V wrapped = vertices(KroObjCreate(KRO_2D_ELLIPSE, &e, F));
    ASSERT_EQ(wrapped.size(), 13u);
    // Six steps of 10 degrees from 300 reach 360, the point on the major axis. If the two passes
    // each stored it, there would be 14 vertices.
    EXPECT_EQ(wrapped[6], (std::pair<int32_t, int32_t>{1000, 0}));
    expect_pen_back();
}

// Thirteen points lie 30 degrees apart, with 12 on the same place as 0. For 300 to 420 the first
// pass takes 10 to 12 and the second goes on to 60 degrees with 1 and 2, leaving out 0 because 12
// already stands there. Negative angles are taken a turn further on, so -60 to 60 gives the same
// order.
TEST(EllipseSpan, PassesAndTheNoughtCrossing) {
    struct Case {
        double start, end;
        std::vector<int32_t> order;
    } cases[] = {
        {0, 360, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {90, 180, {3, 4, 5, 6}},
        {300, 420, {10, 11, 12, 1, 2}},
        {-60, 60, {10, 11, 12, 1, 2}},
        {-120, -30, {8, 9, 10, 11}},  // both negative: one pass, no second one from 0
    };
    for (const Case& c : cases) {
        std::vector<int32_t> got;
        ASSERT_TRUE(ellipse_span(13, c.start, c.end, &got)) << c.start;
        EXPECT_EQ(got, c.order) << c.start << " " << c.end;
    }
    std::vector<int32_t> none;
    // Only point 3, at 90 degrees, lies in this span, and one point makes no line. An angle that
    // is not a number is refused too.
    EXPECT_FALSE(ellipse_span(13, 90, 95, &none));
    EXPECT_FALSE(ellipse_span(13, NAN, 95, &none));
}

// The count is the setting or twice the shorter semi-axis, whichever is less: 50 allows 100, so 36
// stands, while 12 brings it down to 24. A semi-axis of 2 would allow just 4 sides, and -99 is
// returned instead.
TEST(EllipseCommand, SideCountFollowsTheShorterAxis) {
    struct Case {
        int16_t setting, construction;
        int32_t x2, y3, count;
    } cases[] = {
        {36, 1, 100, 50, 36},   // semi-axes 100 and 50
        {36, 1, 100, 12, 24},   // limited to twice 12
        {36, 2, 200, 12, 24},   // both axis ends: half the distance
        {36, 1, 100, 4, 8},     // a flat one still has eight sides
        {36, 1, 100, 2, -99},   // too flat for six sides: refused
    };
    for (const Case& c : cases)
        EXPECT_EQ(ellipse_segment_count(c.setting, c.construction, 0, 0, c.x2, 0, 0, c.y3), c.count)
            << c.x2 << " " << c.y3;
}

TEST_F(CreateApi, ThreeDimensionalNodeKeepsItsLayerCurrent) {
    const KRO_3DNODE_DEFN n{{10, 20, 30}, 7, 3};
    // The same definition is accepted below, so the kind alone causes this refusal. The next
    // definition differs from it only in its layer, 0.
    EXPECT_EQ(KroObj3DCreate(KRO_2D_NODE, &n, F), KRO_ERROR);
    const KRO_3DNODE_DEFN bad{{10, 20, 30}, 0, 3};
    EXPECT_EQ(KroObj3DCreate(KRO_3D_NODE, &bad, F), KRO_ERROR);
    const int32_t id = KroObj3DCreate(KRO_3D_NODE, &n, F);
    ASSERT_GT(id, 0);
    object_header* h = header(id);
    EXPECT_EQ(h->type, KIND_NODE_3D);
    EXPECT_EQ(h->pos_z, 30);
    // Unlike the KroObjCreate tests, which end with the pen given back, this one expects the
    // node's layer 7 to have replaced the 2 from SetUp.
    EXPECT_EQ(KroGetActLayer(), 7);
}

}  // namespace
