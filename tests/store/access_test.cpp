/*
 * Checks the object store from the outside: records are built and committed, then looked up,
 * flagged, removed, packed and duplicated. An open record is reached by a temporary negative id, a
 * committed one by an id that holds a page and a sequence number. Removing a record moves others
 * within the page, so pointers into it go stale while ids stay good, and the tests fetch records
 * by id again afterwards.
 */
#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "edit/edit_commands.h"
#include "core/memory.h"
#include "store/store.h"

using Access = DrawingTest;

TEST_F(Access, LookupsOfBuiltStoredAndDeletedObjects) {
    app->current_point[0] = app->current_point[1] = 0;
    const int32_t t = obj_begin(8, 4, 0);
    object_header* r = nullptr;
    ASSERT_EQ(obj_get(t, &r), 0);  // the record being built
    EXPECT_EQ(r->segid, t);
    const object_id id = obj_end(t, 1, 0, 0);
    // Committing retires the temporary id, and a failed lookup also clears the pointer, so no old
    // record is left in r.
    EXPECT_EQ(obj_get(t, &r), kStoreOff);
    EXPECT_EQ(r, nullptr);
    ASSERT_EQ(obj_get(id, &r), 0);
    EXPECT_EQ(obj_get(0, &r), kStoreOff);
    EXPECT_EQ(obj_get(objid_make(5, 3000), &r), kStoreOff);  // a page never used
    EXPECT_EQ(obj_page_layer(id), 4);
    EXPECT_EQ(obj_page_layer(-2012), 2012);
    EXPECT_EQ(obj_page_layer(0), 0);

    EXPECT_EQ(obj_set_flag(id, OBJ_DELETED, 1), OBJ_DELETED);
    EXPECT_EQ(obj_get(id, &r), kStoreOff);
    // obj_locate ignores the deleted mark that makes obj_get fail. obj_find_in_page tells two
    // failures apart: -96 for a record marked deleted, -99 for a sequence number the page does not
    // hold.
    EXPECT_EQ(obj_locate(id, &r), 0);  // still in its page until pack
    EXPECT_EQ(obj_find_in_page(objid_seq(id), objid_page(id)), -96);
    EXPECT_EQ(obj_set_flag(id, OBJ_DELETED, 0), 0);
    EXPECT_EQ(obj_find_in_page(objid_seq(id), objid_page(id)), 0);
    EXPECT_EQ(obj_find_in_page(objid_seq(id) + 1, objid_page(id)), -99);
    EXPECT_EQ(cur_krd->modified, 1);
}

TEST_F(Access, SetFlagAcceptsOnlyItsBitsAndOperations) {
    const object_id id = add_node(2, 0, 0);
    struct Case {
        int bit, op, result;
    };
    const Case cases[] = {
        {0x08, 1, kStoreOff}, {0x80, 1, kStoreOff}, {0x03, 1, kStoreOff}, {0x20, 2, kStoreOff},
        {0x20, 1, 0x20},      {0x20, 4, 0x20},      {0x20, 0, 0},         {0x04, 1, 0x04},
        {0x02, 4, 0x02},      {0x10, 4, 0},
    };
    // The cases run in order on one node. Operation 1 sets a bit, 0 clears it and 4 only reads it:
    // 0x20 reads as set after the case before, 0x10 as 0 because nothing set it. Two bits at once,
    // as in 0x03, are refused.
    for (const Case& c : cases) EXPECT_EQ(obj_set_flag(id, c.bit, c.op), c.result) << c.bit << " op " << c.op;
    EXPECT_EQ(obj_set_flag(id + 1, 0x20, 1), kStoreOff);
}

TEST_F(Access, DeletingAnObjectRemovesItsLinkedAuxData) {
    const uint8_t aux[36] = {};
    const object_id data = add_object(13, 0, 4000, 0, 0, aux, sizeof aux);
    const object_id line = add_line(1, 0, 0, 10, 10);
    record_of(line)->attr_segid = data;
    ASSERT_EQ(obj_set_flag(line, OBJ_DELETED, 1), OBJ_DELETED);
    object_header* r = nullptr;
    EXPECT_EQ(obj_locate(data, &r), kStoreOff);  // gone from its page
    // The line itself is only marked, so it can still be found; its link must be zero, since the
    // data it pointed to has left the page.
    EXPECT_EQ(record_of(line)->attr_segid, 0);
    EXPECT_EQ(cur_krd->pages[objid_page(data)].used, 0);
}

