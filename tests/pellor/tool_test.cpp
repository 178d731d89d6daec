// The pellor tool as a user runs it, and the library's table of exports as its callers
// and the macro language bind it.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "kr/modules.h"
#include "lumerk.h"
#include "pellor_fixture.h"

// Runs the built pellor program through the shell and checks its exit status and printed text,
// then checks the library's export table and messages in process. The Tool tests work on the
// fixture's folder: they add records through the library and close the handle before the program
// opens the same files. The PellorExports tests need no folder; they compare the table with the
// macro prototypes file and look up a message for failure codes.
KR_ORDINAL_EXPORTS(pellor);

namespace {

struct Output {
    int status;
    std::string text;  // standard output and error
};

// The argument string goes to the shell as it is, so callers must quote folders and SQL
// themselves. The status is -1 when the pipe cannot be opened or the process did not exit
// normally, which keeps such a run apart from the 0, 1 and 2 the tests expect.
Output tool(const std::string& args) {
    const std::string command = std::string(KR_PROGRAM_DIR) + "/pellor " + args + " 2>&1";
    Output out{-1, ""};
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.text.append(buffer, n);
    const int status = pclose(p);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

class Tool : public PellorFolder {};

TEST_F(Tool, MakesListsAndQueries) {
    // A field is name:type:size with an optional word after the name, so DOOR:key:C:8 is a key
    // field and WIDTH:N:6.1 a plain one. The listing below shows that word in a column of its own,
    // blank for WIDTH.
    Output o = tool("create '" + dir_ + "' DOORS DOOR:key:C:8 WIDTH:N:6.1 MAKER:C:20 POSX:x:N:11 --key-length 8");
    ASSERT_EQ(o.status, 0) << o.text;
    EXPECT_NE(o.text.find("DOORS.dbf: made, key length 8, 4 fields"), std::string::npos) << o.text;
    o = tool("list '" + dir_ + "' DOORS");
    ASSERT_EQ(o.status, 0) << o.text;
    EXPECT_NE(o.text.find("key length 8"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("1 DOOR                 key   C 8"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("2 WIDTH                      N 6.1"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("4 POSX                 x     N 11"), std::string::npos) << o.text;

    h_ = open();
    ASSERT_EQ(add(h_, "R1", 41, "9", "Ann"), KRO_OK);
    ASSERT_EQ(add(h_, "R2", 42, "99", "Bob"), KRO_OK);
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    o = tool("list '" + dir_ + "'");
    ASSERT_EQ(o.status, 0) << o.text;
    EXPECT_NE(o.text.find("PLAN: key length 10, 0 fields, 2 relations, 0 records"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("ROOMS: key length 10, 4 fields, 0 relations, 2 records"), std::string::npos) << o.text;
    o = tool("list '" + dir_ + "' PLAN");
    EXPECT_NE(o.text.find("R2 | ROOMS | 42 | HOUSE"), std::string::npos) << o.text;
    o = tool("list '" + dir_ + "' ROOMS");
    EXPECT_NE(o.text.find("R1 | R1 | 9 | Ann | "), std::string::npos) << o.text;

    // R1 has area 9 and R2 has area 99, so only R2 passes the AREA > 10 test and the output is its
    // object id, 42, alone on a line.
    o = tool("query '" + dir_ + "' PLAN \"SELECT PLAN.OBJID FROM PLAN, ROOMS WHERE PLAN.DBKEY = ROOMS.DBKEY "
             "AND ROOMS.AREA > 10\"");
    EXPECT_EQ(o.status, 0) << o.text;
    EXPECT_EQ(o.text, "42\n");
    o = tool("query '" + dir_ + "' PLAN \"DELETE FROM PLAN\"");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.text.find("the statement was refused"), std::string::npos) << o.text;
}

TEST_F(Tool, RefusesWhatItCannotDo) {
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    // Status 2 marks a command line that cannot be understood, such as a bad field or key length;
    // status 1 marks a well-formed request that then fails, such as a missing database or an
    // unknown type.
    const Case cases[] = {
        {"", 2, "usage"},
        {"frobnicate", 2, "usage"},
        {"create '" + dir_ + "' X A:C", 2, "is not a field"},
        {"create '" + dir_ + "' X A:odd:C:5", 2, "is not a field"},
        {"create '" + dir_ + "' X A:C:5.x", 2, "is not a field"},
        {"create '" + dir_ + "' X A:C:5 --key-length 99", 2, "key length"},
        {"create '" + dir_ + "' X A:Q:5", 1, "the type is one of"},
        {"create '" + dir_ + "' ROOMS A:C:5", 1, "exists already"},
        {"create '" + dir_ + "' ../X A:C:5", 1, "not a plain name"},
        {"list '" + dir_ + "' NOSUCH", 1, "cannot find"},
        {"query '" + dir_ + "' PLAN \"SELECT nosuch FROM PLAN\"", 1, "no such column"},
    };
    for (const Case& c : cases) {
        const Output o = tool(c.args);
        EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.text;
        EXPECT_NE(o.text.find(c.says), std::string::npos) << c.args << "\n" << o.text;
    }
}

TEST_F(Tool, ListsADamagedFileWithItsReason) {
    write("BROKEN.dbf", std::string(5000, 'x'));
    const Output o = tool("list '" + dir_ + "'");
    // One unreadable file must not fail the whole listing: the status stays 0 and the reason is
    // printed beside the file's name.
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.text.find("BROKEN.dbf: "), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("not an attribute database"), std::string::npos) << o.text;
}

// Every function the macro language binds to "pellor.dll" is in the table under its
// ordinal and name.
TEST(PellorExports, TheTableServesTheMacroPrototypes) {
    std::map<int, std::string> table;
    // An entry with ordinal 0 ends the table. emplace reports false for an ordinal already seen,
    // which catches duplicates that a plain assignment would overwrite.
    for (const KrOrdinalExport* e = pellor_ordinal_exports; e->ordinal != 0; ++e) {
        EXPECT_TRUE(table.emplace(e->ordinal, e->name).second) << "ordinal " << e->ordinal << " twice";
        EXPECT_NE(e->proc, nullptr);
    }
    std::ifstream in(std::string(KR_SOURCE_DIR) + "/strings/data/prototypes.tbl");
    std::string line;
    int bound = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, library;
        int ordinal = 0;
        // Lines that do not start with two words and a number are skipped, as are those of other
        // libraries.
        if (!(words >> name >> library >> ordinal) || library != "pellor.dll") continue;
        ++bound;
        // This must stop the test before the lookup below, since operator[] would insert an empty
        // name for a missing ordinal.
        ASSERT_TRUE(table.count(ordinal)) << name;
        EXPECT_EQ(table[ordinal], name);
    }
    // The exact count keeps the loop from passing without checking anything: if the prototypes
    // file could not be opened, bound would be 0.
    EXPECT_EQ(bound, 24);
    for (int ordinal : {27, 28, 29, 30, 40, 41, 42, 43, 44}) EXPECT_TRUE(table.count(ordinal)) << ordinal;
}

// A failing result of the library is shown as a message of that number.
TEST(PellorExports, EveryFailureHasAMessage) {
    for (int32_t code : {KRO_DB_BADFIELD, KRO_DB_BADDATA, KRO_DB_NOREC, KRO_DB_NOKEY, KRO_DB_NOADD, KRO_DB_ENDKEY,
                         KRO_DB_NODBF, KRO_DB_BADREC, KRO_DB_NODBPATH, KRO_KEY_LENGTH_MISSMATCH,
                         static_cast<int32_t>(PELLOR_SQL_FAILED)}) {
        EXPECT_EQ(std::string(get_string(code)).find("NO MSG"), std::string::npos) << code;
    }
    EXPECT_STREQ(get_string(KRO_DB_NOADD), "Key already exists in database");
}

}  // namespace

namespace {

// A query works 60 seconds at most, or as long as --seconds says: a join of large tables
// with themselves is stopped there and fails, saying why.
TEST_F(Tool, AQueryIsBoundInTime) {
    h_ = open();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(add(h_, ("K" + std::to_string(i)).c_str(), i + 1), KRO_OK) << last_error();
    ASSERT_EQ(KroDbClose(h_), KRO_OK);
    h_ = 0;
    // With 1000 relations the four-way join has 1000^4, or 10^12, combinations. The object ids
    // start at 1, so each sum is at least 4 and no row matches; the query prints nothing and
    // cannot finish within the second it is given.
    const std::string joined = " '" + dir_ + "' PLAN \"SELECT a.OBJID FROM PLAN a, PLAN b, PLAN c, PLAN d "
                               "WHERE a.OBJID + b.OBJID + c.OBJID + d.OBJID < 0\"";
    Output o = tool("query --seconds 1" + joined);
    EXPECT_EQ(o.status, 1) << o.text;
    EXPECT_NE(o.text.find("the query took more than 1 s: the selection was stopped"), std::string::npos) << o.text;
    // The same option must not disturb a quick query: of the ids 1 to 1000, only 1 and 2 are below
    // 3.
    o = tool("query --seconds 5 '" + dir_ + "' PLAN \"SELECT PLAN.OBJID FROM PLAN WHERE PLAN.OBJID < 3 ORDER BY 1\"");
    EXPECT_EQ(o.status, 0) << o.text;
    EXPECT_EQ(o.text, "1\n2\n");
    // 86401 is one second more than a day. Each bad value comes with the endless join, so it has
    // to be refused before the query starts.
    for (const char* bad : {"0", "-1", "x", "86401", ""}) {
        o = tool(std::string("query --seconds '") + bad + "'" + joined);
        EXPECT_EQ(o.status, 2) << bad << "\n" << o.text;
        EXPECT_NE(o.text.find("--seconds takes a whole number"), std::string::npos) << o.text;
    }
}

}  // namespace
