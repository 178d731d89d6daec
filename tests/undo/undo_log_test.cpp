// The logs themselves: files, records, groups, switches, blocks and their failures.
#include "core/file_layer.h"
#include "edit/undo_replay.h"
#include "shell/drawing_context.h"
#include "undo_fixture.h"

using UndoLog = UndoTest;

namespace {

// The whole log file, read through its own handle (nobody else may open it); the
// position is kept.
std::vector<uint8_t> file_bytes(int32_t file) {
    // A seek of 0 from the current position (mode 1) moves nothing and returns where the file
    // stands. Mode 2 counts from the end, which gives the size, and mode 0 from the start.
    const uint32_t at = file_seek(file, 0, 1);
    const uint32_t size = file_seek(file, 0, 2);
    std::vector<uint8_t> bytes(size);
    file_seek(file, 0, 0);
    if (size > 0) file_read(file, bytes.data(), size);
    // The log's next write or read starts from this position, so leaving it moved would change
    // what the test goes on to check.
    file_seek(file, static_cast<int32_t>(at), 0);
    return bytes;
}

// The top byte is widened to unsigned first, as shifting 0x80 or more by 24 would not fit an int.
// Example: the bytes 38 FF FF FF give 0xFFFFFF38, which is -200.
int32_t le32(const uint8_t* p) { return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

}  // namespace

TEST_F(UndoLog, LogFilesAreNamedByDrawingNumberSoDrawingsOfOneNameNeverShare) {
    krd* first = cur_krd;
    // Names and numbers are kept as strings, because they are still needed after the drawings they
    // came from are closed.
    const std::string undo1 = log_file_name(first->undo), redo1 = log_file_name(first->redo);
    // A second drawing of the same name.
    ASSERT_NE(open_drawing(0x200), nullptr);
    krd* second = cur_krd;
    str_copy_n(second->file_name, first->file_name, sizeof second->file_name);
    ASSERT_NE(second->undo, nullptr);
    const std::string undo2 = log_file_name(second->undo), redo2 = log_file_name(second->redo);
    const std::string n1 = first->number_text, n2 = second->number_text;
    ASSERT_NE(n1, n2);
    EXPECT_NE(undo1.find("^UNDO" + n1 + ".ABC"), std::string::npos) << undo1;
    EXPECT_NE(redo1.find("^REDO" + n1 + ".ABC"), std::string::npos) << redo1;
    EXPECT_NE(undo2.find("^UNDO" + n2 + ".ABC"), std::string::npos) << undo2;
    for (const std::string& f : {undo1, redo1, undo2, redo2}) EXPECT_EQ(file_exists(f.c_str()), 1) << f;

    // Closing a drawing deletes its own logs only.
    dwg_remove(dwg_list_tail);
    EXPECT_EQ(file_exists(undo2.c_str()), 0);
    EXPECT_EQ(file_exists(redo2.c_str()), 0);
    EXPECT_EQ(file_exists(undo1.c_str()), 1);
    close_all_drawings();
    EXPECT_EQ(file_exists(undo1.c_str()), 0);
    EXPECT_EQ(file_exists(redo1.c_str()), 0);
}

// The switches are read when a drawing opens, so each case sets them first and then looks at which
// logs the new drawing got.
TEST_F(UndoLog, NoLogWhileLoggingIsOffOrForAMacroWindow) {
    struct Case {
        int16_t undo_switch, redo_switch, macro_request;
        bool undo, redo;
    };
    const Case cases[] = {
        {1, 1, 0, true, true},
        {1, 0, 0, true, false},
        {0, 1, 0, false, false},  // the redo log opens with the undo log only
        {1, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        app->undo_switch = c.undo_switch;
        app->redo_switch = c.redo_switch;
        app->macro_window_request = c.macro_request;
        ASSERT_NE(open_drawing(0x300), nullptr);
        EXPECT_EQ(cur_krd->undo != nullptr, c.undo) << c.undo_switch << c.redo_switch << c.macro_request;
        EXPECT_EQ(cur_krd->redo != nullptr, c.redo) << c.undo_switch << c.redo_switch << c.macro_request;
        app->macro_window_request = 0;
    }
    // While logging is suspended, the value it will get back decides.
    app->undo_switch = 1;
    // undo_off sets the switch to 0 but keeps the old value 1 for undo_on. A drawing opened in
    // between must still get its log, or its edits would go unlogged once logging resumes.
    undo_off();
    ASSERT_NE(open_drawing(0x301), nullptr);
    EXPECT_NE(cur_krd->undo, nullptr);
    undo_on();
}

TEST_F(UndoLog, AFolderThatCannotTakeTheLogLeavesTheDrawingWithout) {
    // This folder is never created, so the log file cannot be made. One box is expected, not two,
    // because the redo log is not tried without an undo log.
    str_copy_n(app->work_folder, (dir_ + "/missing").c_str(), sizeof app->work_folder);
    ASSERT_NE(open_drawing(0x400), nullptr);
    EXPECT_EQ(cur_krd->undo, nullptr);
    EXPECT_EQ(cur_krd->redo, nullptr);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_NE(shown_boxes()[0].find(msg(2901)), std::string::npos);
    EXPECT_NE(shown_boxes()[0].find(msg(2913)), std::string::npos);
    // Nothing is logged and Undo does nothing for it.
    const object_id id = add_node(1, 0, 0);
    KroEditColor(id, 7);
    undo_apply();
    EXPECT_EQ(rec(id)->color, 7);
}

// Covers the layout of a record in the buffer: four words holding the operation with its group
// mark, the id, a value and a reference to the data words.
TEST_F(UndoLog, RecordsCarryTheirTypeMarksAndDataWords) {
    const object_id a = add_node(1, 0, 0), b = add_node(1, 5, 5);
    undo_log_create(a);  // outside a group: no mark
    undo_begin_group();
    undo_log_value(a, UNDO_COLOR, 1, 2);
    undo_begin_group();  // nested: the marks come at the outermost end
    undo_log_replace(a, b);
    undo_end_group();
    const int32_t move[2] = {-3, 4};
    undo_log_change(b, UNDO_MOVE_2D, move, nullptr);
    undo_end_group();
    undo_log_delete(b);

    undo_log* log = undo_buf();
    // The fills count 32-bit words, not records or bytes: five records of four words make 20, and
    // the colour pair plus the move pair make 4 data words.
    ASSERT_EQ(log->record_fill, 5 * 4);
    EXPECT_EQ(log->data_fill, 4);
    struct Expect {
        int op, sub, id, value, data_ref;
    };
    // Inside a group 0x1000 is added to the operation, and the last record carries 0x2000 instead,
    // so the move, operation 2, becomes 0x2002. A data reference is a byte offset: the move's
    // words follow two colour words, hence 8 bytes further on. Records without data keep 0.
    const Expect expect[] = {
        {1, 0, a, 0, 0},
        {0x1002, 1, a, 0, kUndoDataOffset},
        {0x1003, 0, a, b, 0},
        {0x2002, 8, b, 0, kUndoDataOffset + 8},
        {4, 0, b, 0, 0},
    };
    for (int i = 0; i < 5; ++i) {
        const undo_record& r = log->records[i];
        EXPECT_EQ(r.op, expect[i].op) << i;
        EXPECT_EQ(r.sub_kind, expect[i].sub) << i;
        EXPECT_EQ(r.id, expect[i].id) << i;
        EXPECT_EQ(r.value, expect[i].value) << i;
        EXPECT_EQ(r.data_ref, expect[i].data_ref) << i;
    }
    EXPECT_EQ(log->data[0], 1);
    EXPECT_EQ(log->data[1], 2);
    EXPECT_EQ(log->data[2], -3);
    EXPECT_EQ(log->data[3], 4);
}

TEST_F(UndoLog, GroupEndsAndTheirMisuse) {
    const object_id a = add_node(1, 0, 0);
    undo_begin_group();
    undo_log_create(a);
    undo_end_group();
    // A group of one record carries the end mark alone, 0x2000 + 1, with no 0x1000 record before
    // it.
    ASSERT_EQ(undo_buf()->records[0].op, 0x2001);

    // A command that logs nothing leaves the end mark of the group before it alone.
    undo_begin_group();
    undo_end_group();
    EXPECT_EQ(undo_buf()->records[0].op, 0x2001);
    EXPECT_EQ(undo_buf()->record_fill, 4);

    // An end without a group: the message, and the depth back to 0.
    undo_end_group();
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "Undo: End of group wanted but not within a group.");
    EXPECT_EQ(undo_group_depth(), 0);
    EXPECT_EQ(undo_group_is_open(), 0);

    // Groups are not opened while logging is off.
    app->undo_switch = 0;
    // With the switch off the depth must stay 0. Otherwise records logged after it is turned on
    // again would be marked as part of a group nobody opened.
    undo_begin_group();
    EXPECT_EQ(undo_group_is_open(), 0);
    app->undo_switch = 1;
}

// The word count tells how much data belongs to a record. Most kinds have a fixed size, but 2/12
// and 5/15 depend on the first data words, so those cases supply them; the others pass null.
TEST_F(UndoLog, DataWordCounts) {
    struct Case {
        int type, sub;
        std::vector<int32_t> first;
        int words;
    };
    const Case cases[] = {
        {1, 0, {}, 0}, {3, 0, {}, 0}, {4, 0, {}, 0},
        {2, 1, {}, 2}, {2, 2, {}, 2}, {2, 3, {}, 2}, {2, 4, {}, 2}, {2, 5, {}, 2}, {2, 19, {}, 2}, {2, 22, {}, 2},
        {2, 6, {}, 2}, {2, 7, {}, 2}, {2, 8, {}, 2}, {2, 9, {}, 3}, {2, 10, {}, 6}, {2, 11, {}, 12},
        {2, 12, {1}, 4}, {2, 12, {2}, 8}, {2, 12, {3}, 10}, {2, 12, {4}, 9}, {2, 12, {5}, 3}, {2, 12, {0}, 3},
        {2, 13, {}, 4}, {2, 14, {}, 9},
        {5, 15, {1}, 318}, {5, 15, {2, 0, 0, 0, 0, 3}, 8}, {5, 15, {3, 0, 0, 0, 0, 4}, 8},
        {5, 15, {2, 0, 0, 0, 0, 0}, 7}, {5, 15, {3, 0, 0, 0, 0, 7}, 9}, {5, 15, {9}, 1},
        {5, 15, {2, 0, 0, 0, 0, 4096}, 1031}, {5, 15, {2, 0, 0, 0, 0, -1}, -1},
        {5, 16, {}, 0}, {5, 17, {}, 4}, {5, 18, {}, 3},
        {6, 20, {}, 318}, {6, 21, {}, 14}, {7, 0, {}, 0},
    };
    // In 5/15 with first word 2 or 3, the sixth word n is a length and the count is (n + 1) / 4 +
    // 7 in whole numbers: 3 gives 8, 7 gives 9 and 4096 gives 1031. A negative length gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(undo_words_for(c.type, c.sub, c.first.empty() ? nullptr : c.first.data()), c.words)
            << c.type << "/" << c.sub;
}

TEST_F(UndoLog, OversizedRecordsAreRefusedNotWrittenOverTheBuffer) {
    // The source is longer than the 1031 words the record claims, so the test itself never offers
    // memory it does not own.
    std::vector<int32_t> text(1100, 0);
    text[0] = 2;
    text[5] = 4096;  // (4096 + 1) / 4 + 7 words: more than a whole buffer
    undo_log_settings(UNDO_BUBBLE_GRID, text.data(), nullptr);
    // The refusal must leave both fills alone, since a record without its data words would break a
    // later undo. Logging stays on for the edits that follow.
    EXPECT_EQ(undo_buf()->record_fill, 0);
    EXPECT_EQ(undo_buf()->data_fill, 0);
    EXPECT_EQ(app->undo_switch, 1);
}

TEST_F(UndoLog, NestedSuspensionKeepsLoggingForTheRestOfTheSession) {
    undo_off();
    EXPECT_EQ(app->undo_switch, 0);
    undo_off();  // nested: reported, and the outer suspension keeps the value
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "undo_off: detected nested temporary disable of undo logging");
    // Two suspensions need two releases. The first leaves the switch at 0, the second restores the
    // saved 1 and returns 1, and a further call returns -1 and changes nothing.
    undo_on();
    EXPECT_EQ(app->undo_switch, 0);  // the outer suspension is still on
    EXPECT_EQ(undo_on(), 1);
    EXPECT_EQ(app->undo_switch, 1);
    EXPECT_EQ(undo_on(), -1);  // nothing suspended: no change
    EXPECT_EQ(app->undo_switch, 1);

