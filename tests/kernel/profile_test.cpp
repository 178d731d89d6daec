// Profile files: lookups without regard to case, writes that keep everything else, the
// cache, batches, and the answers' buffer forms.
#include <sys/stat.h>

#include "kr/files.h"
#include "kr/ini.h"
#include "scratch.h"

using Profile = Scratch;

namespace {

const char kIni[] =
    "; Korvelin settings\r\n"
    "[System]\r\n"
    "UnitType = 1\r\n"
    "  ; spacing and comments are kept\r\n"
    "ServerName=\"SVRNAME\"\r\n"
    "\r\n"
    "[ACTGRID]\r\n"
    "Color=4\r\n"
    "\r\n"
    "[Printer Defaults]\r\n"
    "Device = PDF   \r\n";

std::string value(const char* section, const char* key, const char* file, const char* def = "?") {
    char buf[256];
    DWORD n = GetPrivateProfileString(section, key, def, buf, sizeof buf, file);
    return std::string(buf, n);
}

// A NUL-separated list as "a|b|".
std::string list(const char* buf, DWORD n) {
    std::string out;
    for (DWORD i = 0; i < n; ++i) out += buf[i] ? buf[i] : '|';
    return out;
}

}  // namespace

TEST_F(Profile, ReadsWithoutRegardToCase) {
    put(at("k.ini"), kIni);
    EXPECT_EQ(value("system", "UNITTYPE", ".\\k.ini"), "1");
    EXPECT_EQ(value("SYSTEM", "servername", ".\\K.INI"), "SVRNAME");  // quotes taken off
    EXPECT_EQ(value("printer defaults", "device", ".\\k.ini"), "PDF");
    EXPECT_EQ(value("System", "Missing", ".\\k.ini", "dflt  "), "dflt");  // the default's blanks go
    EXPECT_EQ(value("Nowhere", "x", ".\\nofile.ini", nullptr), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    char buf[8];
    EXPECT_EQ(GetPrivateProfileString("System", "ServerName", "", buf, sizeof buf, ".\\k.ini"), 7u);
    EXPECT_EQ(GetPrivateProfileString("System", "ServerName", "", buf, 4, ".\\k.ini"), 3u);  // cut
    EXPECT_STREQ(buf, "SVR");

    struct IntCase {
        const char* text;
        INT def;
        int expect;
    } ints[] = {{"42", 0, 42}, {" -7", 0, -7}, {"12abc", 0, 12}, {"abc", 5, 0}, {"", 5, 5}, {nullptr, 9, 9}};
    for (const IntCase& c : ints) {
        WritePrivateProfileString("Ints", "v", c.text, ".\\k.ini");
        EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("ints", "V", c.def, ".\\k.ini")), c.expect)
            << (c.text ? c.text : "(none)");
    }
}

TEST_F(Profile, ListsOfSectionsKeysAndLines) {
    put(at("k.ini"), kIni);
    char buf[256];
    DWORD n = GetPrivateProfileSectionNames(buf, sizeof buf, ".\\k.ini");
    EXPECT_EQ(list(buf, n + 1), "System|ACTGRID|Printer Defaults||");
    n = GetPrivateProfileString("System", nullptr, "", buf, sizeof buf, ".\\k.ini");
    EXPECT_EQ(list(buf, n + 1), "UnitType|ServerName||");
    n = GetPrivateProfileSection("system", buf, sizeof buf, ".\\k.ini");
    EXPECT_EQ(list(buf, n + 1), "UnitType=1|ServerName=SVRNAME||");
    // Too small: cut, ended by two zeros, and the answer is the size less two.
    n = GetPrivateProfileSectionNames(buf, 10, ".\\k.ini");
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(list(buf, 10), "System|A||");
    n = GetPrivateProfileSection("Empty", buf, sizeof buf, ".\\k.ini");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 0);
}

