// Divide: marks across line-set segments and nodes around circles and arcs at equal
// divisions; the divided objects stay as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../builders/builders_fixture.h"
#include "api/api_builders.h"
#include "api/api_settings.h"
#include "draw/divide_command.h"
#include "draw/segment_objects.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "store/object_header.h"

namespace {

class Divide : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        obj_build_reset();
        KroSetActLayer(2);
        KroSetCurColor(5);
        KroSetStyle(0);
        KroSetWeight(0);
        divide_settings_set(4, 0, 100);
    }
    // Every line set made after `after`, as x1 y1 x2 y2.
    static std::vector<std::vector<int32_t>> marks_after(int32_t after) {
        std::vector<std::vector<int32_t>> out;
        for (object_id id : objects_of_kind(KIND_LINESET)) {
            if (id <= after) continue;
            seg_object o;
            if (!seg_object_read(id, &o) || o.verts.size() != 2) continue;
            out.push_back({o.verts[0].p.x, o.verts[0].p.y, o.verts[1].p.x, o.verts[1].p.y});
        }
        return out;
    }
    static std::vector<std::vector<int32_t>> nodes() {
        std::vector<std::vector<int32_t>> out;
        for (object_id id : objects_of_kind(KIND_NODE)) {
            object_header* h = nullptr;
            if (obj_get(id, &h) == 0) out.push_back({h->pos_x, h->pos_y});
        }
        return out;
    }
    static int32_t line(std::vector<trim_vertex> pts) { return seg_make_lineset(seg_current_pen(), pts); }
};

TEST_F(Divide, SegmentsGetMarksFromTheirLeftEndAndMovesNone) {
    // Drawn right to left, then a pen-up move, then a short drawn stretch.
    const int32_t id = line({{{1000, 500}, 1}, {{0, 500}, 2}, {{5000, 500}, 1}, {{5000, 900}, 2}});
    ASSERT_GT(id, 0);
    ASSERT_EQ(divide_object(id), KRO_OK);
    const std::vector<std::vector<int32_t>> got = marks_after(id);
    const std::vector<std::vector<int32_t>> want = {
        {0, 550, 0, 450},         {250, 550, 250, 450},     {500, 550, 500, 450},
        {750, 550, 750, 450},     {1000, 550, 1000, 450},   {4950, 500, 5050, 500},
        {4950, 600, 5050, 600},   {4950, 700, 5050, 700},   {4950, 800, 5050, 800},
        {4950, 900, 5050, 900}};
    EXPECT_EQ(got, want);
    // The divided line set is as it was.
    seg_object o;
    ASSERT_TRUE(seg_object_read(id, &o));
    EXPECT_EQ(o.verts.size(), 4u);
}

TEST_F(Divide, CirclesAndArcsGetNodes) {
    divide_settings_set(4, 1, 100);
    const seg_pen pen = seg_current_pen();
    const int32_t circle = seg_make_circle(pen, {1000, 1000}, 200);
    ASSERT_EQ(divide_object(circle), KRO_OK);
    EXPECT_EQ(nodes(), (std::vector<std::vector<int32_t>>{{1200, 1000}, {1000, 1200}, {800, 1000}, {1000, 800}}));
    divide_settings_set(3, 1, 100);
    const int32_t arc = seg_make_arc(pen, {5000, 5000}, 300, {5300, 5000}, {5000, 4700});  // 0 to 270
    ASSERT_EQ(divide_object(arc), KRO_OK);
    const std::vector<std::vector<int32_t>> all = nodes();
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(std::vector<std::vector<int32_t>>(all.begin() + 4, all.end()),
              (std::vector<std::vector<int32_t>>{{5300, 5000}, {5000, 5300}, {4700, 5000}, {5000, 4700}}));
}

// The nodes of an arc lie on the nearest whole units, as a circle's do: sin 30 degrees
// computes a hair under a half, which cut off would put the middle node at y 499.
TEST_F(Divide, ArcNodesAreRounded) {
    divide_settings_set(3, 1, 100);
    const int32_t arc = seg_make_arc(seg_current_pen(), {0, 0}, 1000, {1000, 0}, {0, 1000});  // 0 to 90
    ASSERT_EQ(divide_object(arc), KRO_OK);
    EXPECT_EQ(nodes(), (std::vector<std::vector<int32_t>>{{1000, 0}, {866, 500}, {500, 866}, {0, 1000}}));
}

TEST_F(Divide, ACountOfNoughtBecomesFourAndOtherKindsAreRefused) {
    divide_settings_set(0, 1, 100);
    const int32_t id = line({{{0, 0}, 1}, {{400, 0}, 2}});
    ASSERT_EQ(divide_object(id), KRO_OK);
    EXPECT_EQ(divide_stored_count(), 4);
    EXPECT_EQ(nodes().size(), 5u);
    // A node is not divided; a missing object neither.
    const int32_t node = objects_of_kind(KIND_NODE).front();
    EXPECT_EQ(divide_object(node), KRO_ERROR);
    EXPECT_EQ(divide_object(987654), KRO_ERROR);
}

}  // namespace
