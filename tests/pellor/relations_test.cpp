// The relation cursor, moving a relation to another object without a handle, and
// making relation databases.
#include "pellor_fixture.h"

namespace {

using Relations = PellorFolder;

// Walks every relation of the handle: "key=name:id" in order.
std::vector<std::string> walk(int32_t h) {
    std::vector<std::string> seen;
    char key[41];
    char name[41];
    int32_t id = 0;
    // Mode 1 fetches the first relation and mode 2 the one after it. Any code but KRO_OK ends the
    // loop, so a failure partway shows only as a list shorter than the caller expects.
    for (int16_t rc = KroDbGetNextRelation(h, 1, key, name, &id); rc == KRO_OK;
         rc = KroDbGetNextRelation(h, 2, key, name, &id)) {
        seen.push_back(std::string(key) + "=" + name + ":" + std::to_string(id));
        // Keeps a cursor that never reports its end from hanging the test; the largest walk here
        // has 250 relations.
        if (seen.size() > 10000) break;
    }
    // Mode 3 ends the walk and has to succeed even after the cursor ran out or found nothing.
    EXPECT_EQ(KroDbGetNextRelation(h, 3, key, name, &id), KRO_OK);
    return seen;
}

TEST_F(Relations, TheCursorWalksNoneOneAndMany) {
    struct Case {
        int count;
    };
    for (const Case c : {Case{0}, Case{1}, Case{250}}) {
        SCOPED_TRACE(c.count);
        h_ = open();
        std::vector<std::string> expected;
        for (int i = 0; i < c.count; ++i) {
            char key[16];
            // The zeros make text order equal number order: K00002 sorts before K00010, while K2
            // would sort after K10. The expected list relies on this, since the cursor goes by
            // key.
            std::snprintf(key, sizeof key, "K%05d", i % 100000);
            ASSERT_EQ(KroDbPutRelation(h_, key, "ROOMS", 1000 + i, KRO_DB_NEW), KRO_OK);
            expected.push_back(std::string(key) + "=ROOMS:" + std::to_string(1000 + i));
        }
        EXPECT_EQ(walk(h_), expected);
        // Past the last the cursor keeps failing with the end code.
        char key[41];
        char name[41];
        int32_t id = 0;
        // A new walk can start because walk() ended its own. With a count of 0 this first call
        // already gives KRO_DB_ENDKEY and the loop below does not run.
        int16_t rc = KroDbGetNextRelation(h_, 1, key, name, &id);
        while (rc == KRO_OK) rc = KroDbGetNextRelation(h_, 2, key, name, &id);
        EXPECT_EQ(rc, KRO_DB_ENDKEY);
        EXPECT_EQ(KroDbGetNextRelation(h_, 2, key, name, &id), KRO_DB_ENDKEY);
        EXPECT_EQ(KroDbGetNextRelation(h_, 3, key, name, &id), KRO_OK);
        // Once mode 3 has ended the walk, mode 2 has no position to go on from, which is an error
        // and not the end code.
        EXPECT_EQ(KroDbGetNextRelation(h_, 2, key, name, &id), KRO_ERROR) << "no walk is going on";
        EXPECT_EQ(KroDbGetNextRelation(h_, 4, key, name, &id), KRO_ERROR);
        // The relations stay for the next case only when kept; this one throws them away.
        for (const std::string& e : expected) KroDbDeleteRelation(h_, e.substr(0, e.find('=')).c_str());
        ASSERT_EQ(KroDbClose(h_), KRO_OK);
        h_ = 0;
    }
}

TEST_F(Relations, TheCursorWalksOnlyTheDrawingsRelations) {
    h_ = open("HOUSE");
    ASSERT_EQ(KroDbPutRelation(h_, "H1", "ROOMS", 1, KRO_DB_NEW), KRO_OK);
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = open("SHED");
    ASSERT_EQ(KroDbPutRelation(h_, "S1", "ROOMS", 2, KRO_DB_NEW), KRO_OK);
    // H1 lies in the same PLAN file but was put through a handle opened for HOUSE, so this one
    // passes over it.
    EXPECT_EQ(walk(h_), std::vector<std::string>{"S1=ROOMS:2"});
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = open("");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(walk(h_), (std::vector<std::string>{"H1=ROOMS:1", "S1=ROOMS:2"})) << "no drawing: all";
}

// Posting walks the relations and deletes some as it goes.
TEST_F(Relations, TheCursorSurvivesChangesDuringTheWalk) {
    h_ = open();
    for (const char* k : {"A", "B", "C", "D"}) ASSERT_EQ(KroDbPutRelation(h_, k, "ROOMS", 1, KRO_DB_NEW), KRO_OK);
    char key[41];
    char name[41];
    int32_t id = 0;
    std::string seen;
    for (int16_t rc = KroDbGetNextRelation(h_, 1, key, name, &id); rc == KRO_OK;
         rc = KroDbGetNextRelation(h_, 2, key, name, &id)) {
        seen += key;
        // While the cursor stands on A, its own relation and the next one go, and a new one
        // arrives between B and C.
        if (std::string(key) == "A") {
            KroDbDeleteRelation(h_, "A");
            KroDbDeleteRelation(h_, "B");
            KroDbPutRelation(h_, "BB", "ROOMS", 2, KRO_DB_NEW);
        }
    }
    // Reads as A, BB, C, D: the deleted B is skipped and the added BB is met in key order.
    EXPECT_EQ(seen, "ABBCD");
}

TEST_F(Relations, ARelationMovesToTheNewObjectWithoutAHandle) {
    h_ = open();
    ASSERT_EQ(KroDbPutRelation(h_, "M1", "ROOMS", 100, KRO_DB_NEW), KRO_OK);
    // With the database open, the change joins its transaction.
    EXPECT_EQ(KroDbAlterRelationId("M1", 100, 101), KRO_OK) << last_error();
    EXPECT_EQ(KroDbAlterRelationId("M1", 100, 102), KRO_ERROR) << "the relation is no longer on 100";
    EXPECT_EQ(KroDbAlterRelationId("NONE", 101, 102), KRO_ERROR);
    // Calls that take a handle answer KRO_KEY_LENGTH_MISSMATCH for a key this long.
    EXPECT_EQ(KroDbAlterRelationId("MUCH TOO LONG A KEY", 101, 102), KRO_ERROR) << "only KRO_ERROR for failures";
    // The close stores id 101, which the next call must name as the old id.
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    // Closed: the database opened last is opened for the call.
    EXPECT_EQ(KroDbAlterRelationId("M1", 101, 103), KRO_OK) << last_error();
    h_ = open();
    char name[41];
    int32_t id = 0;
    ASSERT_EQ(KroDbGetRelation(h_, "M1", name, &id), KRO_OK);
    EXPECT_EQ(id, 103);
}

TEST_F(Relations, IndexesAreRebuilt) {
    h_ = open();
    ASSERT_EQ(KroDbPutRelation(h_, "I1", "ROOMS", 1, KRO_DB_NEW), KRO_OK);
    // Changes reach the file at the close, so the relation is stored before the indexes are
    // rebuilt and the rows counted.
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    EXPECT_EQ(KroDbCreateIndex("HOUSE"), KRO_OK) << last_error();
    EXPECT_EQ(KroDbCreateIndex("ROOMS"), KRO_OK) << last_error();
    EXPECT_EQ(rows("PLAN", "pellor_relations"), 1);
}

TEST_F(Relations, ARelationDatabaseIsMadeOnlyWhereNoneIs) {
    EXPECT_EQ(KroDbCreateRelDb((dir_ + "NEWREL.dbf").c_str()), KRO_OK) << last_error();
    int16_t key_length = 0;
    h_ = KroDbOpen("NEWREL", dir_.c_str(), "X", &key_length, nullptr);
    ASSERT_NE(h_, 0) << last_error();
    EXPECT_EQ(key_length, 20);
    // Comparing all bytes also catches a call that reports failure after it has already altered
    // the file.
    const std::string before = bytes("PLAN.dbf");
    EXPECT_EQ(KroDbCreateRelDb((dir_ + "PLAN").c_str()), KRO_ERROR) << "an existing database is kept";
    EXPECT_EQ(bytes("PLAN.dbf"), before);
    EXPECT_EQ(KroDbCreateRelDb((dir_ + "../x/EVIL").c_str()), KRO_ERROR);
    // Without its extension the name is still A.B, and a dot makes it not plain.
    EXPECT_EQ(KroDbCreateRelDb((dir_ + "A.B.dbf").c_str()), KRO_DB_NODBPATH);
    // A link planted under the name is not written through.
    ASSERT_EQ(symlink((dir_ + "target.dbf").c_str(), (dir_ + "LINKED.dbf").c_str()), 0);
    // The link's target does not exist, so a check that follows links would take the name as free.
    EXPECT_EQ(KroDbCreateRelDb((dir_ + "LINKED").c_str()), KRO_ERROR);
    struct stat st;
    EXPECT_NE(lstat((dir_ + "target.dbf").c_str(), &st), 0) << "nothing made where the link points";
}

}  // namespace
