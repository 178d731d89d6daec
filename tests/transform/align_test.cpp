// Align: the first selected object is the reference; the halves of centre alignment
// truncate; one object alone is refused.
#include "../undo/undo_fixture.h"
#include "commands/edit_commands.h"
#include "input/osl.h"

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
