// SQL selection: what a SELECT sees and gives, and every statement that would change a
// database or reach another file refused with -953, the files untouched.
#include "pellor/lib/core.h"
#include "pellor_fixture.h"

namespace {

class Sql : public PellorFolder {
protected:
    void SetUp() override {
        PellorFolder::SetUp();
        h_ = open("HOUSE");
        ASSERT_EQ(add(h_, "R1", 11, "10", "Ann"), KRO_OK);
        ASSERT_EQ(add(h_, "R2", 12, "55.5", "Bob"), KRO_OK);
        ASSERT_EQ(add(h_, "R3", 13, "120", "Ann"), KRO_OK);
        ASSERT_EQ(KroDbClose(h_), KRO_OK);
        h_ = open("HOUSE");
    }
    // The rows a statement gives, or "-953" when it is refused.
    std::vector<std::string> select(const std::string& statement, int32_t h = -1) {
        std::vector<std::string> out;
        const int16_t rc = KroDbSqlMakeRequest(h == -1 ? h_ : h, statement.c_str());
        if (rc != KRO_OK) {
            out.push_back(std::to_string(rc));
            KroDbSqlCancel(0);
            return out;
        }
        char text[41];
        int16_t more = 1;
        while (KroDbSqlGetResults(0, text, &more) == KRO_OK) {
            out.push_back(text);
            if (more == 0) break;
        }
        EXPECT_EQ(more, 0);
        EXPECT_EQ(KroDbSqlGetResults(0, text, &more), PELLOR_SQL_FAILED) << "no row is left";
        EXPECT_EQ(KroDbSqlCancel(0), KRO_OK);
        return out;
    }
    using Rows = std::vector<std::string>;
};

TEST_F(Sql, IsAvailable) { EXPECT_EQ(KroDbCanISql(), KRO_OK); }

// An installation that switches SQL off answers -953 to the question and to every
// request, and a selection runs again once it is on.
TEST_F(Sql, CanBeSwitchedOffForAnInstallation) {
    for (const char* off : {"off", "OFF"}) {
        setenv("PELLOR_SQL", off, 1);
        EXPECT_EQ(KroDbCanISql(), PELLOR_SQL_FAILED) << off;
        EXPECT_EQ(select("SELECT PLAN.OBJID FROM PLAN"), (Rows{"-953"})) << off;
    }
    setenv("PELLOR_SQL", "on", 1);
    EXPECT_EQ(KroDbCanISql(), KRO_OK);
    unsetenv("PELLOR_SQL");
    EXPECT_EQ(select("SELECT PLAN.OBJID FROM PLAN ORDER BY 1"), (Rows{"11", "12", "13"}));
}

TEST_F(Sql, SelectsRelationsAndJoinsAttributeDatabases) {
    EXPECT_EQ(select("SELECT PLAN.OBJID FROM PLAN WHERE PLAN.DWGNAME = 'HOUSE' ORDER BY 1"), (Rows{"11", "12", "13"}));
    EXPECT_EQ(select("select objid from plan, rooms where plan.dbkey = rooms.dbkey and rooms.owner = 'Ann' order by 1"),
              (Rows{"11", "13"}));
    // Numeric fields compare as numbers.
    EXPECT_EQ(select("SELECT PLAN.OBJID FROM PLAN, ROOMS WHERE PLAN.DBKEY = ROOMS.DBKEY AND ROOMS.AREA > 50 ORDER BY 1"),
              (Rows{"12", "13"}));
    EXPECT_EQ(select("SELECT OBJID FROM PLAN WHERE 0"), Rows{});
    EXPECT_EQ(select("SELECT \"OBJID\" FROM [PLAN] WHERE DBKEY = 'R2';  -- the one"), Rows{"12"});
    // With the handle closed, 0 means the database opened last.
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    EXPECT_EQ(select("SELECT count(*) FROM PLAN", 0), Rows{"3"});
}

// The statement as the SQL dialog builds it names tables by the database folder.
TEST_F(Sql, TheDatabaseFolderBeforeANameIsTheHandlesOwn) {
    const std::string f = dir_.substr(0, dir_.size() - 1) + "\\";
    const std::string statement = "SELECT PLAN.OBJID\r\nFROM " + f + "PLAN\r\n, " + f +
                                  "ROOMS\r\nWHERE PLAN.DWGNAME = 'HOUSE' \r\nAND PLAN.DBKEY = ROOMS.DBKEY "
                                  "ORDER BY 1";
    EXPECT_EQ(select(statement), (Rows{"11", "12", "13"}));
    // Another folder is not taken away, so it cannot name a file there.
    EXPECT_EQ(select("SELECT OBJID FROM /etc/PLAN"), Rows{"-953"});
    EXPECT_EQ(select("SELECT OBJID FROM " + dir_ + "../PLAN"), Rows{"-953"});
}

TEST_F(Sql, TheFolderRuleLeavesLiteralsAndCommentsAlone) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"SELECT A FROM C:\\DB\\PLAN", "SELECT A FROM PLAN"},
        {"SELECT A FROM c:/db/PLAN, C:\\DB\\ROOMS", "SELECT A FROM PLAN, ROOMS"},
        {"SELECT 'C:\\DB\\PLAN' FROM C:\\DB\\PLAN", "SELECT 'C:\\DB\\PLAN' FROM PLAN"},
        {"SELECT A FROM \"C:\\DB\\PLAN\" -- C:\\DB\\X", "SELECT A FROM \"PLAN\" -- C:\\DB\\X"},
        {"SELECT A FROM XC:\\DB\\PLAN", "SELECT A FROM XC:\\DB\\PLAN"},
        {"SELECT A FROM C:\\DB\\", "SELECT A FROM C:\\DB\\"},
        {"SELECT 'it''s' FROM C:\\DB\\PLAN", "SELECT 'it''s' FROM PLAN"},
    };
    for (const Case& c : cases) EXPECT_EQ(pellor::sql_strip_folder(c.in, "C:\\DB\\"), c.out) << c.in;
    EXPECT_EQ(pellor::sql_identifiers("SELECT a.\"B c\" FROM [D] WHERE x = 'lit' /* C */ AND `E`"),
              (std::vector<std::string>{"SELECT", "a", "B c", "FROM", "D", "WHERE", "x", "AND", "E"}));
}

