// A selection shown in 3D: whole objects in full, and for entries with vertices only the
// edges that meet each selected vertex (a face's ends meet), or a node mark.
#include "api/api_create.h"
#include "display/draw_lists.h"
#include "drawers_fixture.h"
#include "kro_constants.h"
#include "store/osl.h"

namespace {

using scene::pen;

class OslDraw3d : public DrawersTest {
protected:
    void SetUp() override {
        DrawersTest::SetUp();
        app->mode_3d = 1;
        cur_krd->mode_3d = 1;
        cur_krv->grid2d_display = 0;
        list = osl_new(0);
        layer(2, 0);
    }
    void TearDown() override {
        osl_delete(list);
        app->mode_3d = 0;
        DrawersTest::TearDown();
    }
    void add(object_id id, int16_t vertex) {
        const KRO_OSL_OBJECT item{id, vertex, 0};
        ASSERT_GE(osl_add(list, &item, 0), 0);
    }
    // The colour is found within a pixel of (x, y): projected lines may fall either side.
    bool ink_near(int x, int y, int index) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (pixel(x + dx, y + dy) == colour(index)) return true;
        return false;
    }
    // A square with corners 1 (20, 20), 2 (80, 20), 3 (80, 80), 4 (20, 80); the view looks
    // down z, so world (x, y) is at pixel (x, 150 - y). The midpoints of its sides.
    struct side {
        int x, y;
    };
    static constexpr side k12{50, 130}, k23{80, 100}, k34{50, 70}, k41{20, 100};
    const std::vector<scene::xyz> square{{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}};
    osl* list = nullptr;
};

TEST_F(OslDraw3d, SelectedVerticesShowTheEdgesThatMeetThem) {
    struct row {
        bool face;
        std::vector<int16_t> vertices;
        bool e12, e23, e34, e41;
    };
    // An open line set has no edge from its last vertex back to its first; a face has.
    const row rows[] = {
        {false, {1}, true, false, false, false},
        {false, {3}, false, true, true, false},
        {false, {4}, false, false, true, false},
        {true, {1}, true, false, false, true},
        {true, {4}, false, false, true, true},
        {true, {2, 3}, true, true, true, false},
    };
    for (const row& r : rows) {
        view_fill_background();
        osl_clear(list);
        const object_id id = r.face ? scene::face(pen{2, 5, 0, 0}, square, 0) : scene::lineset3d(pen{2, 5, 0, 0}, square);
        ASSERT_GT(id, 0);
        for (int16_t v : r.vertices) add(id, v);
        osl_draw3d(list, 4);
        SCOPED_TRACE(std::string(r.face ? "face" : "line set") + " vertex " + std::to_string(r.vertices[0]));
        EXPECT_EQ(ink_near(k12.x, k12.y, 4), r.e12);
        EXPECT_EQ(ink_near(k23.x, k23.y, 4), r.e23);
        EXPECT_EQ(ink_near(k34.x, k34.y, 4), r.e34);
        EXPECT_EQ(ink_near(k41.x, k41.y, 4), r.e41);
        EXPECT_EQ(count_of(5), 0);  // never the object's own colour
    }
}

TEST_F(OslDraw3d, WholeObjectsAreDrawnInFullAndOwnColourIsTheLayers) {
    layer(3, 7);
    const object_id whole = scene::face(pen{2, 5, 0, 0}, square, 0);
    const object_id by_vertex = scene::lineset3d(pen{3, 5, 0, 0}, {{120, 20, 0}, {180, 20, 0}, {180, 80, 0}});
    add(whole, 0);
    add(by_vertex, 1);
    osl_draw3d(list, -1);
    // The whole face in its own colour 5, every side.
    EXPECT_TRUE(ink_near(k12.x, k12.y, 5));
    EXPECT_TRUE(ink_near(k23.x, k23.y, 5));
    EXPECT_TRUE(ink_near(k34.x, k34.y, 5));
    EXPECT_TRUE(ink_near(k41.x, k41.y, 5));
    // The line set's first edge in its layer's colour 7, its second not at all.
    EXPECT_TRUE(ink_near(150, 130, 7));
    EXPECT_FALSE(ink_near(180, 100, 7));
    EXPECT_FALSE(ink_near(180, 100, 5));
}

TEST_F(OslDraw3d, AVertexWithoutNeighboursIsShownAsANodeMark) {
    cur_settings->node_type = 2;
    cur_settings->node_size = 4;
    const KRO_3DNODE_DEFN n{{100, 50, 0}, 2, 5};
    const int32_t id = KroObj3DCreate(KRO_3D_NODE, &n, KRO_FALSE);
    ASSERT_GT(id, 0);
    view_fill_background();
    add(id, 1);
    osl_draw3d(list, 4);
    const auto b = window().ink_box(background());
    ASSERT_GE(b[0], 0) << "nothing drawn";
    EXPECT_LE(b[0], 100);
    EXPECT_GE(b[2], 100);
    EXPECT_LE(b[1], 100);
    EXPECT_GE(b[3], 100);
    EXPECT_GT(count_of(4), 0);
}

TEST_F(OslDraw3d, TheListsScanPositionIsKept) {
    const object_id a = scene::lineset3d(pen{2, 5, 0, 0}, {{20, 20, 0}, {80, 20, 0}});
    const object_id b = scene::lineset3d(pen{2, 5, 0, 0}, {{20, 80, 0}, {80, 80, 0}});
    add(a, 0);
    add(b, 2);
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    ASSERT_EQ(osl_scan_next(list, &id, &vcount), 0);
    osl_draw3d(list, 4);
    ASSERT_EQ(osl_scan_next(list, &id, &vcount), 0);
    EXPECT_EQ(id, b);
    EXPECT_EQ(vcount, 1);
}

}  // namespace
