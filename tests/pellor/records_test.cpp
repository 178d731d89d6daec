// Records and relations: storing, reading, the key-collision results callers branch on,
// keys and names that are refused, and a command's changes kept together.
#include "pellor_fixture.h"

namespace {

using Records = PellorFolder;

TEST_F(Records, APutRecordReadsBackWithItsRelation) {
    h_ = open();
    ASSERT_EQ(add(h_, "R1", 501, "12.5", "Ann"), KRO_OK) << last_error();
    char name[41] = "";
    int16_t count = 0;
    int32_t id = 0;
    ASSERT_EQ(KroDbGet(h_, "R1", name, &count, &id), KRO_OK) << last_error();
    EXPECT_STREQ(name, "ROOMS");
    EXPECT_EQ(count, 4);
    EXPECT_EQ(id, 501);
    EXPECT_EQ(field(h_, 1), "R1");
    EXPECT_EQ(field(h_, 2), "12.50") << "a numeric field shows its decimals";
    EXPECT_EQ(field(h_, 3), "Ann");
    KRO_DB_FLD f{};
    ASSERT_EQ(KroDbGetField(h_, 0, 4, &f), KRO_OK);
    EXPECT_EQ(f.maxlen, 11);
    EXPECT_EQ(f.flag, KRO_DB_XPOS);
    EXPECT_STREQ(f.name, "X");
    EXPECT_EQ(f.type[0], 'N');
    ASSERT_EQ(KroDbGetField(h_, 0, 1, &f), KRO_OK);
    EXPECT_EQ(f.flag, KRO_DB_KEY);
    EXPECT_EQ(f.type[0], 'C');

    // A record replaced under its key keeps one relation.
    ASSERT_EQ(KroDbPutField(h_, 3, "Bob"), KRO_OK);
    ASSERT_EQ(KroDbPut(h_, "R1", "ROOMS", 502, KRO_DB_OLD), KRO_OK) << last_error();
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = open();
    ASSERT_EQ(KroDbGet(h_, "R1", name, &count, &id), KRO_OK);
    EXPECT_EQ(id, 502);
    EXPECT_EQ(field(h_, 3), "Bob");
    EXPECT_EQ(rows("PLAN", "pellor_relations"), 1);
}

// The put calls on a key that is taken (adding) or missing (replacing). The callers tell
// -967 and -969 from any other failure, so the exact codes are the point.
TEST_F(Records, PutsGiveTheKeyCollisionCodes) {
    struct Case {
        const char* what;
        const char* key;  // R1 exists as relation and record, R2 as a record only
        int16_t mode;
        int16_t expected;
        int call;  // 0 KroDbPut, 1 KroDbPutRelation, 2 KroDbPutDataRecord
    };
    const Case cases[] = {
        {"put adding a taken key", "R1", KRO_DB_NEW, KRO_DB_NOADD, 0},
        {"put adding over a record without relation", "R2", KRO_DB_NEW, KRO_DB_NOADD, 0},
        {"put replacing a missing key", "R9", KRO_DB_OLD, KRO_DB_NOREC, 0},
        {"put relation adding a taken key", "R1", KRO_DB_NEW, KRO_DB_NOADD, 1},
        {"put relation replacing a missing key", "R9", KRO_DB_OLD, KRO_DB_NOREC, 1},
        {"put record adding a taken key", "R1", KRO_DB_NEW, KRO_DB_NOADD, 2},
        {"put record replacing a missing key", "R9", KRO_DB_OLD, KRO_DB_NOREC, 2},
        {"put with neither mode", "R9", 5, KRO_ERROR, 0},
    };
    h_ = open();
    ASSERT_EQ(add(h_, "R1", 1), KRO_OK);
    ASSERT_EQ(add(h_, "R2", 2), KRO_OK);
    ASSERT_EQ(KroDbDeleteRelation(h_, "R2"), KRO_OK);
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    const std::string before = dump("PLAN") + dump("ROOMS");
    for (const Case& c : cases) {
        h_ = open();
        int16_t count = 0;
        ASSERT_EQ(KroDbInit(h_, "ROOMS", &count), KRO_OK);
        KroDbPutField(h_, 1, c.key);
        int16_t rc = 0;
        if (c.call == 0) rc = KroDbPut(h_, c.key, "ROOMS", 7, c.mode);
        if (c.call == 1) rc = KroDbPutRelation(h_, c.key, "ROOMS", 7, c.mode);
        if (c.call == 2) rc = KroDbPutDataRecord(h_, c.mode);
        EXPECT_EQ(rc, c.expected) << c.what;
        EXPECT_FALSE(last_error().empty()) << c.what;
        ASSERT_EQ(KroDbClose(h_), KRO_OK);
        h_ = 0;
        EXPECT_EQ(dump("PLAN") + dump("ROOMS"), before) << c.what << ": nothing changes";
    }
}

// A put adding a relation whose record cannot be added leaves no relation behind.
TEST_F(Records, AFailedPutAddsNothing) {
    h_ = open();
    ASSERT_EQ(add(h_, "R2", 2), KRO_OK);
    ASSERT_EQ(KroDbDeleteRelation(h_, "R2"), KRO_OK);
    EXPECT_EQ(add(h_, "R2", 3), KRO_DB_NOADD);
    char name[41];
    int32_t id = 0;
    EXPECT_EQ(KroDbGetRelation(h_, "R2", name, &id), KRO_DB_NOREC);
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    EXPECT_EQ(rows("PLAN", "pellor_relations"), 0);
    EXPECT_EQ(rows("ROOMS", "pellor_records"), 1);
}

TEST_F(Records, KeysAreBlankPaddedAndBoundedByTheKeyLength) {
    h_ = open();
    char name[41];
    int32_t id = 0;
    int16_t count = 0;
    // Key length 10: ten characters are a key, eleven are not.
    EXPECT_EQ(add(h_, "ABCDEFGHIJ", 1), KRO_OK) << last_error();
    EXPECT_EQ(add(h_, "ABCDEFGHIJK", 2), KRO_KEY_LENGTH_MISSMATCH);
    EXPECT_NE(last_error().find("longer than the key length 10"), std::string::npos) << last_error();
    EXPECT_EQ(KroDbGet(h_, "ABCDEFGHIJK", name, &count, &id), KRO_KEY_LENGTH_MISSMATCH);
    EXPECT_EQ(KroDbPutRelation(h_, "ABCDEFGHIJKLMNOP", "ROOMS", 3, KRO_DB_NEW), KRO_KEY_LENGTH_MISSMATCH);
    // Trailing blanks are padding: the key with them is the same key.
    EXPECT_EQ(KroDbGetRelation(h_, "ABCDEFGHIJ    ", name, &id), KRO_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(add(h_, "K1  ", 4), KRO_OK);
    EXPECT_EQ(add(h_, "K1", 5), KRO_DB_NOADD);
    // An empty or blank key is none.
    EXPECT_EQ(KroDbPutRelation(h_, "   ", "ROOMS", 6, KRO_DB_NEW), KRO_DB_NOKEY);
    EXPECT_EQ(KroDbGetRelation(h_, "", name, &id), KRO_DB_NOKEY);
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    EXPECT_EQ(rows("PLAN", "pellor_relations"), 2);
}

TEST_F(Records, NamesThatAreNotPlainAreRefused) {
    // A name becomes part of a file name: only a plain name of the folder is taken.
    write("../OUTSIDE.dbf", bytes("ROOMS.dbf"));
    const std::string long_name(41, 'A');
    const char* names[] = {"../OUTSIDE", "..", ".", "sub/ROOMS", "sub\\ROOMS", "C:ROOMS", "/etc/passwd",
                           "ROOMS.dbf", " ROOMS", "ROOMS ", "", "RO\tOMS", "RO*", long_name.c_str()};
    h_ = open();
    for (const char* n : names) {
        int16_t key_length = 0;
        EXPECT_EQ(KroDbOpen(n, dir_.c_str(), "", &key_length, nullptr), 0) << n;
        EXPECT_NE(last_error().find("not a plain name"), std::string::npos) << n << ": " << last_error();
        int16_t count = 0;
        EXPECT_EQ(KroDbInit(h_, n, &count), KRO_DB_NODBPATH) << n;
        EXPECT_EQ(PellorCreateDatabase(dir_.c_str(), n, 10, nullptr, 0), KRO_DB_NODBPATH) << n;
        EXPECT_EQ(KroDbPutRelation(h_, "K1", n, 1, KRO_DB_NEW), KRO_DB_NODBPATH) << n;
    }
    std::remove((dir_ + "../OUTSIDE.dbf").c_str());
    // Forty characters and names of any case are plain.
    const std::string forty(40, 'B');
    EXPECT_EQ(PellorCreateDatabase(dir_.c_str(), forty.c_str(), 10, nullptr, 0), KRO_OK) << last_error();
    int16_t count = 0;
    EXPECT_EQ(KroDbInit(h_, "rooms", &count), KRO_OK) << "found without regard to case";
    EXPECT_EQ(KroDbInit(h_, "NOSUCH", &count), KRO_DB_NODBF);
    // The folder is joined to the name with a separator when it has none at its end.
    int16_t key_length = 0;
    const int32_t other = KroDbOpen("PLAN", dir_.substr(0, dir_.size() - 1).c_str(), "", &key_length, nullptr);
    EXPECT_NE(other, 0) << last_error();
    EXPECT_EQ(KroDbClose(other), KRO_OK);
}

TEST_F(Records, FieldsAreCheckedByNumberAndWidth) {
    h_ = open();
    KRO_DB_FLD f{};
    EXPECT_EQ(KroDbGetField(h_, 0, 1, &f), KRO_DB_BADREC) << "no record is current yet";
    int16_t count = 0;
    ASSERT_EQ(KroDbInit(h_, "ROOMS", &count), KRO_OK);
    EXPECT_EQ(KroDbGetField(h_, 0, 0, &f), KRO_DB_BADFIELD);
    EXPECT_EQ(KroDbGetField(h_, 0, 5, &f), KRO_DB_BADFIELD);
    EXPECT_EQ(KroDbPutField(h_, 5, "x"), KRO_DB_BADFIELD);
    EXPECT_EQ(KroDbPutField(h_, 1, "ELEVENCHARS"), KRO_DB_BADDATA);
    EXPECT_EQ(KroDbPutField(h_, 1, "TENCHARSOK"), KRO_OK);
    EXPECT_EQ(field(h_, 1), "TENCHARSOK");
    EXPECT_EQ(KroDbPutField(h_, 1, nullptr), KRO_ERROR);
    // A record of one database is not stored in another.
    EXPECT_EQ(KroDbPut(h_, "K1", "PLAN", 1, KRO_DB_NEW), KRO_DB_BADREC);
}

TEST_F(Records, ARecordWithoutAKeyIsStoredUnderItsKeyField) {
    h_ = open();
    int16_t count = 0;
    ASSERT_EQ(KroDbInit(h_, "ROOMS", &count), KRO_OK);
    EXPECT_EQ(KroDbPutDataRecord(h_, KRO_DB_NEW), KRO_DB_NOKEY) << "no key yet and an empty key field";
    ASSERT_EQ(KroDbPutField(h_, 1, "F7"), KRO_OK);
    ASSERT_EQ(KroDbPutRelation(h_, "F7", "ROOMS", 70, KRO_DB_NEW), KRO_OK);
    ASSERT_EQ(KroDbPutDataRecord(h_, KRO_DB_NEW), KRO_OK) << last_error();
    // The 3D way of reading: relation, then record.
    char name[41];
    int32_t id = 0;
    ASSERT_EQ(KroDbGetRelation(h_, "F7", name, &id), KRO_OK);
    ASSERT_EQ(KroDbGetDataRecord(h_, "F7", name, &count), KRO_OK);
    EXPECT_EQ(count, 4);
    ASSERT_EQ(KroDbPutField(h_, 3, "Cy"), KRO_OK);
    ASSERT_EQ(KroDbPutDataRecord(h_, KRO_DB_OLD), KRO_OK);
    ASSERT_EQ(KroDbGetDataRecord(h_, "F7", "ROOMS", &count), KRO_OK);
    EXPECT_EQ(field(h_, 3), "Cy");
}

TEST_F(Records, DeletingTakesRecordAndRelation) {
    h_ = open();
    ASSERT_EQ(add(h_, "D1", 1), KRO_OK);
    EXPECT_EQ(KroDbDeleteRecord(h_, "D1"), KRO_OK);
    EXPECT_EQ(KroDbDeleteRecord(h_, "D1"), KRO_DB_NOREC);
    EXPECT_EQ(KroDbDeleteRelation(h_, "D1"), KRO_OK);
    EXPECT_EQ(KroDbDeleteRelation(h_, "D1"), KRO_DB_NOREC);
    // Posting deletes the relation first and then the record it made current.
    ASSERT_EQ(add(h_, "D2", 2), KRO_OK);
    int16_t count = 0;
    ASSERT_EQ(KroDbDeleteRelation(h_, "D2"), KRO_OK);
    ASSERT_EQ(KroDbGetDataRecord(h_, "D2", "ROOMS", &count), KRO_OK);
    EXPECT_EQ(KroDbDeleteRecord(h_, "D2"), KRO_OK);
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    EXPECT_EQ(rows("PLAN", "pellor_relations"), 0);
    EXPECT_EQ(rows("ROOMS", "pellor_records"), 0);
}

// A command's changes reach the files together, when it closes the database.
TEST_F(Records, ChangesAreKeptWhenTheHandleCloses) {
    h_ = open();
    ASSERT_EQ(add(h_, "T1", 1), KRO_OK);
    ASSERT_EQ(add(h_, "T2", 2), KRO_OK);
    EXPECT_EQ(rows("PLAN", "pellor_relations"), 0) << "not before the close";
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    EXPECT_EQ(rows("PLAN", "pellor_relations"), 2);
    EXPECT_EQ(rows("ROOMS", "pellor_records"), 2);
    EXPECT_EQ(KroDbClose(0), KRO_OK) << "the close after a failed open";
}

TEST_F(Records, HandlesThatAreNotOpenAreRefused) {
    h_ = open();
    const int32_t closed = h_;
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    int16_t count = 0;
    EXPECT_EQ(KroDbClose(closed), KRO_ERROR);
    EXPECT_EQ(KroDbInit(closed, "ROOMS", &count), KRO_ERROR);
    EXPECT_EQ(KroDbInit(12345, "ROOMS", &count), KRO_ERROR);
    EXPECT_EQ(KroDbPut(closed, "K", "ROOMS", 1, KRO_DB_NEW), KRO_ERROR);
    EXPECT_EQ(KroDbGetNextRelation(closed, 1, nullptr, nullptr, nullptr), KRO_ERROR);
}

// The accessors that stand in for fields of the handle record.
TEST_F(Records, TheRecordCanBeKeptAndPutBack) {
    h_ = open();
    ASSERT_EQ(add(h_, "S1", 1, "", "Ann"), KRO_OK);
    int16_t count = 0;
    char name[41];
    int32_t id = 0;
    ASSERT_EQ(KroDbGet(h_, "S1", name, &count, &id), KRO_OK);
    EXPECT_EQ(PellorRestoreRecord(h_), KRO_ERROR) << "nothing kept yet";
    ASSERT_EQ(PellorSaveRecord(h_), KRO_OK);
    ASSERT_EQ(KroDbInit(h_, "ROOMS", &count), KRO_OK);
    EXPECT_EQ(field(h_, 3), "");
    ASSERT_EQ(PellorRestoreRecord(h_), KRO_OK);
    EXPECT_EQ(field(h_, 3), "Ann");

    char field_name[64];
    const char* expected[] = {"DBKEY", "OBJID", "DWGNAME"};
    for (int16_t i = 0; i < 3; ++i) {
        ASSERT_EQ(PellorRelationFieldName(h_, i, field_name), KRO_OK);
        EXPECT_STREQ(field_name, expected[i]);
    }
    EXPECT_EQ(PellorRelationFieldName(h_, 3, field_name), KRO_ERROR);
}

// The record browser of the dialog library: lookup, selection, current record.
TEST_F(Records, TheBrowserCallsFindRecordsByKey) {
    h_ = open();
    ASSERT_EQ(add(h_, "B1", 11, "3", "Ann"), KRO_OK);
    char work[64];
    char name[41];
    int32_t id = 0;
    int16_t count = 0;
    EXPECT_EQ(PellorKeyLookup(work, h_), KRO_OK);
    EXPECT_EQ(PellorLookupKey(work, h_, "B1", name, &id), KRO_OK);
    EXPECT_STREQ(name, "ROOMS");
    EXPECT_EQ(id, 11);
    EXPECT_EQ(PellorLookupKey(work, h_, "B9", name, &id), KRO_DB_NOREC);
    EXPECT_EQ(PellorKeyLookup(nullptr, h_), KRO_OK);
    EXPECT_EQ(PellorSelectAttributeDb(work, h_, "ROOMS"), KRO_OK);
    EXPECT_EQ(PellorSelectAttributeDb(work, h_, "NOSUCH"), KRO_DB_NODBF);
    EXPECT_EQ(PellorMakeRecordCurrent(work, h_, "B1", "ROOMS", &count), KRO_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(field(h_, 3), "Ann");
    EXPECT_EQ(PellorSelectAttributeDb(nullptr, h_, nullptr), KRO_OK);
}

// A relation database that is its own attribute database (a drawing keeping one file).
TEST_F(Records, ADatabaseCanHoldItsOwnRecords) {
    const PELLOR_FIELD_DEF fields[] = {field_def("TAG", 'C', 8, 0, KRO_DB_KEY), field_def("NOTE", 'C', 20)};
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "SOLO", 8, fields, 2), KRO_OK);
    int16_t key_length = 0;
    h_ = KroDbOpen("SOLO", dir_.c_str(), "SOLO", &key_length, nullptr);
    ASSERT_NE(h_, 0) << last_error();
    EXPECT_EQ(key_length, 8);
    int16_t count = 0;
    ASSERT_EQ(KroDbInit(h_, "SOLO", &count), KRO_OK);
    EXPECT_EQ(count, 2);
    KroDbPutField(h_, 2, "hello");
    ASSERT_EQ(KroDbPut(h_, "S1", "SOLO", 5, KRO_DB_NEW), KRO_OK) << last_error();
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    EXPECT_EQ(rows("SOLO", "pellor_relations"), 1);
    EXPECT_EQ(rows("SOLO", "pellor_records"), 1);
}

// More attribute databases in one command than SQLite attaches at once.
TEST_F(Records, ACommandMayUseManyAttributeDatabases) {
    const PELLOR_FIELD_DEF fields[] = {field_def("V", 'C', 5)};
    h_ = open();
    for (int i = 0; i < 14; ++i) {
        const std::string name = "DB" + std::to_string(i);
        ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), name.c_str(), 10, fields, 1), KRO_OK);
        int16_t count = 0;
        ASSERT_EQ(KroDbInit(h_, name.c_str(), &count), KRO_OK) << name << ": " << last_error();
        KroDbPutField(h_, 1, name.c_str());
        ASSERT_EQ(KroDbPut(h_, ("K" + std::to_string(i)).c_str(), name.c_str(), i, KRO_DB_NEW), KRO_OK) << last_error();
    }
    char name[41];
    int16_t count = 0;
    int32_t id = 0;
    ASSERT_EQ(KroDbGet(h_, "K3", name, &count, &id), KRO_OK) << last_error();
    EXPECT_STREQ(name, "DB3");
    EXPECT_EQ(field(h_, 1), "DB3");
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    EXPECT_EQ(rows("PLAN", "pellor_relations"), 14);
    EXPECT_EQ(rows("DB13", "pellor_records"), 1);
}

}  // namespace

