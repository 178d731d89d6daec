// The attribute list of a symbol library file: reading it into the drawing's cache and
// writing the file anew with another list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "symbol_fixture.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_attr_list.h"

namespace {

class AttrList : public SymbolTest {
protected:
    // DOOR.SYM of two lines, loaded as a master.
    object_id make_door() {
        const object_id a = add_line(1, 0, 0, 10, 0), b = add_line(1, 0, 0, 0, 10);
        if (sym_make_file({a, b}, 0, 0, dir_.c_str(), "DOOR.SYM") != 0) return 0;
        return sym_load_master(0, dir_.c_str(), "DOOR.SYM", 0, 1);
    }
    static attr_def_cache list_of(std::initializer_list<std::pair<const char*, const char*>> entries) {
        attr_def_cache c{};
        int i = 0;
        for (const auto& e : entries) {
            std::snprintf(c.names[i], sizeof c.names[i], "%s", e.first);
            std::snprintf(c.values[i], sizeof c.values[i], "%s", e.second);
            ++i;
        }
        return c;
    }
    static int16_t master_flag(object_id master) {
        object_header* m = nullptr;
        master_view v;
        return obj_get(master, &m) == 0 && master_of(m, &v) ? v.attr_flag : -1;
    }
};

TEST_F(AttrList, BlocksSplitIntoSixteenSlots) {
    std::string block;
    for (int i = 1; i <= 17; ++i) block += "N" + std::to_string(i) + "|v" + std::to_string(i) + "\r\n";
    block += '\x1a';
    attr_def_cache c{};
    symattr_parse_block(block.data(), block.size(), &c);
    EXPECT_EQ(c.count, 16);
    EXPECT_STREQ(c.names[15], "N16");
    EXPECT_STREQ(c.values[15], "v16");
    // Names and values longer than their slots are cut, never written past them.
    const std::string long_one = std::string(30, 'A') + "|" + std::string(60, 'b') + "\r\nB|\r\n\x1a";
    symattr_parse_block(long_one.data(), long_one.size(), &c);
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(std::string(c.names[0]), std::string(10, 'A'));
    EXPECT_EQ(std::string(c.values[0]), std::string(40, 'b'));
    EXPECT_STREQ(c.names[1], "B");
    EXPECT_STREQ(c.values[1], "");
    EXPECT_STREQ(c.names[2], "");

    struct row {
        const char *name, *value, *clean_name, *clean_value;
    };
    for (const row& r : {row{" attribdb ", " plan db ", "ATTRIBDB", "plan db"}, row{"a b", "x", "A", "x"},
                         row{"key|more", "  ", "KEY", ""}}) {
        char n[16], v[48];
        std::snprintf(n, sizeof n, "%s", r.name);
        std::snprintf(v, sizeof v, "%s", r.value);
        symattr_clean_entry(n, v);
        EXPECT_STREQ(n, r.clean_name) << r.name;
        EXPECT_STREQ(v, r.clean_value) << r.value;
    }
}

// A list written into the file is read back into the cache; its master is marked as
// carrying one; clearing the list gives the plain 32-byte header back and the file its
// old bytes.
TEST_F(AttrList, RewriteAndReadBack) {
    const object_id door = make_door();
    ASSERT_GT(door, 0);
    const std::vector<uint8_t> plain = file_bytes("DOOR.SYM");
    ASSERT_EQ(symattr_defs_rewrite(dir_.c_str(), "DOOR.SYM", list_of({{"ATTRIBDB", "ROOMS"}, {"MAKER", "Acme"}})), 0);
    const std::vector<uint8_t> with = file_bytes("DOOR.SYM");
    const std::string block = "ATTRIBDB|ROOMS\r\nMAKER|Acme\r\n\x1a";
    ASSERT_EQ(with.size(), plain.size() + block.size());
    EXPECT_EQ(std::string(with.begin() + 32, with.begin() + 32 + static_cast<long>(block.size())), block);
    EXPECT_EQ(with[31], '\n');
    EXPECT_EQ(master_flag(door), 1);

    cur_krd->attr_defs = attr_def_cache{};
    ASSERT_EQ(sym_read_attr_defs((dir_ + "/DOOR.SYM").c_str(), 0), 0);
    const attr_def_cache& c = cur_krd->attr_defs;
    EXPECT_EQ(c.state, 2);
    EXPECT_EQ(c.count, 2);
    EXPECT_STREQ(c.database, "ROOMS");
    EXPECT_STREQ(c.symbol, "DOOR.SYM");
    EXPECT_STREQ(c.values[1], "Acme");

    // The same file again keeps the cache; the file still loads as a symbol.
    cur_krd->attr_defs.count = 7;
    ASSERT_EQ(sym_read_attr_defs((dir_ + "/DOOR.SYM").c_str(), 0), 0);
    EXPECT_EQ(cur_krd->attr_defs.count, 7);
    reopen();
    const object_id again = sym_load_master(0, dir_.c_str(), "DOOR.SYM", 0, 1);
    ASSERT_GT(again, 0);
    EXPECT_EQ(master_flag(again), 1);
    ASSERT_EQ(symattr_defs_rewrite(dir_.c_str(), "DOOR.SYM", attr_def_cache{}), 0);
    EXPECT_EQ(file_bytes("DOOR.SYM"), plain);
    EXPECT_EQ(master_flag(again), 0);
}

// A rewrite that cannot be made leaves the old file whole; a file that is not there is
// refused with its message.
TEST_F(AttrList, AFailedRewriteKeepsTheOldFile) {
    ASSERT_GT(make_door(), 0);
    const std::vector<uint8_t> before = file_bytes("DOOR.SYM");
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    const int got = symattr_defs_rewrite(dir_.c_str(), "DOOR.SYM", list_of({{"A", "1"}}));
    chmod(dir_.c_str(), 0700);
    if (geteuid() != 0) {
        EXPECT_EQ(got, -99);
    }
    if (got != 0) {
        EXPECT_EQ(file_bytes("DOOR.SYM"), before);
    }
    EXPECT_EQ(symattr_defs_rewrite(dir_.c_str(), "NONE.SYM", list_of({{"A", "1"}})), -99);
    EXPECT_EQ(sym_read_attr_defs((dir_ + "/NONE.SYM").c_str(), 0), -99);
    EXPECT_FALSE(shown_boxes().empty());
}

}  // namespace
