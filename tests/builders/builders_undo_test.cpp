// What the builders commit is logged for undo: one Undo takes back an object, or a whole
// split of a line set.
#include "../undo/undo_fixture.h"
#include "edit/undo_replay.h"
#include "builders_fixture.h"
#include "edit/lineset_split.h"

// Runs the builders and the line-set splitter on a drawing whose edits are logged, then replays
// the log backwards. A committed object must vanish from the store when its step is undone, and a
// split must disappear as one step. Each test also checks that the replay showed no message box.
class BuildersUndo : public UndoTest {};

TEST_F(BuildersUndo, UndoTakesBackWhatTheBuildersCommitted) {
    ASSERT_EQ(lineset_begin(0, 0, 1, 0, 0, nullptr), 0);
    lineset_add_vertex(2, 10, 0);
    const object_id line = lineset_end(1, 0);
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {10, 10, 0};
    cur_settings->active_layer = 1;
    ASSERT_EQ(face3d_begin(a, b, 2), 0);
    face3d_add_vertex(2, c);
    const object_id face = face3d_end(1);
    ASSERT_TRUE(objid_is_stored(line));
    ASSERT_TRUE(objid_is_stored(face));

    // The steps come back newest first, so the face goes while the line set stays readable, and
    // the second undo reaches the line set.
    object_header* r = nullptr;
    undo_apply();
    EXPECT_EQ(obj_get(face, &r), kStoreOff);
    EXPECT_EQ(obj_get(line, &r), 0);
    undo_apply();
    EXPECT_EQ(obj_get(line, &r), kStoreOff);
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(BuildersUndo, OneUndoPutsASplitLineSetBack) {
    const object_id id = add_lineset(2, {{0, 0}, {10, 0}, {20, 10}, {30, 0}, {40, 10}});
    undo_log_create(id);
    // The cut points lie halfway along (10, 0)-(20, 10) and (30, 0)-(40, 10), so a piece remains
    // on each side. The creation was logged separately before, so the single undo must leave the
    // object itself.
    const int32_t p[2] = {15, 5}, q[2] = {35, 5};
    ASSERT_EQ(lineset_split(id, 2, 3, p, q, 1, 1, 5), 0);
    ASSERT_EQ(objects_of_kind(KIND_LINESET).size(), 2u);

    undo_apply();
    const std::vector<object_id> left = objects_of_kind(KIND_LINESET);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], id);
    EXPECT_TRUE(shown_boxes().empty());
}
