// Operations over a whole list: one undo group for the list, refusals of an empty list,
// and an aborted delete that leaves exactly the objects it did not reach selected.
#include <gtest/gtest.h>

#include "../undo/undo_fixture.h"
#include "api/api_list_ops.h"
#include "win32.h"

namespace {

class ListOps : public UndoTest {};

bool is_deleted(object_id id) { return obj_set_flag(id, OBJ_DELETED, 4) != 0; }

osl* list_of(const std::vector<object_id>& ids) {
    osl* l = osl_new(0);
    for (object_id id : ids) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        osl_add(l, &item, 0);
    }
    return l;
}

TEST_F(ListOps, EmptyListsAreRefusedAndChangeNothing) {
    const object_id line = create_line(1, 0, 0, 10, 10);
    osl* empty = osl_new(0);
    const KRO_DD_POINT c{0, 0};
    EXPECT_EQ(KroObjDelete(nullptr), KRO_ERROR);  // the drawing's selection is empty
    EXPECT_EQ(KroObjDelete(empty), KRO_ERROR);
    EXPECT_EQ(KroObjDraw(nullptr, KRO_OBJECT_COLOR), KRO_ERROR);
    EXPECT_EQ(KroObjDeleteUndo(empty, &c, &c, KRO_RESTORE), KRO_ERROR);
    EXPECT_EQ(KroObjDeleteUndo(empty, &c, &c, 9), KRO_ERROR);
    EXPECT_FALSE(is_deleted(line));
    osl_delete(empty);
}

// The whole list is one Undo step, and one Redo.
TEST_F(ListOps, DeletingAListIsUndoneWhole) {
    std::vector<object_id> ids;
    for (int i = 0; i < 250; ++i) ids.push_back(create_line(1 + i % 3, i, 0, i, 100));
    osl* l = list_of(ids);
    ASSERT_EQ(KroObjDelete(l), KRO_OK);
    EXPECT_EQ(l->count, 0);
    for (object_id id : ids) ASSERT_TRUE(is_deleted(id));
    undo_apply();
    for (object_id id : ids) ASSERT_FALSE(is_deleted(id));
    redo_apply();
    for (object_id id : ids) ASSERT_TRUE(is_deleted(id));
    osl_delete(l);
}

// Esc while deleting: the check every 200 objects stops the loop; the objects deleted so
// far leave the list, the others stay in it, live.
int32_t post_escape(int32_t, osl*, int32_t, int32_t) {
    PostMessage(HWND(), WM_CHAR, 27, 0);
    return 0;
}

TEST_F(ListOps, AnAbortedDeleteKeepsTheRestSelected) {
    std::vector<object_id> ids;
    for (int i = 0; i < 250; ++i) ids.push_back(create_line(1, i, 0, i, 100));
    osl* watcher = KroCreateLocalOsl(KRO_OBJECT_COLOR, post_escape, OSL_EVENT_REMOVED);
    const KRO_OSL_OBJECT watched{ids[150], 0, 0};
    osl_add(watcher, &watched, 0);
    osl* l = list_of(ids);
    ASSERT_EQ(KroObjDelete(l), KRO_OK);
    for (int i = 0; i < 250; ++i) {
        ASSERT_EQ(is_deleted(ids[i]), i < 200) << i;
        ASSERT_EQ(osl_find(l, ids[i], 0) != 0, i >= 200) << i;
    }
    EXPECT_EQ(l->count, 50);
    KroFreeLocalOsl(watcher);
    osl_delete(l);
}

}  // namespace
