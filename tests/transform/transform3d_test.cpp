// The 3D rotation of the transform engine and the selection's 3D moves, copies and
// turns: points against a rotation computed here, refusals, exact undo, and the axis
// through two points against the plain axis.
#include <array>
#include <cmath>

#include "../undo/undo_fixture.h"
#include "symbols/symbol_interface.h"
#include "edit/undo_replay.h"
#include "edit/edit_commands.h"
#include "edit/edit_selection.h"
#include "store/transform.h"
#include "store/osl.h"
#include "store/vertex_layout.h"

namespace {

using Transform3D = UndoTest;
using pt3 = std::array<int32_t, 3>;

// The vertices of an object in absolute coordinates, starting with the record's position. A line
// set stores its further vertices as offsets from that position; an object without such a layout,
// like a node, gives one point.
std::vector<pt3> points3(object_id id) {
    const object_header* h = record_of(id);
    std::vector<pt3> p{{h->pos_x, h->pos_y, h->pos_z}};
    vertex_layout v{};
    if (lineset_layout_of(h, &v))
        for (int i = 0; i < v.count; ++i) {
            int32_t d[3];
            vertex_offsets(v, i, &d[0], &d[1], &d[2]);
            p.push_back({h->pos_x + d[0], h->pos_y + d[1], h->pos_z + d[2]});
        }
    return p;
}

// The reverse of points3: the first point becomes the position and the others become offsets from
// it. The list must hold at least one point.
object_id add_lineset3(const std::vector<pt3>& pts) {
    std::vector<std::array<int32_t, 3>> offsets;
    for (size_t i = 1; i < pts.size(); ++i)
        offsets.push_back({pts[i][0] - pts[0][0], pts[i][1] - pts[0][1], pts[i][2] - pts[0][2]});
    const auto bytes = lineset_bytes(offsets);
    return add_object(KIND_LINESET_3D, 1, 0, pts[0][0], pts[0][1], bytes.data(), static_cast<int>(bytes.size()),
                      pts[0][2]);
}

// A quarter turn about one axis through the base, as a rotation matrix gives it.
pt3 quarter(pt3 p, const pt3& base, int axis) {
    // Works in whole numbers relative to the base, so the expected point has no rounding of its
    // own. About x with base (10,20,30), the point (200,0,50) is (190,-20,20) from the base, turns
    // to (190,-20,-20) and ends at (200,0,10).
    const int32_t x = p[0] - base[0], y = p[1] - base[1], z = p[2] - base[2];
    pt3 r{};
    switch (axis) {
        case 0: r = {x, -z, y}; break;
        case 1: r = {z, y, -x}; break;
        default: r = {-y, x, z}; break;
    }
    return {r[0] + base[0], r[1] + base[1], r[2] + base[2]};
}

void select_only(const std::vector<object_id>& ids) {
    osl* list = cur_krd->selection;
    osl_clear(list);
    for (object_id id : ids) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_add(list, &item, 1);
    }
}

}  // namespace

