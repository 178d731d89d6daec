// Moving a selected vertex of a line set that carries a database key, when the database
// cannot take the key's relation along: the conflict is said and the move is given up,
// the old line set standing as it was with its key, and nothing is left to undo.
#include <gtest/gtest.h>

#include "../undo/undo_fixture.h"
#include "edit/undo_replay.h"
#include "store/vertex_layout.h"
#include "store/osl.h"
#include "input/osl_ops.h"
#include "api/api_scans.h"

namespace {

class KeyedVertexMove : public UndoTest {};

bool is_deleted(object_id id) { return obj_set_flag(id, OBJ_DELETED, 4) != 0; }

TEST_F(KeyedVertexMove, AMoveWhoseRelationCannotFollowIsGivenUp) {
    const object_id line = create_line(1, 0, 0, 100, 0);
    record_of(line)->app_flags |= APP_DB_KEY;
    osl* list = osl_new(0);
    const KRO_OSL_OBJECT second{line, 2, 0};
    osl_add(list, &second, 1);
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    ASSERT_EQ(osl_scan_next(list, &id, &vcount), 0);
    const int32_t last = KroGetLastID();

    EXPECT_EQ(osl_move_lineset_vertices(list, line, vcount, 0, 50), line);
    EXPECT_EQ(boxes_with(7082), 1);
    ASSERT_FALSE(is_deleted(line));
    int32_t x, y;
    int16_t pen;
    lineset_get_vertex(record_of(line), 2, &x, &y, &pen);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);
    EXPECT_NE(record_of(line)->app_flags & APP_DB_KEY, 0);
    EXPECT_NE(osl_find(list, line, 2), 0);
    // The line set made for the move is gone, and Undo finds nothing of it: the step it
    // takes back is the line's own drawing.
    for (object_id made = last + 1; made <= KroGetLastID(); ++made)
        EXPECT_TRUE(record_of(made) == nullptr || is_deleted(made)) << made;
    undo_apply();
    EXPECT_TRUE(is_deleted(line));
    EXPECT_EQ(boxes_with(2903), 0);
    osl_delete(list);
}

}  // namespace
