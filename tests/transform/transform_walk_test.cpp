// The instance walks of the transform engine: turned instances measured tightly by their
// members placed through every level, in 2D and 3D, and members placed into the drawing
// while an instance is expanded.
#include <array>
#include <cmath>

#include "../undo/undo_fixture.h"
#include "symbols/symbol_interface.h"
#include "core/context_fields.h"
#include "store/transform.h"
#include "geometry/xform_stack.h"
#include "store/osl.h"
#include "store/vertex_layout.h"

namespace {

using TransformWalk = UndoTest;

void select_only(const std::vector<object_id>& ids) {
    osl* list = cur_krd->selection;
    osl_clear(list);
    for (object_id id : ids) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_add(list, &item, 1);
    }
}

// A group of the given objects with its base at the origin, placed at (x, y, z).
object_id group_of(const std::vector<object_id>& ids, int kind, int32_t x, int32_t y, int32_t z = 0) {
    select_only(ids);
    const KRO_DDD_POINT base{0, 0, 0};
    const int32_t group = KroMakeGroup(nullptr, static_cast<int16_t>(kind), &base);
    if (group <= 0) return 0;
    const KRO_DDD_POINT at{x, y, z};
    const int32_t inst = KroPutInstance(group, &at, 1, 1, 1, 0, 0, 0, KRO_FALSE);
    return inst > 0 ? inst : 0;
}

std::array<int32_t, 4> box2(object_id id) {
    const object_header* h = record_of(id);
    return {h->x1, h->y1, h->x2, h->y2};
}

TEST_F(TransformWalk, ATurnedInstanceNestedThreeDeepIsMeasuredByItsMembers) {
    cur_settings->active_layer = 1;
    // A circle of radius 100 about the origin, in a group in a group in a group.
    const object_id circle = add_circle(1, 0, 0, 100);
    object_id inst = group_of({circle}, KRO_2D_GROUP, 0, 0);
    ASSERT_GT(inst, 0);
    inst = group_of({inst}, KRO_2D_GROUP, 0, 0);
    ASSERT_GT(inst, 0);
    inst = group_of({inst}, KRO_2D_GROUP, 1000, 1000);
    ASSERT_GT(inst, 0);

    // Turned by 45 degrees about its insertion point: the circle's own box, not its old
    // box's corners turned (which would reach 141 out).
    const object_id turned = obj_rotate_2d(inst, 1000, 1000, 45.0);
    ASSERT_GT(turned, 0);
    const std::array<int32_t, 4> b = box2(turned);
    EXPECT_NEAR(b[0], 900, 2);
    EXPECT_NEAR(b[1], 900, 2);
    EXPECT_NEAR(b[2], 1100, 2);
    EXPECT_NEAR(b[3], 1100, 2);
    EXPECT_EQ(ctx_xf_nesting(), 0);
    EXPECT_EQ(xf2_stack_top()->kind, 0);  // the stack is back at its base

    // Recomputing from scratch gives the same box; scaled by 2 it doubles.
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(turned, &h), 0);
    h->x1 = h->y1 = h->x2 = h->y2 = 0;
    ASSERT_EQ(obj_recalc_extents(turned), 0);
    EXPECT_EQ(box2(turned), b);
    const object_id scaled = obj_scale_about_2d(turned, 1000, 1000, 2.0, 2.0);
    ASSERT_GT(scaled, 0);
    const std::array<int32_t, 4> s = box2(scaled);
    EXPECT_NEAR(s[2] - s[0], 400, 4);
    EXPECT_NEAR(s[3] - s[1], 400, 4);
}

TEST_F(TransformWalk, AMissingMasterFailsTheWalkAndKeepsTheLevel) {
    cur_settings->active_layer = 1;
    const object_id inst = group_of({add_line(1, 0, 0, 100, 0)}, KRO_2D_GROUP, 0, 0);
    ASSERT_GT(inst, 0);
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(inst, &h), 0);
    const int32_t bogus = 0x7ffffff0;
    std::memcpy(obj_data(h) + 48, &bogus, 4);
    const std::array<int32_t, 4> before = box2(inst);
    EXPECT_EQ(obj_recalc_extents(inst), -990);
    EXPECT_EQ(box2(inst), before);
    EXPECT_EQ(ctx_xf_nesting(), 0);
}