TEST_F(Access, RemovalMovesTheRecordsBehindDown) {
    const object_id a = add_node(3, 1, 1), b = add_circle(3, 2, 2, 5), c = add_node(3, 3, 3);
    page_entry* p = &cur_krd->pages[objid_page(a)];
    const int used = p->used;
    ASSERT_EQ(obj_remove(b), 0);
    // A node takes 72 bytes; the circle adds 4 for its radius and is padded from 76 to 80. Once it
    // is gone, c slides down to offset 72, right behind a.
    EXPECT_EQ(p->used, used - 80);
    EXPECT_EQ(p->count, 2);
    EXPECT_EQ(record_of(c)->pos_x, 3);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(record_of(c)), p->buffer + 72);
    for (int i = p->used; i < p->capacity; ++i) ASSERT_EQ(p->buffer[i], 0) << i;
    EXPECT_EQ(obj_remove(b), kStoreOff);
    // Objects linked to each other go together without endless recursion.
    const object_id x = add_node(4, 0, 0), y = add_node(4, 1, 0);
    record_of(x)->attr_segid = y;
    record_of(y)->attr_segid = x;
    EXPECT_EQ(obj_remove(x), 0);
    object_header* r = nullptr;
    EXPECT_EQ(obj_locate(x, &r), kStoreOff);
    EXPECT_EQ(obj_locate(y, &r), kStoreOff);
}

TEST_F(Access, PackRemovesMarkedRecordsButKeepsDefinitionsWithoutPurge) {
    const object_id keep = add_node(1, 0, 0);
    const object_id gone = add_node(1, 1, 0);
    const object_id purged = add_node(1, 2, 0);
    const object_id master = add_object(10, 0, 2000, 0, 0);
    const object_id group = add_object(10, 0, 1000, 0, 0);
    obj_set_flag(gone, OBJ_DELETED, 1);
    obj_set_flag(purged, OBJ_PURGE, 1);
    obj_set_flag(master, OBJ_PURGE, 1);
    obj_set_flag(group, OBJ_DELETED, 1);
    EXPECT_EQ(obj_pack(OBJ_DELETED | OBJ_PURGE, 0), 0);
    object_header* r = nullptr;
    EXPECT_EQ(obj_locate(keep, &r), 0);
    EXPECT_EQ(obj_locate(gone, &r), kStoreOff);
    EXPECT_EQ(obj_locate(purged, &r), kStoreOff);
    // Both definitions carry a mark but stay, as the last argument was 0.
    EXPECT_EQ(obj_locate(master, &r), 0);
    EXPECT_EQ(obj_locate(group, &r), 0);
    const page_entry& p = cur_krd->pages[objid_page(keep)];
    EXPECT_EQ(p.used, 72);
    EXPECT_EQ(p.count, 1);
    for (int i = p.used; i < p.capacity; ++i) ASSERT_EQ(p.buffer[i], 0);
    // With purge the definitions are packed too (nothing marks what is in use yet).
    EXPECT_EQ(obj_pack(OBJ_DELETED | OBJ_PURGE, 1), 0);
    EXPECT_EQ(obj_locate(master, &r), kStoreOff);
    EXPECT_EQ(obj_locate(group, &r), kStoreOff);
}

TEST_F(Access, DuplicateWithAndWithoutTheDatabaseKey) {
    cur_settings->db_key_length = 8;
    app->current_point[0] = 40;
    app->current_point[1] = 50;
    const int32_t t = obj_begin(3, 7, 0);
    const int32_t radius = 25;
    obj_add_data(t, &radius, 4);
    obj_add_data(t, "KEY12345", 8);  // 72 + 12, padded to 88 with the key last
    // The flag says that the record ends in a key of db_key_length bytes; a copy made without the
    // key drops those 8 bytes and the flag with them.
    record_of(t)->app_flags |= APP_DB_KEY;
    const object_id src = obj_end(t, 1, 0, 0);
    ASSERT_EQ(record_of(src)->bytecn, 88);

    const object_id plain = obj_duplicate(src, 9, 0);
    ASSERT_GT(plain, 0);
    const object_header* p = record_of(plain);
    EXPECT_EQ(p->bytecn, 80);  // 88 - 8 = 80 bytes
    EXPECT_EQ(p->app_flags & APP_DB_KEY, 0);
    EXPECT_EQ(p->layer, 9);
    EXPECT_EQ(p->pos_x, 40);
    EXPECT_EQ(p->type, 3);
    int32_t r;
    std::memcpy(&r, obj_data(p), 4);
    EXPECT_EQ(r, 25);

    const object_id kept = obj_duplicate(src, 0, 1);
    ASSERT_GT(kept, 0);
    const object_header* k = record_of(kept);
    EXPECT_EQ(k->bytecn, 88);
    EXPECT_NE(k->app_flags & APP_DB_KEY, 0);
    EXPECT_EQ(objid_seq(kept), objid_seq(src));
    EXPECT_NE(objid_page(kept), objid_page(src));
    char key[16];
    obj_db_key_copy(k, key);
    EXPECT_STREQ(key, "KEY12345");

    EXPECT_EQ(obj_duplicate(src + 999, 0, 0), kStoreOff);
}

