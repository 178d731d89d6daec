// Undo and Redo: groups, blocks, stale objects, and the reversal and re-application of
// every kind of record.
#include <cmath>
#include <functional>

#include "core/file_layer.h"
#include "edit/undo_replay.h"
#include "kro_records.h"
#include "undo_fixture.h"

using UndoApply = UndoTest;

// A record takes 4 units of record_fill and the add_ helpers log nothing, so the log holds 301
// records here: the lone edit and the group of 300. The buffer cannot hold them all, so Undo has
// to read earlier blocks back from the file and still stop at the start of the group.
TEST_F(UndoApply, AGroupLargerThanOneBufferSpansBlocksAndIsUndoneWhole) {
    std::vector<object_id> ids;
    for (int i = 0; i < 300; ++i) ids.push_back(add_node(1 + i % 3, i, i));
    KroEditColor(ids[0], 40);  // a lone edit before the group
    undo_begin_group();
    for (object_id id : ids) KroEditColor(id, 7);
    undo_end_group();
    ASSERT_GT(file_seek(undo_buf()->file, 0, 1), 0u);  // part of the group went to the file
    ASSERT_LT(undo_buf()->record_fill, 300 * 4);

    undo_apply();
    EXPECT_EQ(rec(ids[0])->color, 40);
    // Index 0 is left out because the lone edit gave that node 40 before the group. The other
    // nodes go back to the colour they were made with, 1.
    for (size_t i = 1; i < ids.size(); ++i) ASSERT_EQ(rec(ids[i])->color, 1) << i;
    // The record before the group stays: one more Undo takes it, then nothing is left.
    ASSERT_EQ(undo_buf()->record_fill, 4);
    // A lone edit carries the bare op. Records of a group have extra bits set in it, which is how
    // Undo knows that this one stands alone.
    EXPECT_EQ(undo_buf()->records[0].op, UNDO_CHANGE);
    EXPECT_TRUE(shown_boxes().empty());

    // Redo re-applies the whole group, which spans blocks of the redo log too.
    redo_apply();
    for (object_id id : ids) ASSERT_EQ(rec(id)->color, 7);
    EXPECT_TRUE(shown_boxes().empty());
    undo_apply();
    for (size_t i = 1; i < ids.size(); ++i) ASSERT_EQ(rec(ids[i])->color, 1) << i;
    undo_apply();
    EXPECT_EQ(rec(ids[0])->color, 1);
    // Both steps are used up, so this third Undo finds an empty log and only writes its message.
    undo_apply();
    EXPECT_EQ(pane(), msg(2914));
}

// Bit 0x1000 in op marks a record inside a group and 0x2000 the record that closes it. Undo starts
// at the closing record and works back. Redo has to put the edits back in their first order and
// mark them the same way, or the next Undo would take too few or too many.
TEST_F(UndoApply, UndoThenRedoOfAThreeRecordGroupRestoresTheOrderAndLeavesOneGroup) {
    const object_id id = add_line(2, 0, 0, 100, 0);
    const auto before = bytes_of(id);
    undo_begin_group();
    KroEditColor(id, 2);
    KroEditMove(id, 10, 20, static_cast<int16_t>(KRO_OBJECT_COLOR));
    KroEditColor(id, 5);
    undo_end_group();
    const auto after = bytes_of(id);

    undo_apply();
    EXPECT_EQ(bytes_of(id), before);
    EXPECT_EQ(undo_buf()->record_fill, 0);
    // The redo log holds the group newest first.
    ASSERT_EQ(redo_buf()->record_fill, 12);
    // Redo takes records from the end of its log. The oldest edit, colour 1 to 2, is in records[2]
    // and is re-applied first; the closing record in records[0] comes last and ends the group.
    EXPECT_EQ(redo_buf()->records[0].op, 0x2002);
    EXPECT_EQ(redo_buf()->records[2].op, 0x1002);

    redo_apply();
    EXPECT_EQ(bytes_of(id), after);
    EXPECT_EQ(redo_buf()->record_fill, 0);
    undo_log* log = undo_buf();
    ASSERT_EQ(log->record_fill, 12);
    struct Expect {
        int op, sub, d0, d1;
    };
    // The colour edits (sub kind 1) hold the old and the new value, 1 to 2 and then 2 to 5. The
    // move (sub kind 8) holds its distance, 10 and 20. The closing bit is back on the last record.
    const Expect expect[] = {{0x1002, 1, 1, 2}, {0x1002, 8, 10, 20}, {0x2002, 1, 2, 5}};
    for (int i = 0; i < 3; ++i) {
        const undo_record& r = log->records[i];
        EXPECT_EQ(r.op, expect[i].op) << i;
        EXPECT_EQ(r.sub_kind, expect[i].sub) << i;
        const int32_t* d = undo_record_data(log, &r);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d[0], expect[i].d0) << i;
        EXPECT_EQ(d[1], expect[i].d1) << i;
    }
    // A group left open by Redo would draw the user's next edits into it.
    EXPECT_EQ(undo_group_is_open(), 0);
    // One Undo takes the whole re-applied group back.
    undo_apply();
    EXPECT_EQ(bytes_of(id), before);
    EXPECT_EQ(undo_buf()->record_fill, 0);
}