// Nothing a statement says may change a database or reach another file.
TEST_F(Sql, StatementsThatWouldWriteAreRefusedAndChangeNothing) {
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = open("HOUSE");
    const std::string outside = dir_ + "stolen.dbf";
    const std::string cases[] = {
        "DELETE FROM PLAN",
        "DELETE FROM main.pellor_relations",
        "UPDATE PLAN SET OBJID = 0",
        "UPDATE a1.pellor_records SET OWNER = 'x'",
        "INSERT INTO PLAN VALUES('X', 'ROOMS', 1, 'HOUSE')",
        "REPLACE INTO main.pellor_records VALUES('X')",
        "DROP TABLE main.pellor_relations",
        "DROP VIEW PLAN",
        "CREATE TABLE t(x)",
        "CREATE TEMP TABLE t(x)",
        "ALTER TABLE main.pellor_relations ADD COLUMN y",
        "ATTACH DATABASE '" + outside + "' AS x",
        "ATTACH '" + dir_ + "ROOMS.dbf' AS r2",
        "DETACH DATABASE a1",
        "SELECT 1; DELETE FROM main.pellor_relations",
        "SELECT OBJID FROM PLAN; SELECT 2",
        "SELECT OBJID FROM PLAN;\nDROP TABLE main.pellor_info;",
        "PRAGMA writable_schema = 1",
        "PRAGMA user_version = 5",
        "PRAGMA journal_mode = WAL",
        "VACUUM",
        "VACUUM INTO '" + outside + "'",
        "REINDEX",
        "ANALYZE",
        "BEGIN",
        "SAVEPOINT s",
        "SELECT load_extension('/lib/x86_64-linux-gnu/libc.so.6')",
        "WITH d AS (SELECT 1) DELETE FROM main.pellor_relations",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n",
        "CREATE TRIGGER t AFTER INSERT ON pellor_relations BEGIN SELECT 1; END",
        "",
        "   ",
        "-- only a comment",
        "SELECT",
        "SELECT nosuch FROM PLAN",
    };
    const std::string plan = bytes("PLAN.dbf");
    const std::string rooms = bytes("ROOMS.dbf");
    for (const std::string& statement : cases) {
        EXPECT_EQ(select(statement), Rows{"-953"}) << statement;
        EXPECT_FALSE(last_error().empty()) << statement;
    }
    EXPECT_EQ(bytes("PLAN.dbf"), plan);
    EXPECT_EQ(bytes("ROOMS.dbf"), rooms);
    struct stat st;
    EXPECT_NE(stat(outside.c_str(), &st), 0) << "no file made elsewhere";
    EXPECT_EQ(select("SELECT count(*) FROM PLAN"), Rows{"3"});
}