TEST_F(Profile, WritesKeepTheFirstSpellingAndEverythingElse) {
    put(at("k.ini"), kIni);
    // Read as ACTGRID, written as ActGrid: one section, spelled as it first was.
    EXPECT_TRUE(WritePrivateProfileString("ActGrid", "Display", "1", ".\\k.ini"));
    EXPECT_TRUE(WritePrivateProfileString("actgrid", "COLOR", "5", ".\\k.ini"));
    EXPECT_TRUE(WritePrivateProfileString("System", "UnitType", "6", ".\\k.ini"));
    EXPECT_TRUE(WritePrivateProfileString("New Section", "Key", "v", ".\\k.ini"));
    EXPECT_EQ(get(at("k.ini")),
              "; Korvelin settings\r\n"
              "[System]\r\n"
              "UnitType=6\r\n"
              "  ; spacing and comments are kept\r\n"
              "ServerName=\"SVRNAME\"\r\n"
              "\r\n"
              "[ACTGRID]\r\n"
              "Color=5\r\n"
              "Display=1\r\n"
              "\r\n"
              "[Printer Defaults]\r\n"
              "Device = PDF   \r\n"
              "\r\n"
              "[New Section]\r\n"
              "Key=v\r\n");
    // A null value deletes a key, a null key the section.
    EXPECT_TRUE(WritePrivateProfileString("ACTGRID", "display", nullptr, ".\\k.ini"));
    EXPECT_TRUE(WritePrivateProfileString("printer defaults", nullptr, nullptr, ".\\k.ini"));
    EXPECT_EQ(value("ActGrid", "Display", ".\\k.ini"), "?");
    EXPECT_EQ(value("Printer Defaults", "Device", ".\\k.ini"), "?");
    EXPECT_EQ(get(at("k.ini")).find("Printer"), std::string::npos);
    // A whole section at once.
    EXPECT_TRUE(WritePrivateProfileSection("system", "A=1\0B=two\0", ".\\k.ini"));
    char buf[64];
    DWORD n = GetPrivateProfileSection("System", buf, sizeof buf, ".\\k.ini");
    EXPECT_EQ(list(buf, n + 1), "A=1|B=two||");
    EXPECT_NE(get(at("k.ini")).find("  ; spacing and comments are kept"), std::string::npos);
}

TEST_F(Profile, RefusesWhatTheFileCannotCarry) {
    put(at("k.ini"), kIni);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"System", "a=b", "x"}, {"System", "k", "two\nlines"}, {"Sys]tem", "k", "x"},
        {"System", "[k", "x"},  {"System", " ", "x"},          {"", "k", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, ".\\k.ini")) << c.key;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "nofolder\\k.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(get(at("k.ini")), kIni);
}

TEST_F(Profile, ChangesOnDiskAreSeenAndFailedSavesChangeNothing) {
    put(at("k.ini"), "[S]\nv=1\n");
    EXPECT_EQ(value("S", "v", ".\\k.ini"), "1");
    put(at("k.ini"), "[S]\nv=2\n");  // same size, at once, behind the engine's back
    EXPECT_EQ(value("S", "v", ".\\k.ini"), "2");
    unlink(at("k.ini").c_str());
    EXPECT_EQ(value("S", "v", ".\\k.ini"), "?");

    put(at("k.ini"), "[S]\nv=1\n");
    kr::rewrite_fail_next(kr::RewriteStep::Rename);
    EXPECT_FALSE(WritePrivateProfileString("S", "v", "3", ".\\k.ini"));
    EXPECT_EQ(value("S", "v", ".\\k.ini"), "1");
    EXPECT_EQ(get(at("k.ini")), "[S]\nv=1\n");
}

TEST_F(Profile, ALookTakesEachFileFromOneStateAndWritesOverNothing) {
    put(at("l.ini"), "[S]\nv=1\nw=1\n");
    const std::string absolute = at("l.ini");  // its resolution is kept in the look too
    for (const char* name : {absolute.c_str(), ".\\l.ini"}) {
        SCOPED_TRACE(name);
        put(at("l.ini"), "[S]\nv=1\nw=1\n");
        kr::profile_look_begin();
        kr::profile_look_begin();  // looks nest: the outermost one counts
        EXPECT_EQ(value("S", "v", name), "1");
        put(at("l.ini"), "[S]\nv=2\nw=2\n");  // behind the engine's back, within the look
        EXPECT_EQ(value("S", "w", name), "1");
        kr::profile_look_end();
        EXPECT_EQ(value("S", "w", name), "1");
        // A write takes the file as it is now: the change made meanwhile is kept, and
        // the look's later reads see both.
        EXPECT_TRUE(WritePrivateProfileString("S", "x", "3", name));
        EXPECT_EQ(get(at("l.ini")), "[S]\nv=2\nw=2\nx=3\n");
        EXPECT_EQ(value("S", "v", name), "2");
        kr::profile_look_end();
        put(at("l.ini"), "[S]\nv=4\n");
        EXPECT_EQ(value("S", "v", name), "4");  // outside a look every read asks the disk
        // The next look asks again, once.
        kr::profile_look_begin();
        EXPECT_EQ(value("S", "v", name), "4");
        unlink(at("l.ini").c_str());
        EXPECT_EQ(value("S", "v", name), "4");
        kr::profile_look_end();
        EXPECT_EQ(value("S", "v", name), "?");
    }
    kr::profile_look_end();  // one end too many changes nothing
    put(at("l.ini"), "[S]\nv=5\n");
    EXPECT_EQ(value("S", "v", absolute.c_str()), "5");
}