TEST_F(Transform3D, AQuarterTurnAboutEachAxisMovesEveryVertexAndTheBox) {
    const std::vector<pt3> start = {{100, 0, 0}, {200, 0, 50}, {200, 300, 50}};
    const pt3 base{10, 20, 30};
    for (int axis = 0; axis < 3; ++axis) {
        // obj_rotate_3d changes the object under its own id, so each axis needs a new one to start
        // from the same points.
        const object_id id = add_lineset3(start);
        double angles[3] = {0, 0, 0};
        angles[axis] = 90.0;
        ASSERT_EQ(obj_rotate_3d(id, base.data(), angles), 0) << axis;
        std::vector<pt3> want;
        for (const pt3& p : start) want.push_back(quarter(p, base, axis));
        const std::vector<pt3> got = points3(id);
        ASSERT_EQ(got.size(), want.size());
        // One unit of tolerance, because the engine turns by angles in floating point and rounds
        // to whole coordinates.
        for (size_t i = 0; i < got.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 1) << "axis " << axis << " vertex " << i;
        const object_header* h = record_of(id);
        // The expected box is built from the vertices as they were stored, not from the computed
        // ones. It can then be compared exactly, even where a vertex is off by one from rounding.
        int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
        for (const pt3& p : got)
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
        EXPECT_EQ((std::array<int32_t, 6>{h->x1, h->y1, h->z1, h->x2, h->y2, h->z2}),
                  (std::array<int32_t, 6>{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]}))
            << axis;
    }
    // A 3D node turns its position; a 2D object is not a 3D kind.
    const object_id node = add_object(KIND_NODE_3D, 1, 0, 5, 0, nullptr, 0, 0);
    const double about_z[3] = {0, 0, 90};
    const int32_t origin[3] = {0, 0, 0};
    ASSERT_EQ(obj_rotate_3d(node, origin, about_z), 0);
    EXPECT_NEAR(record_of(node)->pos_x, 0, 1);
    EXPECT_NEAR(record_of(node)->pos_y, 5, 1);
    EXPECT_EQ(obj_rotate_3d(add_line(1, 0, 0, 10, 0), origin, about_z), -99);
}

TEST_F(Transform3D, AVertexThatWouldLeaveTheWorldLeavesTheObjectAsItWas) {
    // Both vertices fit the world before the turn. A quarter turn about (-far,0) takes the first
    // to (-far,far) and the second to (-far,2 far), which is too far out. The first vertex alone
    // would pass, so the refusal must not leave it already moved.
    const int32_t far = cur_krd->max_x - 10;
    const object_id id = add_lineset3({{0, 0, 0}, {far, 0, 0}});
    const auto before = bytes_of(id);
    const int32_t base[3] = {-far, 0, 0};
    const double angles[3] = {0, 0, 90};
    EXPECT_EQ(obj_rotate_3d(id, base, angles), -99);
    EXPECT_EQ(bytes_of(id), before);
    // The same refusal through obj_turn_3d answers -990 instead of -99, and the original must not
    // be marked deleted.
    EXPECT_EQ(obj_turn_3d(id, base, angles), -990);
    EXPECT_FALSE(record_of(id)->flags & OBJ_DELETED);
}

TEST_F(Transform3D, SelectionTurnsMovesAndCopiesAreUndoneExactly) {
    const object_id a = add_lineset3({{100, 0, 0}, {200, 0, 50}});
    const object_id node = add_object(KIND_NODE_3D, 1, 0, 7, 8, nullptr, 0, 9);
    const auto a_before = bytes_of(a), node_before = bytes_of(node);
    select_only({a, node});
    const int32_t base[3] = {3, 4, 5};
    // Three different angles mix all the axes and bring in rounding. The restored bytes must match
    // exactly, which turning back by the opposite angles could not promise.
    const double angles[3] = {30, 45, 60};
    ASSERT_EQ(sel_rotate_3d(base, angles), 0);
    // Unlike obj_rotate_3d, the selection's turn marks the originals deleted, and undo brings
    // those back unchanged.
    EXPECT_TRUE(record_of(a)->flags & OBJ_DELETED);
    EXPECT_TRUE(record_of(node)->flags & OBJ_DELETED);
    undo_apply();
    EXPECT_EQ(bytes_of(a), a_before);
    EXPECT_EQ(bytes_of(node), node_before);
    // The selection is set again, so that the move works on the node alone under its original id.
    select_only({node});
    ASSERT_EQ(sel_move_3d(1, 2, 3), 0);
    // A move keeps the id, so the node itself is read back: (7,8,9) plus (1,2,3) is (8,10,12).
    EXPECT_EQ((pt3{record_of(node)->pos_x, record_of(node)->pos_y, record_of(node)->pos_z}), (pt3{8, 10, 12}));
    undo_apply();
    EXPECT_EQ(bytes_of(node), node_before);
    std::vector<object_id> made;
    ASSERT_EQ(sel_dup_3d(0, 0, 100, &made), 0);
    ASSERT_EQ(made.size(), 1u);
    // The copy lies at z 9 + 100 = 109 under the id handed back in made, and the source keeps its
    // bytes.
    EXPECT_EQ(record_of(made[0])->pos_z, 109);
    EXPECT_EQ(bytes_of(node), node_before);
}

