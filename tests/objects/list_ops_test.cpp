// Operations over a whole list: one undo group for the list, refusals of an empty list,
// and an aborted delete that leaves exactly the objects it did not reach selected.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../undo/undo_fixture.h"
#include "api/api_edit.h"
#include "api/api_list_ops.h"
#include "edit/undo_replay.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "macro/recording.h"
#include "core/file_layer.h"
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

// Objects on a locked layer are left out of a list delete and stay listed.
TEST_F(ListOps, DeleteLeavesLockedLayersAlone) {
    const object_id free_line = create_line(1, 0, 0, 10, 10);
    const object_id locked_line = create_line(2, 0, 20, 10, 20);
    cur_krd->layers[2].locked = 1;
    osl* l = list_of({free_line, locked_line});
    ASSERT_EQ(KroObjDelete(l), KRO_OK);
    cur_krd->layers[2].locked = 0;
    EXPECT_TRUE(is_deleted(free_line));
    EXPECT_FALSE(is_deleted(locked_line));
    EXPECT_EQ(l->count, 1);
    EXPECT_NE(osl_find(l, locked_line, 0), 0);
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

// Undelete by window: a query and leave-alone only show and hide the deleted objects
// inside; a restore brings back exactly those and is recorded.
TEST_F(ListOps, UndeleteByWindow) {
    const object_id inside = create_line(1, 10, 10, 20, 20);
    const object_id crossing = create_line(1, 10, 10, 200, 20);
    const object_id outside = create_line(1, 300, 300, 310, 310);
    const object_id live = create_line(1, 30, 30, 40, 40);
    osl* l = list_of({inside, crossing, outside});
    ASSERT_EQ(KroObjDelete(l), KRO_OK);
    const KRO_DD_POINT c1{100, 100}, c2{0, 0};  // corners in either order
    const KRO_DD_POINT e1{500, 500}, e2{600, 600};

    const std::string path = std::string(::testing::TempDir()) + "undelete_window.zml";
    std::fclose(std::fopen(path.c_str(), "w"));
    char name[512];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    macro_rec.rec_file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
    ASSERT_NE(macro_rec.rec_file, kNoFile);
    macro_rec.recording = macro_rec.recording_on = 1;
    macro_rec.relative = macro_rec.verbose = 0;

    EXPECT_EQ(KroObjDeleteUndo(nullptr, &e1, &e2, KRO_RESTORE), KRO_ERROR);  // nothing deleted there
    EXPECT_EQ(KroObjDeleteUndo(nullptr, &c1, &c2, KRO_QUERY), KRO_OK);
    EXPECT_EQ(KroObjDeleteUndo(nullptr, &c1, &c2, KRO_LEAVEALONE), KRO_OK);
    EXPECT_TRUE(is_deleted(inside));
    EXPECT_EQ(KroObjDeleteUndo(nullptr, &c1, &c2, 7), KRO_ERROR);
    EXPECT_EQ(KroObjDeleteUndo(nullptr, &c1, &c2, KRO_RESTORE), KRO_OK);

    file_close(macro_rec.rec_file);
    macro_rec.rec_file = kNoFile;
    macro_rec.recording = macro_rec.recording_on = 0;
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::remove(path.c_str());

    EXPECT_FALSE(is_deleted(inside));
    EXPECT_TRUE(is_deleted(crossing));
    EXPECT_TRUE(is_deleted(outside));
    EXPECT_FALSE(is_deleted(live));
    EXPECT_EQ(KroObjDeleteUndo(nullptr, &c1, &c2, KRO_RESTORE), KRO_ERROR);  // none left there
    EXPECT_EQ(all.str(),
              "   c1.x = 100\r\n   c1.y = 100\r\n   c2.x = 0\r\n   c2.y = 0\r\n"
              "   i_ret = KroObjDeleteUndo(kr_osl, c1, c2, KRO_RESTORE)\r\n");
    osl_delete(l);
}

// An undelete is one undo step: undo deletes the objects brought back again, redo brings
// them back once more; the single-object undelete likewise.
TEST_F(ListOps, UndeleteIsUndoneAndRedone) {
    const object_id a = create_line(1, 10, 10, 20, 20);
    const object_id b = create_line(1, 30, 30, 40, 40);
    const object_id c = create_line(1, 500, 500, 510, 510);
    osl* l = list_of({a, b, c});
    ASSERT_EQ(KroObjDelete(l), KRO_OK);
    const KRO_DD_POINT c1{0, 0}, c2{100, 100};
    ASSERT_EQ(KroObjDeleteUndo(nullptr, &c1, &c2, KRO_RESTORE), KRO_OK);
    ASSERT_EQ(KroEditDeleteUndo(c), KRO_OK);
    EXPECT_FALSE(is_deleted(a) || is_deleted(b) || is_deleted(c));

    undo_apply();  // the single undelete
    EXPECT_TRUE(is_deleted(c));
    EXPECT_FALSE(is_deleted(a) || is_deleted(b));
    undo_apply();  // the window's, both at once
    EXPECT_TRUE(is_deleted(a) && is_deleted(b));
    redo_apply();
    EXPECT_FALSE(is_deleted(a) || is_deleted(b));
    EXPECT_TRUE(is_deleted(c));
    redo_apply();
    EXPECT_FALSE(is_deleted(c));
    undo_apply();
    undo_apply();
    undo_apply();  // and the deletion itself
    EXPECT_FALSE(is_deleted(a) || is_deleted(b) || is_deleted(c));
    osl_delete(l);
}

}  // namespace