TEST_F(UndoApply, NothingToUndoOrRedo) {
    // The beep log may already hold entries, so the test compares against a count taken
    // beforehand.
    const size_t beeps = kr::beep_log().size();
    undo_apply();
    EXPECT_EQ(pane(), msg(2914));
    EXPECT_EQ(kr::beep_log().size(), beeps + 1);
    redo_apply();
    EXPECT_EQ(pane(), msg(2918));
    EXPECT_TRUE(shown_boxes().empty());
    // With logging off both commands do nothing at all.
    kr::transcript_reset();
    // The transcript was cleared just before, so an empty pane below shows that neither command
    // wrote even its nothing-left message.
    app->undo_switch = 0;
    undo_apply();
    redo_apply();
    EXPECT_EQ(pane(), "");
}

TEST_F(UndoApply, AStaleObjectIsReportedOnceAndTheRestOfTheGroupRedone) {
    const object_id a = add_node(1, 0, 0), b = add_node(1, 1, 1), c = add_node(1, 2, 2), d = add_node(1, 3, 3);
    undo_begin_group();
    KroEditColor(a, 11);
    KroEditColor(b, 12);
    KroEditColor(c, 13);
    KroEditColor(d, 14);
    undo_end_group();
    undo_apply();
    // Two of the objects go beneath the editing calls (any edit, logged or not, would
    // empty the redo log).
    rec(b)->flags = static_cast<int16_t>(rec(b)->flags | OBJ_DELETED);
    // b keeps its record with only the flag set, so its colour can still be read below. c is gone
    // altogether and must not be looked up again.
    obj_remove(c);
    redo_apply();
    EXPECT_EQ(boxes_with(2919), 1);
    EXPECT_EQ(rec(a)->color, 11);
    EXPECT_EQ(rec(d)->color, 14);
    EXPECT_EQ(rec(b)->color, 1);
    EXPECT_EQ(undo_buf()->record_fill, 8);  // the two re-applied edits, one group
    // The closing bit sits on the second record written, that of d, although d was fourth in the
    // group. The end of the group is set by what was really re-applied, so one Undo takes both
    // edits back.
    EXPECT_EQ(undo_buf()->records[1].op, 0x2002);
    // The records of b and c are used up along with the others. If they stayed, the next Redo
    // would run into them again.
    EXPECT_EQ(redo_buf()->record_fill, 0);
    EXPECT_EQ(redo_buf()->data_fill, 0);
}

// The weight goes from 0 to 6, back to 0 by Undo, and then to 6 again by a direct write that no
// log sees. Redo finds nothing to change, says so in the pane, and must not log an empty step that
// a later Undo would appear to do nothing with.
TEST_F(UndoApply, RedoOfAValueTheObjectAlreadyHasChangesNothing) {
    const object_id id = add_line(1, 0, 0, 10, 10);
    KroEditWeight(id, 6);
    undo_apply();
    ASSERT_EQ(rec(id)->weight, 0);
    rec(id)->weight = 6;  // beneath the editing calls
    redo_apply();
    EXPECT_EQ(pane(), msg(1237));
    EXPECT_EQ(rec(id)->weight, 6);
    EXPECT_EQ(undo_buf()->record_fill, 0);  // nothing re-applied, nothing logged
}