TEST_F(Sql, ResultsComeOneRowACallAndAreCut) {
    ASSERT_EQ(KroDbSqlMakeRequest(h_, "SELECT OBJID FROM PLAN ORDER BY 1"), KRO_OK) << last_error();
    char text[41];
    int16_t more = -1;
    ASSERT_EQ(KroDbSqlGetResults(0, text, &more), KRO_OK);
    EXPECT_STREQ(text, "11");
    EXPECT_EQ(more, 1);
    ASSERT_EQ(KroDbSqlGetResults(0, text, &more), KRO_OK);
    ASSERT_EQ(KroDbSqlGetResults(0, text, &more), KRO_OK);
    EXPECT_STREQ(text, "13");
    EXPECT_EQ(more, 0);
    EXPECT_EQ(KroDbSqlGetResults(0, text, &more), PELLOR_SQL_FAILED);
    KroDbSqlCancel(0);
    EXPECT_EQ(select("SELECT printf('%060d', 7)"), Rows{std::string(40, '0')}) << "40 characters at most";
    EXPECT_EQ(select("SELECT NULL"), Rows{""});
    // Cancel twice and results without a request are harmless.
    EXPECT_EQ(KroDbSqlCancel(0), KRO_OK);
    EXPECT_EQ(KroDbSqlGetResults(0, text, &more), PELLOR_SQL_FAILED);
}

// No value a statement makes grows beyond what a selection can use (a field's text, a
// row of every database joined): one that would have SQLite build a string of tens of
// megabytes (or of a gigabyte) is refused at once; the widest row is not.
TEST_F(Sql, ValuesAreBoundedToWhatASelectionCanHold) {
    EXPECT_EQ(select("SELECT length(hex(zeroblob(10000000)))"), Rows{"-953"});
    EXPECT_NE(last_error().find("too big"), std::string::npos) << last_error();
    EXPECT_EQ(select("SELECT length(hex(zeroblob(255 * 40 * 10)))"), Rows{"204000"});
    EXPECT_EQ(select("SELECT PLAN.OBJID FROM PLAN ORDER BY 1"), (Rows{"11", "12", "13"}));
}

// A selection left half fetched does not keep a command's changes from the files.
TEST_F(Sql, ACommandsChangesAreKeptOverAnUnfinishedSelection) {
    ASSERT_EQ(KroDbSqlMakeRequest(h_, "SELECT OBJID FROM PLAN, ROOMS WHERE PLAN.DBKEY = ROOMS.DBKEY"), KRO_OK);
    char text[41];
    int16_t more = 0;
    ASSERT_EQ(KroDbSqlGetResults(0, text, &more), KRO_OK);
    ASSERT_EQ(more, 1);
    ASSERT_EQ(add(h_, "R4", 14), KRO_OK);
    EXPECT_EQ(KroDbClose(h_), KRO_OK) << last_error();
    h_ = 0;
    EXPECT_EQ(KroDbSqlGetResults(0, text, &more), PELLOR_SQL_FAILED) << "the selection was ended";
    EXPECT_EQ(rows("PLAN", "pellor_relations"), 4);
}

// A word of a statement may name a column and a file that is no database alike.
TEST_F(Sql, AFileThatIsNoDatabaseDoesNotStopAStatement) {
    write("OWNER.dbf", "owners, as a text file");
    EXPECT_EQ(select("SELECT PLAN.OBJID FROM PLAN, ROOMS WHERE PLAN.DBKEY = ROOMS.DBKEY AND ROOMS.OWNER = 'Bob'"),
              Rows{"12"});
}

// The connection kept between requests reads what changed meanwhile, and the file that
// is there now.
TEST_F(Sql, ARepeatedRequestSeesChangesAndReplacedFiles) {
    EXPECT_EQ(select("SELECT count(*) FROM PLAN, ROOMS WHERE PLAN.DBKEY = ROOMS.DBKEY"), Rows{"3"});
    ASSERT_EQ(add(h_, "R4", 14), KRO_OK);
    EXPECT_EQ(select("SELECT count(*) FROM PLAN, ROOMS WHERE PLAN.DBKEY = ROOMS.DBKEY"), Rows{"3"})
        << "not before the command closes the database";
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = open("HOUSE");
    EXPECT_EQ(select("SELECT count(*) FROM PLAN, ROOMS WHERE PLAN.DBKEY = ROOMS.DBKEY"), Rows{"4"});
    // Another ROOMS put in place of the old one.
    const PELLOR_FIELD_DEF fields[] = {field_def("OWNER", 'C', 10)};
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "NEWROOMS", 10, fields, 1), KRO_OK);
    ASSERT_EQ(std::rename((dir_ + "NEWROOMS.dbf").c_str(), (dir_ + "ROOMS.dbf").c_str()), 0);
    EXPECT_EQ(select("SELECT count(*) FROM ROOMS"), Rows{"0"});
    EXPECT_EQ(select("SELECT AREA FROM ROOMS"), Rows{"-953"}) << "the new file has no such field";
    // And a relation database put in place of the old one.
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "NEWPLAN", 10, nullptr, 0), KRO_OK);
    ASSERT_EQ(std::rename((dir_ + "NEWPLAN.dbf").c_str(), (dir_ + "PLAN.dbf").c_str()), 0);
    EXPECT_EQ(select("SELECT count(*) FROM PLAN", 0), Rows{"0"});
}

