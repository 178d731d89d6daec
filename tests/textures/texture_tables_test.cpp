// The texture tables: record layout, search, the compaction threshold, selection,
// appending and the list rewrites.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "textures/texture_tables.h"

namespace {

// Fixture that gives each test an empty temporary directory, used both as the program folder and
// as the user's folder. Tests build records with line() and area(), put them on disk through the
// encoders, call the table functions, and then check the raw bytes.
class TextureTables : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // mkdtemp replaces the X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/kr-tex-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::strcpy(saved_, app->program_folder);
        std::strcpy(app->program_folder, dir_.c_str());
        // The user id is the extension of the work files that the rewrite tests look for, such as
        // ^TXTR^.U1.
        std::strcpy(app->user_id, "U1");
        // The user's folder is the program's here, so each table has one place; the
        // case of two places has its own test.
        const char* home = std::getenv("KORVELIN_HOME");
        // Whether the variable existed is kept apart from its value, so that TearDown can tell an
        // unset variable from an empty one. The value is copied because setenv may invalidate the
        // pointer getenv returned.
        had_home_ = home != nullptr;
        if (had_home_) saved_home_ = home;
        setenv("KORVELIN_HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (had_home_) setenv("KORVELIN_HOME", saved_home_.c_str(), 1);
        else unsetenv("KORVELIN_HOME");
        std::strcpy(app->program_folder, saved_);
        DrawingTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    // Passing 0 for in_use makes a deleted record. The scale is in hundredths, so 100 means 1.00;
    // fields not set here stay zero.
    static ltx_record line(const char* name, int16_t in_use = 1) {
        ltx_record r{};
        r.in_use = in_use;
        std::strcpy(r.name, name);
        std::strcpy(r.symbol_file, "FENCE.SYM");
        r.scale = 100;
        std::strcpy(r.folder, ".\\TEX");
        return r;
    }
    // The angle is in hundredths of a degree: 4500 is 45.00.
    static atx_record area(const char* name, int16_t in_use = 1) {
        atx_record r{};
        r.in_use = in_use;
        std::strcpy(r.name, name);
        std::strcpy(r.texture, "hatch");
        r.row_spacing = 5;
        r.angle = 4500;
        return r;
    }
    // Opening the stream truncates the file, so an empty list leaves a table that exists with no
    // records, which the searches treat differently from a missing table.
    void write_lines(const std::vector<ltx_record>& records) {
        std::ofstream out(dir_ + "/CAD.LTX", std::ios::binary);
        for (const ltx_record& r : records) {
            uint8_t b[kLtxRecordSize];
            ltx_encode(r, b);
            out.write(reinterpret_cast<const char*>(b), kLtxRecordSize);
        }
    }
    void write_areas(const std::vector<atx_record>& records) {
        std::ofstream out(dir_ + "/CAD.ATX", std::ios::binary);
        for (const atx_record& r : records) {
            uint8_t b[kAtxRecordSize];
            atx_encode(r, b);
            out.write(reinterpret_cast<const char*>(b), kAtxRecordSize);
        }
    }
    // A file that cannot be opened also gives an empty vector, so an empty result alone does not
    // show that the file exists.
    std::vector<uint8_t> bytes(const char* name) const {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string dir_;
    char saved_[260]{};
    bool had_home_ = false;
    std::string saved_home_;
};

TEST_F(TextureTables, RecordsAreLaidOutFieldByField) {
    ltx_record l = line("FENCE");
    l.scale = 0x1234;
    l.spacing = 1;
    uint8_t b[kLtxRecordSize];
    ltx_encode(l, b);
    EXPECT_EQ(b[0], 1);
    EXPECT_STREQ(reinterpret_cast<char*>(b + 2), "FENCE");
    EXPECT_STREQ(reinterpret_cast<char*>(b + 15), "FENCE.SYM");
    // The scale is stored low byte first at the odd offset 29. Fields follow each other without
    // padding, so a record has to go through the encoder and cannot be written as a plain struct.
    EXPECT_EQ(b[29], 0x34);
    EXPECT_EQ(b[30], 0x12);
    EXPECT_EQ(b[31], 1);
    EXPECT_STREQ(reinterpret_cast<char*>(b + 54), ".\\TEX");
    atx_record a = area("H45");
    // Four different byte values show the order: the lowest, 4, lands at offset 30 and the
    // highest, 1, at 33.
    a.row_spacing = 0x01020304;
    uint8_t c[kAtxRecordSize];
    atx_encode(a, c);
    EXPECT_EQ(c[30], 4);
    EXPECT_EQ(c[33], 1);
    // The shift binds tighter than the or. 4500 is 0x1194, so the bytes are 0x94 and 0x11: 148 +
    // 17 * 256 = 4500.
    EXPECT_EQ(c[34] | c[35] << 8, 4500);
    const atx_record back = atx_decode(c);
    EXPECT_EQ(back.row_spacing, 0x01020304);
    EXPECT_STREQ(back.texture, "hatch");
}

// Nine deleted records passed in vain leave the table as it is; ten compact it, keeping
// the order of the records in use.
TEST_F(TextureTables, FailedSearchCompactsFromTenDeletedRecords) {
    for (int deleted : {9, 10}) {
        std::vector<ltx_record> records{line("A")};
        for (int i = 0; i < deleted; ++i) records.push_back(line("GONE", 0));
        records.push_back(line("B"));
        write_lines(records);
        // The name is a writable array because a successful search overwrites it with the table's
        // own spelling.
        char name[] = "MISSING";
        EXPECT_EQ(ltx_find(name, nullptr, nullptr, nullptr), 0);
        // With nine deleted records all 11 stay; with ten, the 12 records shrink to A and B.
        const size_t expected = deleted == 9 ? records.size() : 2;
        EXPECT_EQ(bytes("CAD.LTX").size(), expected * kLtxRecordSize) << deleted;
        std::vector<std::string> rows;
        // Deleted records give no row, so the list looks the same whether or not the table was
        // compacted.
        ASSERT_EQ(ltx_list_load(&rows), 0);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].substr(0, 2), "A\t");
        EXPECT_EQ(rows[1].substr(0, 2), "B\t");
        // The rewrite goes through a work file, which must not be left behind.
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/^TXTR^.U1"));
    }
}