    const object_id id = add_node(1, 0, 0);
    KroEditColor(id, 9);
    undo_apply();
    EXPECT_EQ(rec(id)->color, 1);

    // Edits while suspended are not logged.
    undo_off();
    KroEditColor(id, 4);
    undo_on();
    // The undo above already took the colour 9 record back out of the buffer, so a fill of 0 shows
    // that the suspended edit added nothing.
    EXPECT_EQ(undo_buf()->record_fill, 0);
}

TEST_F(UndoLog, AFlushWithNoRecordsFailsAndSwitchesLoggingOff) {
    const object_id id = add_node(1, 0, 0);
    KroEditColor(id, 2);
    // This block moves the file position off 0, so that the rewind checked below can be seen.
    ASSERT_EQ(undo_flush(undo_buf()), 1);  // a real block
    undo_buf()->record_fill = 0;
    undo_buf()->data_fill = 0;
    EXPECT_EQ(undo_flush(undo_buf()), 0);
    ASSERT_EQ(shown_boxes().size(), 1u);
    const std::string expected =
        msg(2905) + "\n" + msg(2915) + "\n" + msg(2916);
    EXPECT_EQ(shown_boxes()[0], expected);
    EXPECT_EQ(app->undo_switch, 0);
    // At position 0 no earlier block can be reached any more, so a failed flush gives up the
    // history as well as switching logging off.
    EXPECT_EQ(file_seek(undo_buf()->file, 0, 1), 0u);  // rewound
    // The redo log's flush turns only the redo switch off.
    app->undo_switch = 1;
    EXPECT_EQ(redo_flush(redo_buf()), 0);
    EXPECT_EQ(app->redo_switch, 0);
    EXPECT_EQ(app->undo_switch, 1);
}