TEST_F(UndoApply, NewEditsAfterAnUndoEmptyTheRedoLog) {
    const object_id id = add_line(1, 0, 0, 10, 10);
    for (int i = 0; i < 300; ++i) KroEditMove(id, 1, 0, static_cast<int16_t>(KRO_OBJECT_COLOR));
    for (int i = 0; i < 280; ++i) undo_apply();  // the redo log reaches its file
    ASSERT_GT(file_seek(redo_buf()->file, 0, 1), 0u);
    // 300 moves of one unit less 280 undone leave x at 20, with 20 records still to undo.
    ASSERT_EQ(rec(id)->pos_x, 20);
    KroEditMove(id, 0, 5, static_cast<int16_t>(KRO_OBJECT_COLOR));
    EXPECT_EQ(redo_buf()->record_fill, 0);
    // The file position has to go back to the start together with the buffer. Blocks left in the
    // file could otherwise be read by a later Redo.
    EXPECT_EQ(file_seek(redo_buf()->file, 0, 1), 0u);
    redo_apply();
    EXPECT_EQ(pane(), msg(2918));
    EXPECT_EQ(rec(id)->pos_x, 20);
    EXPECT_EQ(rec(id)->pos_y, 5);
    // Undo still walks back over the new edit and the older ones.
    undo_apply();
    undo_apply();
    // The first Undo took back the new move, y from 5 to 0, and the second took one of the 20
    // older moves, x from 20 to 19.
    EXPECT_EQ(rec(id)->pos_x, 19);
    EXPECT_EQ(rec(id)->pos_y, 0);
}

TEST_F(UndoApply, AnEditNotLoggedEmptiesTheRedoLog) {
    // Redo would otherwise put the undone value back over the unlogged edit.
    const object_id id = add_line(1, 0, 0, 10, 10);
    KroEditColor(id, 7);
    KroEditWeight(id, 3);
    undo_apply();
    undo_apply();
    ASSERT_EQ(redo_buf()->record_fill, 8);
    // This stops logging for a stretch of code, while undo_switch further down turns it off as a
    // whole. An edit must empty the redo log in either case.
    undo_off();
    KroEditColor(id, 9);
    undo_on();
    EXPECT_EQ(redo_buf()->record_fill, 0);
    redo_apply();
    EXPECT_EQ(pane(), msg(2918));
    EXPECT_EQ(rec(id)->color, 9);
    EXPECT_EQ(rec(id)->weight, 0);
    // With logging off altogether the same holds.
    KroEditWeight(id, 4);
    undo_apply();
    ASSERT_EQ(redo_buf()->record_fill, 4);
    app->undo_switch = 0;
    KroEditWeight(id, 5);
    app->undo_switch = 1;
    EXPECT_EQ(redo_buf()->record_fill, 0);
    // Undo's own reversal is no new edit: what it hands to the redo log stays.
    KroEditWeight(id, 6);
    KroEditWeight(id, 8);
    undo_apply();
    undo_apply();
    // Two records of 4 units each. The second Undo also writes to the object, and if that counted
    // as an edit it would have wiped the record handed over by the first.
    EXPECT_EQ(redo_buf()->record_fill, 8);
    redo_apply();
    redo_apply();
    EXPECT_EQ(rec(id)->weight, 8);
}

TEST_F(UndoApply, AConsumedRecordOfAMissingObjectReleasesItsDataWords) {
    const object_id keep = add_circle(1, 0, 0, 50), gone = add_circle(1, 9, 9, 50);
    KroEditCircle(keep, 70, static_cast<int16_t>(KRO_OBJECT_COLOR));
    KroEditColor(gone, 3);
    obj_remove(gone);  // removed for good, unlogged
    undo_apply();
    EXPECT_EQ(boxes_with(2903), 1);
    EXPECT_EQ(undo_buf()->record_fill, 4);
    // The two words left belong to the radius change of keep. Had the words of gone stayed behind,
    // the record and data fills would be out of step when keep's turn comes.
    EXPECT_EQ(undo_buf()->data_fill, 2);  // the gone record's words went with it
    undo_apply();
    EXPECT_EQ(boxes_with(2902), 0);  // no mismatch, no rewind
    EXPECT_EQ(read_i32(obj_data(rec(keep))), 50);
}