TEST_F(TextureTables, SearchThatFindsNeverCompacts) {
    std::vector<ltx_record> records{line("A")};
    // Twelve is above the threshold of ten, but the match is the first record, so the table must
    // keep all 13.
    for (int i = 0; i < 12; ++i) records.push_back(line("GONE", 0));
    write_lines(records);
    char name[] = "a";
    int16_t scale = 0;
    EXPECT_EQ(ltx_find(name, nullptr, &scale, nullptr), 1);
    EXPECT_STREQ(name, "A");
    EXPECT_EQ(scale, 100);
    EXPECT_EQ(bytes("CAD.LTX").size(), records.size() * kLtxRecordSize);
}

// An in-use word of 256 (first byte 0) is in use for the search and so for compaction.
TEST_F(TextureTables, CompactionKeepsRecordsByTheWholeInUseWord) {
    std::vector<ltx_record> records{line("HIGH", 256)};
    for (int i = 0; i < 10; ++i) records.push_back(line("GONE", 0));
    write_lines(records);
    // The argument 1 picks the line table. Compacting directly needs no failed search first.
    ASSERT_EQ(texture_table_compact(1), 0);
    EXPECT_EQ(bytes("CAD.LTX").size(), size_t(kLtxRecordSize));
    char name[] = "HIGH";
    EXPECT_EQ(ltx_find(name, nullptr, nullptr, nullptr), 1);
}

TEST_F(TextureTables, MissingTableAndMissingNames) {
    char name[] = "FENCE";
    // -98 means there is no table to read, while -99 below means the table was read but holds no
    // record in use with that name. texture_select reports the same missing table as 0.
    EXPECT_EQ(ltx_find(name, nullptr, nullptr, nullptr), -98);
    EXPECT_EQ(atx_find("H45", nullptr, nullptr, nullptr, nullptr), -98);
    EXPECT_EQ(texture_select(name), 0);
    write_areas({area("H45"), area("OLD", 0)});
    char texture[13];
    int32_t spacing = 0;
    int16_t angle = 0;
    // The two searches report success differently: atx_find returns 0 when it finds the name,
    // ltx_find returns 1 and uses 0 for not found.
    EXPECT_EQ(atx_find("h45", texture, nullptr, &spacing, &angle), 0);
    EXPECT_STREQ(texture, "hatch");
    EXPECT_EQ(spacing, 5);
    EXPECT_EQ(angle, 4500);
    EXPECT_EQ(atx_find("OLD", nullptr, nullptr, nullptr, nullptr), -99);
    EXPECT_EQ(atx_find("NOPE", nullptr, nullptr, nullptr, nullptr), -99);
}