namespace {

// One text column of a file as another SQLite client reads it.
std::string stored(const std::string& file, const std::string& sql) {
    sqlite3* c = nullptr;
    std::string out = "(none)";
    if (sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(c, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(c);
    return out;
}

}  // namespace

// Values, keys and drawing names come as Windows-1252 bytes and are kept as UTF-8, which
// other clients read; they come back as they went in, SQL literals find them, and a file
// written with the code page's bytes still reads.
TEST_F(Records, TextsAreKeptAsUtf8) {
    h_ = open("CAF\xC9");
    ASSERT_EQ(add(h_, "\xC9T\xC9", 7, "", "M\xFCller \x80"), KRO_OK) << last_error();
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    EXPECT_EQ(stored(dir_ + "ROOMS.dbf", "SELECT OWNER FROM pellor_records"), "M\xC3\xBCller \xE2\x82\xAC");
    EXPECT_EQ(stored(dir_ + "ROOMS.dbf", "SELECT DBKEY FROM pellor_records"), "\xC3\x89T\xC3\x89");
    EXPECT_EQ(stored(dir_ + "PLAN.dbf", "SELECT DWGNAME FROM pellor_relations"), "CAF\xC3\x89");

    h_ = open("CAF\xC9");
    char name[41] = "";
    int16_t count = 0;
    int32_t id = 0;
    ASSERT_EQ(KroDbGet(h_, "\xC9T\xC9", name, &count, &id), KRO_OK) << last_error();
    EXPECT_EQ(field(h_, 3), "M\xFCller \x80");
    char key[41] = "";
    ASSERT_EQ(KroDbGetNextRelation(h_, 1, key, name, &id), KRO_OK) << "the walk finds the drawing's relation";
    EXPECT_STREQ(key, "\xC9T\xC9");
    KroDbGetNextRelation(h_, 3, key, name, &id);
    ASSERT_EQ(KroDbSqlMakeRequest(h_, "SELECT PLAN.OBJID FROM PLAN, ROOMS WHERE PLAN.DBKEY = ROOMS.DBKEY "
                                      "AND ROOMS.OWNER = 'M\xFCller \x80'"),
              KRO_OK)
        << last_error();
    char text[41] = "";
    int16_t more = 0;
    ASSERT_EQ(KroDbSqlGetResults(h_, text, &more), KRO_OK);
    EXPECT_STREQ(text, "7");
    KroDbSqlCancel(h_);
    ASSERT_EQ(KroDbClose(h_), KRO_OK);

    // A value kept as the code page's bytes by an earlier version reads as it was.
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "ROOMS.dbf").c_str(), &c), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(c, "UPDATE pellor_records SET OWNER = CAST(X'4DFC6C6C6572' AS TEXT)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(c);
    h_ = open("CAF\xC9");
    ASSERT_EQ(KroDbGet(h_, "\xC9T\xC9", name, &count, &id), KRO_OK) << last_error();
    EXPECT_EQ(field(h_, 3), "M\xFCller");
}