TEST_F(UndoLog, BlocksHoldRecordsDataAndCountsWithOffsetsAsReferences) {
    const object_id id = add_node(1, 0, 0);
    undo_log_create(id);
    undo_log_value(id, UNDO_COLOR, 1, 6);
    const int32_t move[2] = {100, -200};
    undo_log_change(id, UNDO_MOVE_2D, move, nullptr);
    ASSERT_EQ(undo_flush(undo_buf()), 1);
    const std::vector<uint8_t> f = file_bytes(undo_buf()->file);
    // A block is the records, then the data words, then two byte counts: 3 * 16 + 4 * 4 + 8 = 72
    // bytes. With the counts last, a reader standing at the end of a block can find where it
    // starts.
    ASSERT_EQ(f.size(), 3u * 16 + 4u * 4 + 8);
    EXPECT_EQ(le32(f.data() + f.size() - 8), 48);  // record bytes
    EXPECT_EQ(le32(f.data() + f.size() - 4), 16);  // data bytes
    // The data references are offsets into the buffer, never addresses.
    EXPECT_EQ(le32(f.data() + 16 + 12), kUndoDataOffset);
    EXPECT_EQ(le32(f.data() + 32 + 12), kUndoDataOffset + 8);
    EXPECT_EQ(le32(f.data() + 48), 1);
    EXPECT_EQ(le32(f.data() + 48 + 12), -200);

    // Read back, the references find their words again.
    undo_buf()->record_fill = 0;
    undo_buf()->data_fill = 0;
    // The old words are wiped so that the values checked below can come only from the file.
    std::memset(undo_buf()->data, 0, sizeof undo_buf()->data);
    ASSERT_EQ(undo_read_group(undo_buf()), 1);
    EXPECT_EQ(undo_buf()->record_fill, 12);
    EXPECT_EQ(undo_buf()->data_fill, 4);
    // The third record's reference is 8 bytes into the data area, which is data[2], so index 1
    // from there is the move's second value in data[3].
    EXPECT_EQ(undo_record_data(undo_buf(), &undo_buf()->records[2])[1], -200);
    EXPECT_EQ(file_seek(undo_buf()->file, 0, 1), 0u);  // at the block's start
    EXPECT_EQ(undo_read_group(undo_buf()), 0);       // the file holds nothing before it
}