TEST_F(TextureTables, HatchIsReservedAndNeverOpensTheTable) {
    for (const char* spelling : {"hatch", "Hatch", "HATCH"}) {
        texture_current* c = texture_current_get();
        // The state is set to the opposite of what is expected on each pass, so a value left from
        // the previous spelling cannot satisfy the checks.
        c->hatch = 0;
        std::strcpy(c->symbol_file, "X.SYM");
        char name[13];
        std::strcpy(name, spelling);
        EXPECT_EQ(texture_select(name), 1) << spelling;  // no CAD.LTX exists
        EXPECT_EQ(c->hatch, 1);
        EXPECT_STREQ(c->symbol_file, "");
    }
}

TEST_F(TextureTables, SelectingMakesTheTextureCurrentWithItsFolder) {
    ltx_record l = line("FENCE");
    // These values differ from the helper's 100 and 0, so the settings checked below can only
    // match if they came from this record.
    l.scale = 250;
    l.spacing = 1;
    write_lines({l});
    char name[] = "fence";
    ASSERT_EQ(texture_select(name), 1);
    const texture_current* c = texture_current_get();
    EXPECT_STREQ(c->line_name, "FENCE");
    EXPECT_STREQ(c->line_name_copy, "FENCE");
    EXPECT_STREQ(c->symbol_file, "FENCE.SYM");
    // The stored folder .\TEX is expanded on selection: the leading dot gives way to the program
    // folder.
    EXPECT_EQ(c->symbol_folder, dir_ + "\\TEX");
    EXPECT_EQ(c->hatch, 0);
    EXPECT_EQ(cur_settings->texture_settings[3], 250);
    EXPECT_EQ(cur_settings->texture_settings[0], 1);
}

TEST_F(TextureTables, AppendStoresTheSymbolFileAndRoundsTheScale) {
    write_lines({});
    // The first case cuts a 12-character name to eight before adding .SYM, and rounds 125.6
    // hundredths up to 126. The second shows that an extension already given is not doubled.
    struct Case {
        const char* file;
        double scale;
        const char* stored;
        int16_t hundredths;
    } cases[] = {{"abcdefghijkl", 1.256, "ABCDEFGH.SYM", 126}, {"brick.sym", 1.0, "BRICK.SYM", 100}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "T" + std::to_string(n++);
        ASSERT_EQ(ltx_append(name.c_str(), c.file, c.scale, 0, "desc"), 1);
        std::vector<uint8_t> b = bytes("CAD.LTX");
        ASSERT_EQ(b.size(), size_t(n) * kLtxRecordSize);
        // n was already raised when the name was built, so it equals the record count and n - 1 is
        // the record just appended.
        const ltx_record r = ltx_decode(b.data() + (n - 1) * kLtxRecordSize);
        EXPECT_STREQ(r.symbol_file, c.stored);
        EXPECT_EQ(r.scale, c.hundredths);
        EXPECT_STREQ(texture_current_get()->symbol_file, c.stored);
    }
}

// A folder inside the program folder is kept relative to it, so that it fits the field.
TEST_F(TextureTables, FoldersInsideTheProgramFolderAreStoredRelative) {
    EXPECT_EQ(texture_folder_store((dir_ + "\\textures").c_str()), ".\\textures");
    // This path begins with the same characters as the program folder but is a sibling of it, so
    // the match must end at a separator.
    EXPECT_EQ(texture_folder_store((dir_ + "x\\textures").c_str()), dir_ + "x\\textures");
    EXPECT_EQ(texture_folder_store("/elsewhere"), "/elsewhere");
    // ltx_append has no folder argument; it stores the current texture's folder, which is
    // therefore set here.
    std::snprintf(texture_current_get()->symbol_folder, 260, "%s\\%s", dir_.c_str(), std::string(70, 'a').c_str());
    write_lines({});
    ASSERT_EQ(ltx_append("LONG", "x", 1.0, 0, ""), 1);
    const ltx_record r = ltx_decode(bytes("CAD.LTX").data());
    // The relative form is 2 + 70 = 72 characters long, of which 64 are kept: the two-character
    // prefix and 62 letters.
    EXPECT_EQ(std::string(r.folder), ".\\" + std::string(62, 'a'));  // cut, still terminated
}

