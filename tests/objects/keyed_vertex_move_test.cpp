// Moving a selected vertex of a line set that carries a database key, when the database
// cannot take the key's relation along: the conflict is said, the moved line set stands
// with its key, and Undo brings the old line set back as it was.
#include <gtest/gtest.h>

#include "../undo/undo_fixture.h"
#include "commands/undo_replay.h"
#include "store/vertex_layout.h"
#include "store/osl.h"
#include "input/osl_ops.h"

namespace {

class KeyedVertexMove : public UndoTest {};

bool is_deleted(object_id id) { return obj_set_flag(id, OBJ_DELETED, 4) != 0; }

TEST_F(KeyedVertexMove, TheMoveStandsAndUndoBringsTheOldLineSetBack) {
    const object_id line = create_line(1, 0, 0, 100, 0);
    record_of(line)->app_flags |= APP_DB_KEY;
    osl* list = osl_new(0);
    const KRO_OSL_OBJECT second{line, 2, 0};
    osl_add(list, &second, 1);
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    ASSERT_EQ(osl_scan_next(list, &id, &vcount), 0);

    const object_id moved = osl_move_lineset_vertices(list, line, vcount, 0, 50);
    ASSERT_NE(moved, line);
    EXPECT_EQ(boxes_with(7082), 1);
    int32_t x, y;
    int16_t pen;
    lineset_get_vertex(record_of(moved), 2, &x, &y, &pen);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_NE(record_of(moved)->app_flags & APP_DB_KEY, 0);
    EXPECT_TRUE(is_deleted(line));

    undo_apply();
    ASSERT_FALSE(is_deleted(line));
    lineset_get_vertex(record_of(line), 2, &x, &y, &pen);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);
    EXPECT_NE(record_of(line)->app_flags & APP_DB_KEY, 0);
    EXPECT_TRUE(record_of(moved) == nullptr || is_deleted(moved));
    osl_delete(list);
}

}  // namespace
