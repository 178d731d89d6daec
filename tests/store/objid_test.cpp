/*
 * Checks how a page and a sequence number are packed into one signed id, and which ids objects get
 * while open and once committed. The conversions need no drawing; the last test goes through the
 * store.
 */
#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "store/objid.h"

TEST(ObjectId, PagesAndSequencesRoundTrip) {
    struct Case {
        int seq, page;
        object_id id;
    };
    // Up to page 2146 the id is page * 1000000 + seq. Page 2147 could pass the 32-bit limit, so
    // from there the id is -((page - 2146) * 1000000 + seq): page 2147 with 5 gives -1000005.
    const Case cases[] = {
        {1, 0, 1},
        {999999, 0, 999999},
        {5, 2146, 2146000005},
        {5, 2147, -1000005},
        {999999, 2147, -1999999},
        {1, 4291, -2145000001},
        {999999, 4291, -2145999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " seq " << c.seq);
        EXPECT_EQ(objid_make(c.seq, c.page), c.id);
        EXPECT_EQ(objid_page(c.id), c.page);
        EXPECT_EQ(objid_seq(c.id), c.seq);
        EXPECT_FALSE(objid_is_temp(c.id));
        EXPECT_TRUE(objid_is_stored(c.id));
    }
}

TEST(ObjectId, NothingTemporaryAndTheNullIdNameNoPage) {
    struct Case {
        object_id id;
        bool temp;
    };
    const Case cases[] = {{0, false}, {-1, true}, {-250, true}, {-999999, true}, {-1000, true}, {-1000000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(objid_page(c.id), -1);
        EXPECT_EQ(objid_is_temp(c.id), c.temp);
        EXPECT_FALSE(objid_is_stored(c.id));
    }
}

using ObjectIdStore = DrawingTest;

TEST_F(ObjectIdStore, TemporaryIdsAndTheFirstCommittedId) {
    const int32_t line = obj_begin(1, 12, 0);
    EXPECT_EQ(line, -12);
    const int32_t master = obj_begin(10, 0, 2000);
    EXPECT_EQ(master, -2000);
    // Ending without a commit returns 0 and uses up no sequence number.
    EXPECT_EQ(obj_end(master, 0, 0, 0), 0);
    EXPECT_EQ(cur_settings->id_counter, 1);
    EXPECT_EQ(obj_end(line, 1, 0, 0), 1);  // page 0, sequence 1
    EXPECT_EQ(cur_settings->id_counter, 2);
    // Layer 0 of the layer pages names no temporary id: nothing can be begun there.
    EXPECT_EQ(obj_begin(1, 0, 0), kStoreOff);
}