// The rows keep the table's own case, so a list written back as it was loaded leaves
// the table as it was; a row written in lower case is stored so, and a search in upper
// case still finds it.
TEST_F(TextureTables, ListRowsRoundTripAndKeepSearchesCaseBlind) {
    atx_record a = area("H45");
    a.spacing = 2;
    std::strcpy(a.description, "Diagonal HATCH");
    atx_record cross = area("CROSS");
    a.row_spacing = cross.row_spacing = 2048;  // lengths the rows show exactly
    write_areas({a, cross});
    std::vector<std::string> rows;
    ASSERT_EQ(atx_list_load(&rows), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("\tsrnd\t"), std::string::npos);
    EXPECT_EQ(rows[0].substr(0, 4), "H45\t");
    const std::vector<uint8_t> areas = bytes("CAD.ATX");
    ASSERT_EQ(atx_list_write(rows), 0);
    EXPECT_EQ(bytes("CAD.ATX"), areas);
    write_lines({line("HATCH45"), line("Brick")});
    const std::vector<uint8_t> lines = bytes("CAD.LTX");
    ASSERT_EQ(ltx_list_load(&rows), 0);
    // rows held the two area rows before this load, so an identical table also shows that loading
    // replaces the old rows and does not add to them.
    ASSERT_EQ(ltx_list_write(rows), 0);
    EXPECT_EQ(bytes("CAD.LTX"), lines);

    ASSERT_EQ(atx_list_load(&rows), 0);
    // The fields are name, texture, spacing word, row spacing, angle and description, separated by
    // tabs.
    rows[0] = "h45\thatch\tsrnd\t5\t45.129\tdiagonal";
    ASSERT_EQ(atx_list_write(rows), 0);
    const std::vector<uint8_t> b = bytes("CAD.ATX");
    ASSERT_EQ(b.size(), 2u * kAtxRecordSize);
    const atx_record r = atx_decode(b.data());
    EXPECT_STREQ(r.name, "h45");
    EXPECT_EQ(r.spacing, 2);
    // The angle is cut, not rounded: 45.129 gives 4512.9 hundredths and is stored as 4512. The
    // scale in ltx_append is rounded instead.
    EXPECT_EQ(r.angle, 4512);
    EXPECT_STREQ(r.description, "diagonal");
    EXPECT_EQ(atx_find("H45", nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/^AXTR^.U1"));
}

TEST_F(TextureTables, EmptyRowLeavesTheTableAsItWas) {
    write_lines({line("A"), line("B")});
    const std::vector<uint8_t> before = bytes("CAD.LTX");
    // The first row is valid, so this also shows that no row reaches the table when a later one is
    // refused.
    EXPECT_EQ(ltx_list_write({"c\tc.sym\t1.00\teven\t\t", ""}), -99);
    EXPECT_EQ(bytes("CAD.LTX"), before);
    // Deleting every row rewrites the table empty.
    EXPECT_EQ(ltx_list_write({}), 0);
    EXPECT_TRUE(bytes("CAD.LTX").empty());
}

// The program's folder is never written: a person's changes go to their own copy, which
// is read from then on, and the shipped table stays as it was.
TEST_F(TextureTables, ChangesGoToTheUsersCopyAndTheShippedTableStays) {
    write_lines({line("A"), line("B", 0)});
    write_areas({area("H1")});
    const std::string home = dir_ + "/home";
    ASSERT_TRUE(std::filesystem::create_directory(home));
    // From here the user's folder differs from the program folder. TearDown still restores the
    // value saved in SetUp.
    setenv("KORVELIN_HOME", home.c_str(), 1);
    const std::vector<uint8_t> lines = bytes("CAD.LTX"), areas = bytes("CAD.ATX");
    char name[16] = "A";
    EXPECT_EQ(ltx_find(name, nullptr, nullptr, nullptr), 1);  // read from the shipped table
    EXPECT_FALSE(std::filesystem::exists(home + "/CAD.LTX"));

    // The first change carries the shipped records into the user's copy before adding C, so the
    // copy holds A, the deleted B and C until the compaction below.
    ASSERT_EQ(ltx_append("C", "c", 1.0, 0, "third"), 1);
    ASSERT_EQ(atx_list_write({"h2	hatch	srnd	5	0.00	second"}), 0);
    ASSERT_EQ(texture_table_compact(1), 0);
    EXPECT_EQ(bytes("CAD.LTX"), lines);
    EXPECT_EQ(bytes("CAD.ATX"), areas);
    EXPECT_EQ(bytes("home/CAD.LTX").size(), 2u * kLtxRecordSize);  // A and C; B was deleted
    std::strcpy(name, "C");
    EXPECT_EQ(ltx_find(name, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(atx_find("H2", nullptr, nullptr, nullptr, nullptr), 0);
    // H1 is still in the shipped table, but once a user's copy exists the search does not fall
    // back to it.
    EXPECT_EQ(atx_find("H1", nullptr, nullptr, nullptr, nullptr), -99);
    // The walk does not descend into home. It catches a work file left in the program folder,
    // which the byte comparisons above would miss.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_TRUE(entry.path().filename() == "CAD.LTX" || entry.path().filename() == "CAD.ATX" ||
                    entry.path().filename() == "home")
            << entry.path();
}

}  // namespace