// A block with both areas full goes out whole, its counts last, and reads back as it was.
TEST_F(UndoLog, AFullBlockIsWrittenWholeAndReadsBack) {
    undo_log* log = undo_buf();
    // The area is filled as plain words rather than valid records, since flushing and reading back
    // must carry them unchanged. The values differ from word to word, so a shifted or cut block
    // would show in the last one.
    auto* words = reinterpret_cast<int32_t*>(log->records);
    for (int i = 0; i < kUndoAreaWords; ++i) {
        words[i] = i * 7 + 1;
        log->data[i] = -i;
    }
    log->record_fill = kUndoAreaWords;
    log->data_fill = kUndoAreaWords;
    ASSERT_EQ(undo_flush(log), 1);
    const std::vector<uint8_t> f = file_bytes(log->file);
    // Two full areas of 4 bytes a word, plus the two counts.
    ASSERT_EQ(f.size(), 8u * kUndoAreaWords + 8);
    EXPECT_EQ(le32(f.data() + 4 * (kUndoAreaWords - 1)), (kUndoAreaWords - 1) * 7 + 1);
    EXPECT_EQ(le32(f.data() + 4 * kUndoAreaWords + 4 * (kUndoAreaWords - 1)), -(kUndoAreaWords - 1));
    EXPECT_EQ(le32(f.data() + f.size() - 8), 4 * kUndoAreaWords);
    EXPECT_EQ(le32(f.data() + f.size() - 4), 4 * kUndoAreaWords);
    std::memset(log->records, 0, sizeof log->records);
    std::memset(log->data, 0, sizeof log->data);
    log->record_fill = log->data_fill = 0;
    ASSERT_EQ(undo_read_group(log), 1);
    EXPECT_EQ(log->record_fill, kUndoAreaWords);
    EXPECT_EQ(log->data_fill, kUndoAreaWords);
    EXPECT_EQ(words[kUndoAreaWords - 1], (kUndoAreaWords - 1) * 7 + 1);
    EXPECT_EQ(log->data[kUndoAreaWords - 1], -(kUndoAreaWords - 1));
}