// The fields of b are set to values that a lacks, so one that is skipped still reads 0.
// obj_copy_props leaves out position, type, size, flags, layer and page kind; obj_copy_header
// brings layer and size over too. Neither touches segid, which stays 99.
TEST_F(Access, CopyPropsAndCopyHeader) {
    object_header a{}, b{};
    b.segid = 7;
    b.x1 = 1;
    b.z2 = 6;
    b.pos_x = 9;
    b.attr_segid = 11;
    b.link = 12;
    b.type = 4;
    b.bytecn = 96;
    b.flags = 3;
    b.app_flags = 0x20;
    b.color = 5;
    b.style = 2;
    b.weight = 3;
    b.layer = 8;
    b.page_kind = 1000;
    b.spare1 = 1;
    b.spare3 = 3;
    a.segid = 99;
    obj_copy_props(&a, &b);
    EXPECT_EQ(a.segid, 99);
    EXPECT_EQ(a.x1, 1);
    EXPECT_EQ(a.z2, 6);
    EXPECT_EQ(a.pos_x, 0);
    EXPECT_EQ(a.attr_segid, 11);
    EXPECT_EQ(a.link, 12);
    EXPECT_EQ(a.type, 0);
    EXPECT_EQ(a.bytecn, 0);
    EXPECT_EQ(a.flags, 0);
    EXPECT_EQ(a.app_flags, 0x20);
    EXPECT_EQ(a.color, 5);
    EXPECT_EQ(a.layer, 0);
    EXPECT_EQ(a.page_kind, 0);
    EXPECT_EQ(a.spare3, 3);
    obj_copy_header(&a, &b);
    EXPECT_EQ(a.segid, 99);
    EXPECT_EQ(a.layer, 8);
    EXPECT_EQ(a.bytecn, 96);
}

TEST_F(Access, RemovingARangeOfSequenceNumbersOnALayer) {
    // The range runs from a to c in the order of building. c lies inside it but on layer 6, and d
    // is on layer 5 but past the end, so only a and b may go.
    const object_id a = add_node(5, 0, 0), b = add_node(5, 1, 0), c = add_node(6, 2, 0), d = add_node(5, 3, 0);
    obj_remove_seq_range(objid_seq(a), objid_seq(c), 5, 1, 0);  // keep: only drawn
    object_header* r = nullptr;
    EXPECT_EQ(obj_get(b, &r), 0);
    obj_remove_seq_range(objid_seq(a), objid_seq(c), 5, 0, 0);
    EXPECT_EQ(obj_get(a, &r), kStoreOff);
    EXPECT_EQ(obj_get(b, &r), kStoreOff);
    EXPECT_EQ(obj_get(c, &r), 0);  // another layer's page
    EXPECT_EQ(obj_get(d, &r), 0);  // outside the range
}

TEST_F(Access, FindingOpenSlots) {
    open_slot* s = nullptr;
    EXPECT_EQ(obj_slot_find(-7, 4, &s), kStoreOff);
    // Mode 4 only looks for an open slot, while mode 3 returns -1 and hands out a free one, known
    // by its temp_id of 0. Building on layer 7 then takes the id -7, the layer negated.
    EXPECT_EQ(obj_slot_find(-7, 3, &s), -1);  // a free slot is handed out
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->temp_id, 0);
    const int32_t t = obj_begin(1, 7, 0);
    EXPECT_EQ(obj_slot_find(t, 4, &s), 0);
    EXPECT_EQ(s->temp_id, -7);
    object_header* first = nullptr;
    ASSERT_EQ(obj_slot_first_open(&first), 0);
    EXPECT_EQ(first->segid, -7);
    obj_end(t, 0, 0, 0);
    EXPECT_EQ(obj_slot_first_open(&first), kStoreOff);
}
