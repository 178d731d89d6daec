// Align: the first selected object is the reference; the halves of centre alignment
// truncate; one object alone is refused.
#include <array>

#include "../undo/undo_fixture.h"
#include "edit/edit_commands.h"
#include "store/osl.h"

namespace {

using Align = UndoTest;

void select(const std::vector<object_id>& ids) {
    osl_clear(cur_krd->selection);
    for (object_id id : ids) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_add(cur_krd->selection, &item, 1);
    }
}

}  // namespace

TEST_F(Align, EachCommandMovesTheFurtherObjectsToTheFirst) {
    struct Case {
        int16_t command;
        int32_t x1, y1;  // the second box's lower left corner afterwards
    };
    const Case cases[] = {{1167, 20, 5}, {1168, 20, 0}, {1169, 0, 30}, {1170, 2, 30},
                          {1173, 20, 2}, {1174, 1, 30}, {1175, 20, 0}, {1176, 0, 30}};
    for (const Case& c : cases) {
        const object_id reference = add_lineset(1, {{0, 0}, {5, 0}, {5, 5}});  // 0..5 both ways
        const object_id other = add_lineset(1, {{20, 30}, {23, 30}, {23, 30}});
        select({reference, other});
        cmd_align_2d(c.command);
        EXPECT_EQ(rec(other)->x1, c.x1) << c.command;
        EXPECT_EQ(rec(other)->y1, c.y1) << c.command;
        EXPECT_EQ(rec(reference)->x1, 0) << c.command;
    }
    const object_id alone = add_node(1, 0, 0);
    select({alone});
    cmd_align_2d(1167);
    EXPECT_EQ(boxes_with(1338), 1);
}

TEST_F(Align, ThreeDAlignmentMovesByTheThreeDExtents) {
    struct Case {
        int16_t command;
        int32_t x, y, z;  // the second node afterwards
    };
    // The reference: nodes' boxes are their points; the first is (1, 2, 3).
    const Case cases[] = {{2110, 1, 20, 30}, {2111, 1, 20, 30}, {2112, 10, 2, 30},
                          {2113, 10, 2, 30}, {2114, 10, 20, 3}, {2115, 10, 20, 3}};
    for (const Case& c : cases) {
        const object_id reference = add_object(KIND_NODE_3D, 1, 10000, 1, 2, nullptr, 0, 3);
        const object_id other = add_object(KIND_NODE_3D, 1, 10000, 10, 20, nullptr, 0, 30);
        select({reference, other});
        cmd_align_3d(c.command);
        EXPECT_EQ((std::array<int32_t, 3>{rec(other)->pos_x, rec(other)->pos_y, rec(other)->pos_z}),
                  (std::array<int32_t, 3>{c.x, c.y, c.z}))
            << c.command;
    }
}
