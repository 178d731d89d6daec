// Line textures: copies along a run, the last one cut square to the run, random runs,
// and the cut of circles and arcs.
#include <gtest/gtest.h>

#include "texture_fixture.h"
#include "store/record_read.h"
#include "symbols/symbol_files.h"
#include "textures/texture_build.h"
#include "textures/texture_interface.h"

namespace {

class LineTexture : public TextureDrawing {
protected:
    // A fence post: a 10-wide box with its reference point at its left edge.
    object_id post() { return grp_make({add_lineset(1, {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}})}, 0, 0); }
    int count(int kind) {
        int n = 0;
        for (object_id id : made()) n += record_of(id)->type == kind;
        return n;
    }
};

TEST_F(LineTexture, CopiesAlongTheRunAndTheLastOneCut) {
    const object_id master = post();
    ASSERT_GT(master, 0);
    mark();
    const KRO_DD_POINT a{0, 0}, b{35, 0};
    ASSERT_EQ(KroLineTexture(&a, &b, master, 0), KRO_OK);
    EXPECT_EQ(count(KIND_GROUP), 3);
    ASSERT_EQ(count(KIND_LINESET), 1);
    for (object_id id : made()) {
        if (record_of(id)->type != KIND_LINESET) continue;
        for (const auto& s : segments(id)) {
            EXPECT_GE(std::min(s[0], s[2]), 30);
            EXPECT_LE(std::max(s[0], s[2]), 35);
        }
    }
}

TEST_F(LineTexture, ShortAndExactRuns) {
    const object_id master = grp_make({add_lineset(1, {{-5, 0}, {5, 0}, {5, 5}, {-5, 5}, {-5, 0}})}, 0, 0);
    mark();
    // Shorter than the lead (5): nothing, and still a success.
    const KRO_DD_POINT a{0, 0}, near{4, 0};
    EXPECT_EQ(line_texture_build(master, a, near, false, nullptr), 0);
    EXPECT_TRUE(made().empty());
    // One step with the reference point at the left edge: one copy, nothing cut.
    const object_id left = post();
    mark();
    const KRO_DD_POINT one{10, 0};
    ASSERT_EQ(line_texture_build(left, a, one, true, nullptr), 0);
    EXPECT_EQ(count(KIND_GROUP), 1);
    EXPECT_EQ(count(KIND_LINESET), 0);
}

// A new drawing's texture scale is 0: no copy can be made at that size, and the call
// says so instead of answering OK with nothing drawn.
TEST_F(LineTexture, AScaleOfZeroIsRefused) {
    const object_id master = post();
    cur_settings->texture_settings[3] = 0;
    mark();
    const KRO_DD_POINT a{0, 0}, b{35, 0};
    EXPECT_EQ(KroLineTexture(&a, &b, master, 0), KRO_ERROR);
    EXPECT_TRUE(made().empty());
}

TEST_F(LineTexture, RandomRunsRepeatForTheSameStart) {
    const object_id master = post();
    cur_settings->texture_settings[0] = 1;
    std::vector<object_id> first, second;
    const KRO_DD_POINT a{128, 0}, b{1128, 0}, c{128, 100}, d{1128, 100};
    ASSERT_EQ(line_texture_build(master, a, b, true, &first), 0);
    ASSERT_EQ(line_texture_build(master, c, d, true, &second), 0);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(record_of(first[i])->pos_x, record_of(second[i])->pos_x);
    EXPECT_LT(first.size(), 100u);
}

// A circle cut through its centre keeps the half on the start side; an arc crossed twice
// with its start kept leaves two arcs.
TEST_F(LineTexture, CirclesAndArcsOfTheLastCopy) {
    const object_id ring = grp_make({add_lineset(1, {{0, 0}, {20, 0}}), add_circle(1, 10, 10, 5)}, 0, 0);
    mark();
    const KRO_DD_POINT a{0, 0}, b{10, 0};
    ASSERT_EQ(line_texture_build(ring, a, b, false, nullptr), 0);
    int arcs = 0;
    for (object_id id : made()) {
        const object_header* h = record_of(id);
        if (h->type != KIND_ARC) continue;
        ++arcs;
        const uint8_t* d = obj_data(h);
        EXPECT_EQ(read_i32(d + 4), 10);  // from the top
        EXPECT_EQ(read_i32(d + 8), 15);
        EXPECT_EQ(read_i32(d + 12), 10);  // round the left to the bottom
        EXPECT_EQ(read_i32(d + 16), 5);
    }
    EXPECT_EQ(arcs, 1);
    // An arc round (10, 10) from its left point counter-clockwise through the bottom and
    // the right to 135 degrees: the cut at x = 10 meets it at the bottom and the top.
    const int32_t arc_data[5] = {10, 0, 10, 3, 17};
    const object_id wide =
        grp_make({add_lineset(1, {{0, 0}, {40, 0}}), add_object(KIND_ARC, 1, 0, 10, 10, arc_data, sizeof arc_data)}, 0, 0);
    mark();
    const KRO_DD_POINT c{10, 0};
    ASSERT_EQ(line_texture_build(wide, a, c, false, nullptr), 0);
    arcs = 0;
    for (object_id id : made()) arcs += record_of(id)->type == KIND_ARC;
    EXPECT_EQ(arcs, 2);
}

}  // namespace