TEST_F(UndoLog, ADamagedBlockIsRefusedAndTheHistoryDropped) {
    const object_id id = add_node(1, 0, 0);
    KroEditColor(id, 3);
    ASSERT_EQ(undo_flush(undo_buf()), 1);
    undo_buf()->record_fill = 0;
    undo_buf()->data_fill = 0;
    const int32_t file = undo_buf()->file;
    // The flush leaves the file just behind the block, so this is its end and the counts lie in
    // the 8 bytes before it.
    const uint32_t end = file_seek(file, 0, 1);
    struct Case {
        int32_t record_bytes, data_bytes;
    };
    // In turn: no records, a negative size, records not a multiple of 16 bytes, data not a
    // multiple of 4, more records than an area holds, and data far beyond what this short file
    // contains.
    const Case cases[] = {{0, 8}, {-16, 8}, {20, 8}, {16, 6}, {8192, 8}, {16, 4000}};
    for (const Case& c : cases) {
        shown_boxes().clear();
        uint8_t counts[8];
        std::memcpy(counts, &c.record_bytes, 4);
        std::memcpy(counts + 4, &c.data_bytes, 4);
        file_seek(file, static_cast<int32_t>(end - 8), 0);
        // Writing the 8 bytes brings the position back to the end of the block, which is where the
        // next read must begin.
        ASSERT_EQ(file_write(file, counts, 8), 8);
        EXPECT_EQ(undo_read_group(undo_buf()), -1) << c.record_bytes << " " << c.data_bytes;
        ASSERT_EQ(shown_boxes().size(), 1u);
        EXPECT_EQ(shown_boxes()[0], msg(2910) + "\n" + msg(2915));
        EXPECT_EQ(undo_buf()->record_fill, 0);
    }
    // Undo over the damage rewinds the log and changes nothing.
    shown_boxes().clear();
    // The buffer is empty, so undo turns to the file and meets the counts of the last case. It
    // reports once and rewinds, so the second undo finds an empty log and says so in the pane
    // instead of showing a box.
    undo_apply();
    EXPECT_EQ(rec(id)->color, 3);
    EXPECT_EQ(boxes_with(2910), 1);
    EXPECT_EQ(file_seek(file, 0, 1), 0u);
    undo_apply();
    EXPECT_EQ(pane(), msg(2914));
}

TEST_F(UndoLog, PackEmptiesBothLogs) {
    const object_id a = add_node(1, 0, 0);
    // 300 edits, each with a colour unlike the one before it, as 249 is followed by 0. At one
    // record of four words each they need 1200 words, more than one area holds.
    for (int c = 2; c < 302; ++c) KroEditColor(a, static_cast<int16_t>(c % 250));  // reaches the file
    // One step back gives the redo log a record, so that emptying it can be told from its never
    // having been filled.
    undo_apply();
    ASSERT_GT(redo_buf()->record_fill, 0);
    obj_pack(33, 0);
    EXPECT_EQ(undo_buf()->record_fill, 0);
    EXPECT_EQ(redo_buf()->record_fill, 0);
    // Empty buffers alone would not do: with blocks still before the file position, the next undo
    // would read them back in.
    EXPECT_EQ(file_seek(undo_buf()->file, 0, 1), 0u);
    EXPECT_EQ(file_seek(redo_buf()->file, 0, 1), 0u);
    undo_apply();
    EXPECT_EQ(pane(), msg(2914));
    redo_apply();
    EXPECT_EQ(pane(), msg(2918));
}