TEST_F(UndoApply, RedoOfAMissingObjectConsumesItsRecordWithItsData) {
    const object_id keep = add_node(1, 0, 0), gone = add_node(1, 1, 1);
    KroEditColor(keep, 4);
    KroEditColor(gone, 5);
    undo_apply();
    undo_apply();
    // Removing an object this way leaves the redo log alone, which the test depends on: both redo
    // records must still be there for the calls below.
    obj_remove(gone);
    redo_apply();  // the newest redo record is the older edit: keep
    EXPECT_EQ(rec(keep)->color, 4);
    redo_apply();
    EXPECT_EQ(boxes_with(2903), 1);
    EXPECT_EQ(redo_buf()->record_fill, 0);
    EXPECT_EQ(redo_buf()->data_fill, 0);
    EXPECT_EQ(boxes_with(2902), 0);
}

TEST_F(UndoApply, ARecordOfNoKnownTypeEndsTheReplay) {
    const object_id id = add_node(1, 0, 0);
    undo_begin_group();
    KroEditColor(id, 4);
    KroEditColor(id, 5);
    undo_end_group();
    // This is the older of the two records, so Undo reaches it second. It first takes the colour
    // from 5 back to 4, then meets type 9, shows one box with the whole op in decimal (4105) and
    // stops.
    undo_buf()->records[0].op = 0x1009;
    undo_apply();
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], msg(2904) + " " + std::to_string(0x1009));
    EXPECT_EQ(rec(id)->color, 4);  // the record after it was undone
    // A replay that ends early must still leave logging on, or later edits would go unrecorded.
    EXPECT_EQ(app->undo_switch, 1);
}

TEST_F(UndoApply, UndoAbandonsAnOpenGroup) {
    const object_id id = add_node(1, 0, 0);
    undo_begin_group();
    KroEditColor(id, 4);
    KroEditColor(id, 5);
    undo_apply();
    EXPECT_EQ(undo_group_is_open(), 0);
    EXPECT_EQ(undo_group_depth(), 0);
    EXPECT_EQ(rec(id)->color, 4);  // an unfinished group has no end mark: one record goes
    undo_apply();
    EXPECT_EQ(rec(id)->color, 1);
}

TEST_F(UndoApply, CreationDeletionReplacementAndDuplicationRoundTrip) {
    const object_id a = add_line(3, 0, 0, 50, 50);
    undo_begin_group();
    // Unlike add_line, create_line logs the creation. Undoing it only sets OBJ_DELETED and keeps
    // the record, so the id stays valid and Redo has just the flag to clear.
    const object_id made = create_line(3, 5, 5, 6, 6);
    undo_end_group();
    undo_apply();
    EXPECT_EQ(rec(made)->flags & OBJ_DELETED, OBJ_DELETED);
    redo_apply();
    EXPECT_EQ(rec(made)->flags & OBJ_DELETED, 0);

    KRO_OSL_OBJECT item{a, 0, 0};
    osl_add(cur_krd->selection, &item, 1);
    KroEditDelete(a);
    EXPECT_EQ(osl_find(cur_krd->selection, a, 0), 0);
    undo_apply();
    EXPECT_EQ(rec(a)->flags & OBJ_DELETED, 0);
    redo_apply();
    EXPECT_EQ(rec(a)->flags & OBJ_DELETED, OBJ_DELETED);
    // The line has to be live again before it can be replaced below.
    undo_apply();

    // A replacement: a new line takes the old one's place in the selection.
    osl_add(cur_krd->selection, &item, 1);
    undo_begin_group();
    // The creation of b and the replacement of a share one group, so a single Undo must delete b,
    // revive a and put a back into the selection in b's place.
    const object_id b = create_line(3, 0, 0, 60, 60);
    osl_replace_and_delete(a, b, 0, 0);
    undo_end_group();
    EXPECT_EQ(osl_find(cur_krd->selection, b, 0), 1);
    undo_apply();
    EXPECT_EQ(osl_find(cur_krd->selection, a, 0), 1);
    EXPECT_EQ(osl_find(cur_krd->selection, b, 0), 0);
    EXPECT_EQ(rec(a)->flags & OBJ_DELETED, 0);
    EXPECT_EQ(rec(b)->flags & OBJ_DELETED, OBJ_DELETED);
    redo_apply();
    EXPECT_EQ(osl_find(cur_krd->selection, b, 0), 1);
    EXPECT_EQ(osl_find(cur_krd->selection, a, 0), 0);
    EXPECT_EQ(rec(a)->flags & OBJ_DELETED, OBJ_DELETED);
    EXPECT_EQ(rec(b)->flags & OBJ_DELETED, 0);

    // A copy logs its creation and a mark on its source.
    undo_begin_group();
    const object_id copy = obj_duplicate(b, 0, 0);
    undo_end_group();
    ASSERT_GT(copy, 0);
    undo_apply();
    EXPECT_EQ(rec(copy)->flags & OBJ_DELETED, OBJ_DELETED);
    // Reversing the mark on the source must not touch its deleted flag; only the copy goes.
    EXPECT_EQ(rec(b)->flags & OBJ_DELETED, 0);
    redo_apply();
    EXPECT_EQ(rec(copy)->flags & OBJ_DELETED, 0);
    EXPECT_TRUE(shown_boxes().empty());
}