TEST_F(Profile, ABatchOfWritesIsOneRewritePerFile) {
    put(at("a.ini"), "[S]\nx=0\n");
    uint64_t before = kr::rewrite_count();
    kr::profile_batch_begin();
    kr::profile_batch_begin();  // batches nest
    for (int i = 1; i <= 5; ++i) {
        std::string v = std::to_string(i);
        EXPECT_TRUE(WritePrivateProfileString("S", ("k" + v).c_str(), v.c_str(), ".\\a.ini"));
        EXPECT_TRUE(WritePrivateProfileString("T", "n", v.c_str(), ".\\b.ini"));
    }
    EXPECT_TRUE(kr::profile_batch_end());
    EXPECT_EQ(value("S", "k5", ".\\a.ini"), "5");  // seen by reads at once...
    EXPECT_EQ(get(at("a.ini")), "[S]\nx=0\n");   // ...but not saved yet
    EXPECT_FALSE(exists(at("b.ini")));
    EXPECT_TRUE(kr::profile_batch_end());
    EXPECT_EQ(kr::rewrite_count(), before + 2);
    EXPECT_EQ(get(at("a.ini")), "[S]\nx=0\nk1=1\nk2=2\nk3=3\nk4=4\nk5=5\n");
    EXPECT_EQ(get(at("b.ini")), "[T]\nn=5\n");
    // Outside a batch each write is saved at once; a write that changes nothing is not.
    EXPECT_TRUE(WritePrivateProfileString("S", "x", "9", ".\\a.ini"));
    EXPECT_TRUE(WritePrivateProfileString("s", "X", "9", ".\\a.ini"));
    EXPECT_EQ(kr::rewrite_count(), before + 3);
}

TEST_F(Profile, ABatchThatWritesBackWhatWasThereLeavesTheFile) {
    // The recent drawings are removed and listed again at every exit.
    put(at("r.ini"), "[Def Dwg]\ndefdwg1=a.zrd\ndefdwg2=b.zrd\n");
    struct stat was;
    ASSERT_EQ(stat(at("r.ini").c_str(), &was), 0);
    const uint64_t before = kr::rewrite_count();
    auto relist = [](const char* first) {
        kr::profile_batch_begin();
        EXPECT_TRUE(WritePrivateProfileString("Def Dwg", "defdwg1", nullptr, ".\\r.ini"));
        EXPECT_TRUE(WritePrivateProfileString("Def Dwg", "defdwg2", nullptr, ".\\r.ini"));
        EXPECT_TRUE(WritePrivateProfileString("Def Dwg", "defdwg1", first, ".\\r.ini"));
        EXPECT_TRUE(WritePrivateProfileString("Def Dwg", "defdwg2", "b.zrd", ".\\r.ini"));
        return kr::profile_batch_end();
    };
    EXPECT_TRUE(relist("a.zrd"));
    EXPECT_EQ(kr::rewrite_count(), before);
    struct stat now;
    ASSERT_EQ(stat(at("r.ini").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    // A real change is saved, and the file is watched again after the skip.
    EXPECT_TRUE(relist("c.zrd"));
    EXPECT_EQ(kr::rewrite_count(), before + 1);
    EXPECT_EQ(get(at("r.ini")), "[Def Dwg]\ndefdwg1=c.zrd\ndefdwg2=b.zrd\n");
    put(at("r.ini"), "[Def Dwg]\ndefdwg1=d.zrd\n");
    EXPECT_EQ(value("Def Dwg", "defdwg1", ".\\r.ini"), "d.zrd");
}

TEST_F(Profile, ABareFileNameLivesInThePerUserFolder) {
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "korvelin.ini"));
    EXPECT_EQ(get(home_ + "/korvelin.ini"), "[S]\nk=v\n");
    EXPECT_EQ(value("s", "K", "KORVELIN.INI"), "v");
}
