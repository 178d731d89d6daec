// The interface's object queries: kinds and layers, the line set under construction
// (id -1000), the buffers, and the raw header of a deleted object.
#include <gtest/gtest.h>

#include "../builders/builders_fixture.h"
#include "api/api_builders.h"
#include "api/api_edit.h"
#include "store/object_queries.h"
#include "kro_constants.h"

namespace {

// The tests share the state of the line set being built, which belongs to no single test. It is
// reset before and after each one, so an unfinished line cannot answer for KRO_NULLID in the next.
class QueriesApi : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        obj_build_reset();
    }
    void TearDown() override {
        // Reset while the fixture's drawing still stands, the reverse of the order in SetUp.
        obj_build_reset();
        DrawingTest::TearDown();
    }
};

TEST_F(QueriesApi, KindsLayersAndBuffers) {
    const object_id line = add_lineset(3, {{0, 0}, {100, 50}, {200, 0}});
    // The radius is stored as four bytes, lowest first: 25, 0, 0, 0 reads back as 25 in cb.radius.
    const uint8_t radius[4] = {25, 0, 0, 0};
    const object_id circle = add_object(KIND_CIRCLE, 4, 0, 500, 600, radius, 4);
    const object_id node = add_object(KIND_NODE, 5, 0, 7, 8);
    struct Case {
        object_id id;
        int16_t kind, layer;
    } cases[] = {{line, KRO_LINESET, 3}, {circle, KRO_CIRCLE, 4}, {node, KRO_NODE, 5}};
    for (const Case& c : cases) {
        // Starting at -1, which no case expects, shows that the call wrote both values.
        int16_t kind = -1, layer = -1;
        ASSERT_EQ(KroObjType(c.id, &kind, &layer), KRO_OK);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(layer, c.layer);
        EXPECT_EQ(KroObjGetLayer(c.id), c.layer);
    }
    KRO_LINESET_BUFFER lb{};
    ASSERT_EQ(KroObjInfo(line, &lb), KRO_OK);
    EXPECT_EQ(lb.seg_id, line);
    // Three vertices give 2, the number of segments between them.
    EXPECT_EQ(lb.number_of_elements, 2);
    EXPECT_EQ(lb.move_flag, KRO_FALSE);
    EXPECT_EQ(lb.extents.left, 0);
    // Y grows upwards, so top is the larger value: 50 from the vertex (100, 50), with bottom at 0.
    EXPECT_EQ(lb.extents.top, 50);
    EXPECT_EQ(lb.extents.right, 200);
    EXPECT_EQ(lb.extents.bottom, 0);
    KRO_CIRCLE_BUFFER cb{};
    ASSERT_EQ(KroObjInfo(circle, &cb), KRO_OK);
    EXPECT_EQ(cb.radius, 25);
    EXPECT_EQ(cb.position.x, 500);

    // A deleted object: no kind, no layer, but its header.
    ASSERT_EQ(KroEditDelete(node), KRO_OK);
    int16_t kind = 0, layer = 0;
    EXPECT_EQ(KroObjType(node, &kind, &layer), KRO_ERROR);
    EXPECT_EQ(KroObjGetLayer(node), KRO_ERROR);
    EXPECT_EQ(KroObjInfo(node, &lb), KRO_ERROR);
    object_header h{};
    // Deleting marks the object and keeps its record, so the header can still be read by id; an id
    // that was never made fails below.
    ASSERT_EQ(KroObjHeader(node, &h), KRO_OK);
    EXPECT_EQ(h.segid, node);
    EXPECT_EQ(KroObjHeader(77 * 1000000 + 5, &h), KRO_ERROR);
}

TEST_F(QueriesApi, TheLineSetUnderConstruction) {
    int16_t kind = 0, layer = 0;
    // Nothing has been started since the reset in SetUp, so the id has no line set to stand for.
    EXPECT_EQ(KroObjType(KRO_NULLID, &kind, &layer), KRO_ERROR);
    const KRO_DD_POINT a{0, 0}, b{40, 30};
    ASSERT_EQ(KroObjStartline(&a, 6, 0, 0, 2), KRO_OK);
    ASSERT_EQ(KroObjAddtoline(&b, KRO_DRAWTO), KRO_OK);
    // The unfinished line already answers with its kind and with layer 6, as given to
    // KroObjStartline.
    ASSERT_EQ(KroObjType(KRO_NULLID, &kind, &layer), KRO_OK);
    EXPECT_EQ(kind, KRO_LINESET);
    EXPECT_EQ(layer, 6);
    KroObjEndline(static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_FALSE),
                  static_cast<int16_t>(KRO_OBJECT_COLOR));
}

}  // namespace