namespace {

// A record of a given kind with `words` body words (the reference point at x, y).
object_id add_body(int kind, int page_kind, int32_t x, int32_t y, std::vector<int32_t> words) {
    return add_object(kind, 1, page_kind, x, y, words.data(), static_cast<int>(words.size() * 4));
}

// Object bodies are made of 32-bit words, so each double is split into two of them in memory
// order. Four values give eight words.
std::vector<int32_t> doubles(std::initializer_list<double> values) {
    std::vector<int32_t> w;
    for (double v : values) {
        int32_t pair[2];
        std::memcpy(pair, &v, 8);
        w.push_back(pair[0]);
        w.push_back(pair[1]);
    }
    return w;
}

}  // namespace

TEST_F(UndoApply, EveryEditRoundTripsByteForByte) {
    const int16_t mode = static_cast<int16_t>(KRO_OBJECT_COLOR);
    // The make step must not log anything and the edit must log all it changes, since one Undo has
    // to bring back every byte and leave the log's data empty.
    struct Case {
        const char* name;
        std::function<object_id()> make;
        std::function<void(object_id)> edit;
    };
    const Case cases[] = {
        {"colour", [] { return add_node(1, 0, 0); }, [](object_id id) { KroEditColor(id, 9); }},
        {"style", [] { return add_line(1, 0, 0, 1, 1); }, [](object_id id) { KroEditStyle(id, 4); }},
        {"weight", [] { return add_line(1, 0, 0, 1, 1); }, [](object_id id) { KroEditWeight(id, 3); }},
        {"kind word", [] { return add_line(1, 0, 0, 1, 1); }, [](object_id id) { KroEditKind(id, 21); }},
        {"area fill", [] { return add_circle(1, 0, 0, 9); },
         [](object_id id) { KroEditAreaFill(id, static_cast<int16_t>(KRO_YES)); }},
        {"face type", [] { return add_body(KIND_FACE_3D, 10000, 0, 0, {0x00000003, 0x00000002}); },
         [mode](object_id id) { KroEditFacetype(id, 2, mode); }},
        {"circle radius", [] { return add_circle(1, 10, 10, 40); },
         [mode](object_id id) { KroEditCircle(id, 75, mode); }},
        {"arc radius", [] { return add_body(KIND_ARC, 0, 0, 0, {100, 100, 0, 0, 100}); },
         [mode](object_id id) {
             KRO_DD_POINT s{}, e{};
             KroEditArc(id, &s, &e, 30, mode);
         }},
        {"2D move", [] { return add_line(1, 0, 0, 30, 40); },
         [mode](object_id id) { KroEditMove(id, -7, 12, mode); }},
        {"arc move", [] { return add_body(KIND_ARC, 0, 0, 0, {100, 100, 0, 0, 100}); },
         [mode](object_id id) { KroEditMove(id, 5, 6, mode); }},
        {"3D move", [] { return add_object(KIND_NODE_3D, 1, 10000, 1, 2, nullptr, 0, 3); },
         [mode](object_id id) { KroEdit3DMove(id, 4, 5, 6, mode); }},
        {"2D rotation", [] { return add_line(1, 100, 0, 200, 0); },
         [mode](object_id id) {
             KRO_DD_POINT c{0, 0};
             KroEditRotate(id, &c, 90.0, mode);
         }},
        {"instance", [] {
             // The four doubles fill words 0 to 7 and the rest of the 14-word body is zero. That
             // includes word 12, where an instance keeps the id of its master.
             std::vector<int32_t> body = doubles({2.0, 3.0, 1.0, 45.0});
             body.resize(14, 0);
             return add_body(KIND_SYMBOL, 0, 0, 0, body);
         },
         [](object_id id) { KroEditInstance(id, 2.0, 0.5, 30.0); }},
        {"reshape of an arc", [] { return add_body(KIND_ARC, 0, 0, 0, {100, 100, 0, 0, 100}); },
         [](object_id id) {
             // The old values have to be read and logged before the write replaces them. The new
             // values are passed as null, so Undo must take them from the object itself for Redo
             // to have something to restore.
             object_header* h = record_of(id);
             int32_t old[8];
             reshape_read(h, 2, old);
             undo_log_change(id, UNDO_RESHAPE, old, nullptr);
             // The first word repeats the shape number given to reshape_read, 2 for the arc here
             // and 3 for the text below.
             const int32_t now[8] = {2, 5, 5, 55, 5, 5, 55, 50};
             reshape_write(record_of(id), now);
             reshape_extents(record_of(id), 2);
         }},
        {"reshape of a text", [] {
             std::vector<int32_t> body = {500, 0x00100002, 0x00050064, 0x00020001, 0x00000003, 0x00004241};
             return add_body(KIND_TEXT, 0, 7, 7, body);
         },
         [](object_id id) {
             int32_t old[10];
             reshape_read(record_of(id), 3, old);
             undo_log_change(id, UNDO_RESHAPE, old, nullptr);
             const int32_t now[10] = {3, 9, 9, 800, 4, 45, 90, 2, 1, 7};
             reshape_write(record_of(id), now);
             reshape_extents(record_of(id), 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const object_id id = c.make();
        ASSERT_GT(id, 0);
        const auto before = bytes_of(id);
        undo_begin_group();
        c.edit(id);
        undo_end_group();
        const auto after = bytes_of(id);
        // Without this check an edit that did nothing would pass every comparison that follows.
        ASSERT_NE(after, before);
        undo_apply();
        EXPECT_EQ(bytes_of(id), before);
        redo_apply();
        EXPECT_EQ(bytes_of(id), after);
        // This reverses the record that Redo logged, not the one the edit logged, so it shows that
        // the re-applied step is complete too.
        undo_apply();
        EXPECT_EQ(bytes_of(id), before);
        EXPECT_TRUE(shown_boxes().empty());
        EXPECT_EQ(undo_buf()->data_fill, 0);
    }
}

// The 3D node lies on a page of kind 10000 while the program is in 2D mode. Undo switches to the
// mode of the object it changes, to 3D for this node and back to 2D for the flat one.
TEST_F(UndoApply, AnObjectOfTheOtherModeSwitchesTheMode) {
    const object_id id = add_object(KIND_NODE_3D, 1, 10000, 0, 0, nullptr, 0, 0);
    KroEditColor(id, 5);
    ASSERT_EQ(app->mode_3d, 0);
    undo_apply();
    EXPECT_EQ(app->mode_3d, 1);
    EXPECT_EQ(rec(id)->color, 1);
    const object_id flat = add_node(1, 0, 0);
    KroEditColor(flat, 6);
    undo_apply();
    EXPECT_EQ(app->mode_3d, 0);
}

TEST_F(UndoApply, SettingsRecords) {
    auto* g = reinterpret_cast<KRO_BGRIDS*>(cur_krd->grid_settings);
    // Variant 1: the whole generator record comes back.
    g->offset = 111;
    // Word 0 names the variant, words 1 to 4 hold four separate values, and a copy of the whole
    // generator record starts at byte 20. The copy is taken while offset is 111, before the change
    // to 222.
    std::vector<int32_t> old(318, 0);
    old[0] = 1;
    old[1] = 10, old[2] = 20, old[3] = 30, old[4] = 40;
    std::memcpy(reinterpret_cast<uint8_t*>(old.data()) + 20, g, sizeof *g);
    undo_log_settings(UNDO_BUBBLE_GRID, old.data(), nullptr);
    g->offset = 222;
    g->pattern_count = 3;
    undo_apply();
    EXPECT_EQ(g->offset, 111);
    EXPECT_EQ(g->pattern_count, 0);
    redo_apply();
    EXPECT_EQ(g->offset, 222);
    EXPECT_EQ(g->pattern_count, 3);

    // Variant 2: the x bubbles and the annotation.
    std::vector<int32_t> text(16, 0);
    // In this variant word 5 is the length of the annotation and its characters start at byte 24.
    // The copy of 3 bytes brings the terminating zero along.
    text[0] = 2;
    text[5] = 2;
    std::memcpy(reinterpret_cast<char*>(text.data()) + 24, "A1", 3);
    undo_log_settings(UNDO_BUBBLE_GRID, text.data(), nullptr);
    g->x_bubbles_present = 1;
    std::memcpy(g->annotation, "A7", 3);
    g->annotation_length = 2;
    undo_apply();
    EXPECT_EQ(g->x_bubbles_present, 0);
    EXPECT_STREQ(g->annotation, "A1");
    redo_apply();
    EXPECT_EQ(g->x_bubbles_present, 1);
    EXPECT_STREQ(g->annotation, "A7");

    // An instance pointed at another master: undone, redone, and undone again.
    std::vector<int32_t> body(14, 0);
    // Word 12 lies at byte 48 of the body, the offset the checks below read from.
    body[12] = 4000001;
    const object_id inst = add_object(KIND_SYMBOL, 1, 0, 0, 0, body.data(), 56);
    // This record carries both the old and the new master after the instance's id. The log call
    // changes nothing itself, so the test writes the new id into the body by hand.
    const int32_t change[3] = {inst, 4000001, 4000002};
    undo_log_settings(UNDO_MASTER, change, nullptr);
    std::memcpy(obj_data(rec(inst)) + 48, &change[2], 4);
    undo_apply();
    EXPECT_EQ(read_i32(obj_data(rec(inst)) + 48), 4000001);
    redo_apply();
    EXPECT_EQ(read_i32(obj_data(rec(inst)) + 48), 4000002);
    undo_apply();
    EXPECT_EQ(read_i32(obj_data(rec(inst)) + 48), 4000001);
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(UndoApply, DimensionPropertiesReportAFailedEdit) {
    std::vector<int32_t> handle = {100, 0, 0, 2};
    const object_id id = add_object(KIND_ASSOC, 1, 0, 0, 0, handle.data(), 14);
    std::vector<uint8_t> setup(318, 7);
    undo_log_dimset(id, UNDO_DIM_SETUP, setup.data(), nullptr);
    // Only 14 words, or 56 bytes, are kept of a text. The 80 characters are cut to 55 and byte 55
    // holds the terminating zero.
    undo_log_dimset(id, UNDO_DIM_TEXT, nullptr, std::string(80, 'x').c_str());
    EXPECT_EQ(undo_buf()->data_fill, 318 + 14);
    EXPECT_EQ(reinterpret_cast<const char*>(undo_record_data(undo_buf(), &undo_buf()->records[1]))[55], '\0');
    undo_apply();
    undo_apply();
    // No associative object can be edited yet: each step reads and applies in vain.
    EXPECT_EQ(boxes_with(2034), 4);
    // A step that fails must still release its data words, here 318 and 14, so that the records
    // before it would find their own.
    EXPECT_EQ(undo_buf()->data_fill, 0);
    EXPECT_EQ(boxes_with(2902), 0);
}
