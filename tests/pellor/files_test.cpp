// Database files that are damaged, foreign or planted, and the definitions a database
// is refused for.
#include "pellor_fixture.h"

namespace {

using Files = PellorFolder;

// Changes a copy of ROOMS through SQLite itself, as a foreign hand could.
void alter(const std::string& path, const char* sql) {
    // An ASSERT that fails here leaves only this function, so the calling test goes on with the
    // file as it was.
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &c), SQLITE_OK);
    char* message = nullptr;
    // SQLite sets the message only on an error. It stays null on success, and a null char pointer
    // must not be streamed.
    EXPECT_EQ(sqlite3_exec(c, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(c);
}

// Each case writes BAD.dbf, then asks for it in three ways: opened as a relation database,
// initialised as an attribute database through a good handle, and named in a selection. All three
// must refuse it, and the open and the selection must leave the reason as text.
TEST_F(Files, DamagedOrForeignFilesAreRefusedWithAReason) {
    const std::string good = bytes("ROOMS.dbf");
    std::string flipped = good;
    // Starting at 100 keeps the SQLite file header whole, so the file still looks like SQLite and
    // only what follows is garbled. Bytes 100, 107, 114 and so on change; XOR with a value other
    // than zero alters every byte it meets.
    for (size_t i = 100; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    struct Case {
        const char* what;
        std::string data;           // the file's bytes, or
        const char* sql = nullptr;  // a change made to a good copy
        const char* reason;         // part of the text the library leaves
    };
    // The first four cases spoil the bytes themselves and run no SQL, which could not work on such
    // files. The rest start from a good copy and make one change, so the reason found belongs to
    // that change.
    const Case cases[] = {
        {"empty file", "", nullptr, "not an attribute database"},
        {"text file", "NAME|VALUE\r\nROOM|101\r\n", nullptr, "not an attribute database"},
        {"cut short", good.substr(0, 1500), nullptr, "not an attribute database"},
        {"pages garbled", flipped, nullptr, "not an attribute database"},
        {"foreign SQLite file", good, "PRAGMA application_id = 7", "not a file of this library"},
        {"unknown format", good, "PRAGMA user_version = 9", "format 9"},
        {"a trigger added", good,
         "CREATE TRIGGER t AFTER INSERT ON pellor_relations BEGIN DELETE FROM pellor_records; END",
         "foreign trigger t"},
        {"a view added", good, "CREATE VIEW v AS SELECT 1", "foreign view v"},
        {"key length zero", good, "UPDATE pellor_info SET value = 0", "key length"},
        {"field gap", good, "UPDATE pellor_fields SET number = 9 WHERE number = 2", "field"},
        {"bad field class", good, "UPDATE pellor_fields SET class = 99 WHERE number = 1", "field 1"},
        {"field without column", good, "UPDATE pellor_fields SET name = 'OTHER' WHERE number = 3",
         "does not match"},
        {"relation table changed", good, "ALTER TABLE pellor_relations RENAME COLUMN OBJID TO ID",
         "relation table"},
        {"table dropped", good, "DROP TABLE pellor_info", "missing"},
    };
    // One handle serves all the cases, so a refusal that harmed it would show in a later case or
    // in the record added at the end.
    h_ = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove((dir_ + "BAD.dbf").c_str());
        write("BAD.dbf", c.data);
        if (c.sql) alter(dir_ + "BAD.dbf", c.sql);
        // A key length is never negative, so -1 still standing after the call shows that the
        // refused open left the caller's variable alone.
        int16_t key_length = -1;
        EXPECT_EQ(KroDbOpen("BAD", dir_.c_str(), "", &key_length, nullptr), 0);
        EXPECT_NE(last_error().find(c.reason), std::string::npos) << last_error();
        EXPECT_EQ(key_length, -1) << "nothing written out";
        int16_t count = 0;
        EXPECT_EQ(KroDbInit(h_, "BAD", &count), KRO_DB_NODBF);
        EXPECT_EQ(KroDbSqlMakeRequest(h_, "SELECT DBKEY FROM BAD"), PELLOR_SQL_FAILED);
        EXPECT_NE(last_error().find(c.reason), std::string::npos) << "the selection says why: " << last_error();
        KroDbSqlCancel(0);
    }
    // The handle that met them is whole.
    EXPECT_EQ(add(h_, "OK1", 1), KRO_OK) << last_error();
}

// The link points to a sound database in the same folder, so the refusal can come only from its
// being a link and not from what it leads to.
TEST_F(Files, ALinkIsNotFollowed) {
    ASSERT_EQ(symlink((dir_ + "ROOMS.dbf").c_str(), (dir_ + "LINK.dbf").c_str()), 0);
    int16_t key_length = 0;
    EXPECT_EQ(KroDbOpen("LINK", dir_.c_str(), "", &key_length, nullptr), 0);
    EXPECT_NE(last_error().find("not a plain file"), std::string::npos) << last_error();
    h_ = open();
    int16_t count = 0;
    EXPECT_EQ(KroDbInit(h_, "LINK", &count), KRO_DB_NODBF);
}

// Each case has one thing wrong and is otherwise ordinary. Width 41, for example, comes with key
// length 10, and key length 41 with width 5, so neither limit can hide behind the other.
TEST_F(Files, DefinitionsAreChecked) {
    struct Case {
        const char* what;
        PELLOR_FIELD_DEF field;
        int key_length;
    };
    const Case cases[] = {
        {"name begins with a digit", field_def("1ST", 'C', 5), 10},
        {"name with a blank", field_def("MY FIELD", 'C', 5), 10},
        {"name of the relation table", field_def("objid", 'C', 5), 10},
        {"name of the library", field_def("pellor_x", 'C', 5), 10},
        {"a word of SQL", field_def("SELECT", 'C', 5), 10},
        {"unknown type", field_def("A", 'Q', 5), 10},
        {"width 0", field_def("A", 'C', 0), 10},
        {"width 41", field_def("A", 'C', 41), 10},
        {"decimals of text", field_def("A", 'C', 5, 2), 10},
        {"decimals as wide as the field", field_def("A", 'N', 5, 5), 10},
        {"class 8", field_def("A", 'C', 5, 0, 8), 10},
        {"key length 0", field_def("A", 'C', 5), 0},
        {"key length 41", field_def("A", 'C', 5), 41},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PellorCreateDatabase(dir_.c_str(), "NEWDB", static_cast<int16_t>(c.key_length), &c.field, 1), KRO_ERROR)
            << c.what;
        EXPECT_FALSE(last_error().empty()) << c.what;
    }
    // The two names differ only in case and must count as the same field.
    const PELLOR_FIELD_DEF twice[] = {field_def("A", 'C', 5), field_def("a", 'C', 5)};
    EXPECT_EQ(PellorCreateDatabase(dir_.c_str(), "NEWDB", 10, twice, 2), KRO_ERROR);
    struct stat st;
    // Every attempt above used the name NEWDB, so this one look covers them all.
    EXPECT_NE(stat((dir_ + "NEWDB.dbf").c_str(), &st), 0) << "no file left of a refused definition";

    // An existing database is kept, whatever is asked.
    const std::string before = bytes("ROOMS.dbf");
    // An empty field list is no error in itself, since the fixture makes PLAN that way. The
    // refusal therefore comes from the name being taken.
    EXPECT_EQ(PellorCreateDatabase(dir_.c_str(), "ROOMS", 10, nullptr, 0), KRO_ERROR);
    EXPECT_EQ(PellorCreateDatabase(dir_.c_str(), "rooms", 10, nullptr, 0), KRO_ERROR) << "found in any case";
    EXPECT_EQ(bytes("ROOMS.dbf"), before);
    // No temporary file is left behind.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir_ + "' | grep -v '\\.dbf$')\"").c_str()), 0);
}

}  // namespace