TEST_F(Transform3D, AnAxisThroughTwoPointsAlongZTurnsAsTheZAxisDoes) {
    // The points differ in z alone, with b above a, so the axis through them runs the same way as
    // z. Swapping them would reverse the direction of the axis.
    const int32_t a[3] = {10, 20, 0}, b[3] = {10, 20, 500};
    double plain[3], through[3];
    rotate3d_angles(2, 90.0, a, b, plain);
    rotate3d_angles(3, 90.0, a, b, through);
    const std::vector<pt3> start = {{100, 0, 0}, {200, 50, 70}};
    const object_id one = add_lineset3(start), two = add_lineset3(start);
    // Both objects turn about the same base point, so any difference between them comes from the
    // two sets of angles.
    ASSERT_EQ(obj_rotate_3d(one, a, plain), 0);
    ASSERT_EQ(obj_rotate_3d(two, a, through), 0);
    const auto p = points3(one), q = points3(two);
    ASSERT_EQ(p.size(), q.size());
    // The two results are held against each other and not against fixed points, with one unit
    // allowed for rounding.
    for (size_t i = 0; i < p.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[i][k], q[i][k], 1) << i << " " << k;
}

TEST_F(Transform3D, AnAssociativeObjectTheLibraryCannotMirrorIsReportedNotPassedOver) {
    // A chain dimension whose record is gone: the library answers that it failed.
    uint8_t body[16] = {};
    body[12] = 2;
    const object_id id = add_object(KIND_ASSOC, 1, 0, 0, 0, body, sizeof body);
    const auto before = bytes_of(id);
    // The list of messages is compared as a whole below, so boxes from earlier steps have to go
    // first.
    shown_boxes().clear();
    const int32_t a[2] = {0, 0}, b[2] = {100, 0};
    // The failure must show in three ways: the return code, one message, and an object whose bytes
    // have not changed.
    EXPECT_EQ(obj_mirror_2d(id, a, b), -990);
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Error in mirroring"});
    EXPECT_EQ(bytes_of(id), before);
}

TEST_F(Transform3D, ATurnedGroupInstanceTakesItsMembersBoxTurned) {
    // A group of one line from (0,0) to (100,0) with the base at (0,0), placed at (500,500).
    cur_settings->active_layer = 1;
    const object_id line = add_line(1, 0, 0, 100, 0);
    // KroMakeGroup is given no list of objects here, so the line has to be selected before the
    // call.
    select_only({line});
    const KRO_DDD_POINT base{0, 0, 0};
    const int32_t group = KroMakeGroup(nullptr, KRO_2D_GROUP, &base);
    ASSERT_GT(group, 0);
    const KRO_DDD_POINT at{500, 500, 0};
    const int32_t inst = KroPutInstance(group, &at, 1, 1, 1, 0, 0, 0, KRO_FALSE);
    ASSERT_GT(inst, 0);
    // The turn answers with the id of the resulting instance, and the box is read from that
    // record, not from inst.
    const object_id turned = obj_rotate_2d(inst, 500, 500, 90.0);
    ASSERT_GT(turned, 0);
    const object_header* h = record_of(turned);
    // Placed at (500,500), the line runs to (600,500). The quarter turn about its start brings
    // that end to (500,600), so the box has no width and a height of 100. A box left unturned
    // would still reach x 600.
    EXPECT_NEAR(h->x1, 500, 1);
    EXPECT_NEAR(h->x2, 500, 1);
    EXPECT_NEAR(h->y1, 500, 1);
    EXPECT_NEAR(h->y2, 600, 1);
}
