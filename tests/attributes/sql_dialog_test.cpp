// The SQL selection dialog: the SELECT check, the default statement, ".sql" files, and
// the library refusing what the check lets through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../store/drawing_fixture.h"
#include "attributes/attrdb.h"
#include "attributes/sql_dialog.h"
#include "core/app_record.h"
#include "kro_constants.h"
#include "pellor/pellor.h"

namespace {

TEST(SqlDialog, OnlyStatementsBeginningWithSelectPass) {
    const struct {
        const char* text;
        bool pass;
    } cases[] = {
        {"SELECT PLAN.OBJID FROM PLAN", true}, {"select x", true}, {"SeLeCt", true},
        {" SELECT x", false}, {"\r\nSELECT x", false}, {"SELEC", false}, {"DELETE FROM PLAN", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(sql_is_select(c.text), c.pass) << c.text;
    EXPECT_EQ(sql_quoted("O'HARA'S"), "O''HARA''S");
}

class SqlFiles : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        std::string pattern = ::testing::TempDir() + "sql-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    void TearDown() override {
        DrawingTest::TearDown();
        EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream out(dir_ + name, std::ios::binary);
        out << bytes;
    }
    std::string dir_;
};

TEST_F(SqlFiles, SavingAndLoadingGiveBackTheSameText) {
    const std::string text = "SELECT PLAN.OBJID\r\nFROM PLAN\r\nWHERE PLAN.DWGNAME = 'X' ";
    ASSERT_EQ(sql_file_write(dir_ + "a.sql", text), 0);
    struct stat st{};
    ASSERT_EQ(stat((dir_ + "a.sql").c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), text.size()) << "the text alone, no zero byte after it";
    std::string back;
    ASSERT_EQ(sql_file_read(dir_ + "a.sql", &back), 0);
    EXPECT_EQ(back, text);
}

TEST_F(SqlFiles, LoadingReadsOnlyAndRefusesWhatIsNotText) {
    std::string back = "kept";
    EXPECT_EQ(sql_file_read(dir_ + "missing.sql", &back), -99);
    EXPECT_NE(access((dir_ + "missing.sql").c_str(), F_OK), 0) << "loading a new name makes no file";
    put("binary.sql", std::string("SEL\x01\x02\xff", 6));
    EXPECT_EQ(sql_file_read(dir_ + "binary.sql", &back), -98);
    EXPECT_EQ(back, "kept");
    // A read-only file loads.
    put("ro.sql", std::string("SELECT 1\0junk", 13));
    ASSERT_EQ(chmod((dir_ + "ro.sql").c_str(), 0444), 0);
    ASSERT_EQ(sql_file_read(dir_ + "ro.sql", &back), 0);
    EXPECT_EQ(back, "SELECT 1");
    // A statement of 1023 characters loads whole (what follows its zero byte is not
    // read as text); one character more is refused, never cut to another statement.
    const std::string full = "SELECT " + std::string(1016, 'x');
    put("full.sql", full + std::string(1, '\0') + std::string(40, 'y'));
    ASSERT_EQ(sql_file_read(dir_ + "full.sql", &back), 0);
    EXPECT_EQ(back, full);
    back = "kept";
    put("long.sql", full + "x");
    EXPECT_EQ(sql_file_read(dir_ + "long.sql", &back), -97);
    put("longer.sql", "SELECT " + std::string(2000, 'x'));
    EXPECT_EQ(sql_file_read(dir_ + "longer.sql", &back), -97);
    EXPECT_EQ(back, "kept");
}

// The default statement: five lines with both placeholders, three in single-database
// mode; the drawing's name is quoted with its apostrophe doubled.
TEST_F(SqlFiles, TheDefaultStatement) {
    std::snprintf(app->database_folder, sizeof app->database_folder, "%s", dir_.c_str());
    std::snprintf(cur_settings->db_name, sizeof cur_settings->db_name, "PLAN");
    std::snprintf(cur_settings->pp_file_name, sizeof cur_settings->pp_file_name, "O'HARA");
    std::snprintf(cur_settings->db_extension, sizeof cur_settings->db_extension, ".DBF");
    cur_settings->single_db = KRO_FALSE;
    const std::string f = attrdb_folder();
    EXPECT_EQ(sql_default_text(), "SELECT PLAN.OBJID\r\nFROM " + f + "PLAN\r\n, " + f +
                                      "Your Object database here\r\nWHERE PLAN.DWGNAME = 'O''HARA' \r\n"
                                      "AND PLAN.DBKEY = Your Object database here.DBKEY");
    cur_settings->single_db = KRO_TRUE;
    EXPECT_EQ(sql_default_text(), "SELECT PLAN.OBJID\r\nFROM " + f + "PLAN\r\nWHERE PLAN.DWGNAME = 'O''HARA' ");
}

// What passes the SELECT check still cannot write, and a path in FROM never reaches a
// file outside the database folder.
TEST_F(SqlFiles, TheLibraryRefusesWritesAndOutsideFiles) {
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "PLAN", 20, nullptr, 0), KRO_OK);
    int16_t key_length = 0;
    const int32_t h = KroDbOpen("PLAN", dir_.c_str(), "", &key_length, nullptr);
    ASSERT_NE(h, 0);
    for (const char* statement : {"SELECT 1; DELETE FROM PLAN", "SELECT * FROM /etc/passwd",
                                  "SELECT * FROM '/etc/passwd'.x", "SELECT 1; ATTACH '/tmp/x.db' AS x"})
        EXPECT_NE(KroDbSqlMakeRequest(h, statement), KRO_OK) << statement;
    EXPECT_EQ(KroDbSqlMakeRequest(h, "SELECT PLAN.OBJID FROM PLAN"), KRO_OK);
    KroDbClose(h);
}

}  // namespace