// A database that holds its own records shows them joined to its relations.
TEST_F(Sql, ADatabaseThatIsBothShowsOneTable) {
    const PELLOR_FIELD_DEF fields[] = {field_def("TAG", 'C', 8, 0, KRO_DB_KEY), field_def("SIZE", 'N', 6)};
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "SOLO", 8, fields, 2), KRO_OK);
    int16_t key_length = 0;
    const int32_t solo = KroDbOpen("SOLO", dir_.c_str(), "SOLO", &key_length, nullptr);
    ASSERT_NE(solo, 0);
    for (int i = 1; i <= 3; ++i) {
        int16_t count = 0;
        ASSERT_EQ(KroDbInit(solo, "SOLO", &count), KRO_OK);
        KroDbPutField(solo, 2, std::to_string(i * 10).c_str());
        ASSERT_EQ(KroDbPut(solo, ("S" + std::to_string(i)).c_str(), "SOLO", 100 + i, KRO_DB_NEW), KRO_OK);
    }
    ASSERT_EQ(KroDbClose(solo), KRO_OK);
    const int32_t again = KroDbOpen("SOLO", dir_.c_str(), "SOLO", &key_length, nullptr);
    EXPECT_EQ(select("SELECT SOLO.OBJID FROM SOLO WHERE SOLO.DWGNAME = 'SOLO' AND SOLO.SIZE >= 20 ORDER BY 1", again),
              (Rows{"102", "103"}));
    KroDbClose(again);
}

}  // namespace

namespace {

// The caller's check stops a selection where it stands: asked while the statement works,
// a nonzero answer ends the call with -953 and the reason, and no row is left. Without a
// check the same statement runs to its end.
struct stop_after {
    int asks = 0;
    int stop_at;  // the ask that answers stop; 0 never
};

int32_t stop_check(void* context) {
    auto* s = static_cast<stop_after*>(context);
    return ++s->asks == s->stop_at ? 1 : 0;
}

TEST_F(Sql, TheCallersCheckStopsASelection) {
    // Relations enough that a join of three copies works long: one that finds nothing,
    // and one that finds a row now and then.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(add(h_, ("K" + std::to_string(i)).c_str(), 100 + i), KRO_OK) << last_error();
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = open("HOUSE");
    const char* nothing = "SELECT a.OBJID FROM PLAN a, PLAN b, PLAN c WHERE a.OBJID + b.OBJID + c.OBJID < 0";
    const char* joined =
        "SELECT a.OBJID FROM PLAN a, PLAN b, PLAN c WHERE (a.OBJID * 40000 + b.OBJID * 200 + c.OBJID) % 2000 = 0";
    const char* few = "SELECT PLAN.OBJID FROM PLAN WHERE PLAN.OBJID < 14 ORDER BY 1";

    stop_after first{0, 1};
    PellorSqlStopCheck(stop_check, &first);
    EXPECT_EQ(select(nothing), (Rows{"-953"}));
    EXPECT_EQ(last_error(), "the selection was stopped");
    EXPECT_EQ(first.asks, 1);

    // Stopped between rows: those given stand, and the call that was stopped ends them.
    stop_after later{0, 50};
    PellorSqlStopCheck(stop_check, &later);
    ASSERT_EQ(KroDbSqlMakeRequest(h_, joined), KRO_OK) << last_error();
    char text[41];
    int16_t more = 1;
    int rows = 0;
    while (more != 0 && KroDbSqlGetResults(h_, text, &more) == KRO_OK) ++rows;
    EXPECT_GT(rows, 0);
    EXPECT_EQ(more, 0);
    EXPECT_EQ(last_error(), "the selection was stopped");
    EXPECT_EQ(KroDbSqlGetResults(h_, text, &more), PELLOR_SQL_FAILED);
    KroDbSqlCancel(h_);

    // A check that never stops, and none at all, let a selection end by itself.
    stop_after never{0, 0};
    PellorSqlStopCheck(stop_check, &never);
    EXPECT_EQ(select(few), (Rows{"11", "12", "13"}));
    PellorSqlStopCheck(nullptr, nullptr);
    EXPECT_EQ(select(few), (Rows{"11", "12", "13"}));
}

}  // namespace