TEST_F(TransformWalk, ATurned3DInstanceTakesTheBoxOfItsTurnedMembers) {
    app->mode_3d = 1;
    cur_settings->active_layer = 1;
    // A 3D line from the origin to (100, 100, 0), grouped and placed at (1000, 0, 0).
    const std::vector<std::array<int32_t, 3>> offsets{{100, 100, 0}};
    const auto bytes = lineset_bytes(offsets);
    const object_id line =
        add_object(KIND_LINESET_3D, 1, 0, 0, 0, bytes.data(), static_cast<int>(bytes.size()), 0);
    const object_id inst = group_of({line}, KRO_3D_GROUP, 1000, 0, 0);
    ASSERT_GT(inst, 0);

    // A quarter of a half turn about z lays the diagonal onto the y axis: x stays at 1000,
    // y runs to 141. The old box's corners turned would reach x 929..1071.
    const int32_t base[3] = {1000, 0, 0};
    const double angles[3] = {0, 0, 45};
    ASSERT_EQ(obj_rotate_3d(inst, base, angles), 0);
    const object_header* h = record_of(inst);
    EXPECT_NEAR(h->x1, 1000, 1);
    EXPECT_NEAR(h->x2, 1000, 1);
    EXPECT_NEAR(h->y1, 0, 1);
    EXPECT_NEAR(h->y2, 141, 1);
    EXPECT_EQ(h->z1, 0);
    EXPECT_EQ(h->z2, 0);
    EXPECT_EQ(ctx_xf_nesting(), 0);
}

// The words of an arc's body: radius, start x, y, end x, y.
std::vector<uint8_t> arc_bytes(int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    const int32_t w[5] = {r, sx, sy, ex, ey};
    std::vector<uint8_t> b(sizeof w);
    std::memcpy(b.data(), w, sizeof w);
    return b;
}

TEST_F(TransformWalk, ExpansionPlacesMemberCopiesByTheTopEntry) {
    cur_settings->active_layer = 1;
    // An arc about (100, 0) from (200, 0) to (100, 100), under a placement mirrored in x,
    // turned a quarter and moved to (1000, 1000).
    const auto arc = arc_bytes(100, 200, 0, 100, 100);
    std::vector<uint8_t> rec(kObjHeaderBytes + arc.size() + 1);
    auto* h = reinterpret_cast<object_header*>(rec.data());
    h->type = KIND_ARC;
    h->bytecn = static_cast<int16_t>(kObjHeaderBytes + arc.size());
    h->pos_x = 100;
    std::memcpy(rec.data() + kObjHeaderBytes, arc.data(), arc.size());

    // Outside an expansion the record is refused and left alone.
    EXPECT_EQ(obj_record_expand_2d(h), -99);
    EXPECT_EQ(h->pos_x, 100);

    const xform2d_placement p{-2.0, 2.0, 90.0, 1000, 1000};
    ASSERT_EQ(xf2_stack_push_instance(&p), 0);
    ctx_set_xf_nesting(1);
    app->xf_expanding = 1;
    const int rc = obj_record_expand_2d(h);
    app->xf_expanding = 0;
    ctx_set_xf_nesting(0);
    xf2_stack_pop();
    ASSERT_EQ(rc, 0);

    // (x, y) -> scaled (-2x, 2y) -> turned a quarter (-2y, -2x) -> moved.
    auto place = [](int32_t x, int32_t y) { return std::array<int32_t, 2>{1000 - 2 * y, 1000 - 2 * x}; };
    const int32_t* w = reinterpret_cast<const int32_t*>(rec.data() + kObjHeaderBytes);
    EXPECT_EQ((std::array<int32_t, 2>{h->pos_x, h->pos_y}), place(100, 0));
    EXPECT_EQ(w[0], 200);  // radius by the x scale, made positive
    // Mirrored: start and end change places, so the arc still runs counter-clockwise.
    EXPECT_EQ((std::array<int32_t, 2>{w[1], w[2]}), place(100, 100));
    EXPECT_EQ((std::array<int32_t, 2>{w[3], w[4]}), place(200, 0));
    EXPECT_LE(h->x1, h->x2);
}

}  // namespace
