// Symbol library files: what the writer puts where, what the reader takes back, nested
// groups and their back-references, and files that are damaged, cut short or name paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "kr/files.h"
#include "kr/script.h"
#include "store/symbol_masters.h"
#include "win32.h"
#include "store/record_read.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"
#include "symbol_fixture.h"

namespace {

TEST_F(SymbolTest, AWrittenFileLaysOutHeaderCountsHeadAndRecords) {
    const object_id line = add_line(2, 100, 100, 300, 100);
    const object_id circle = add_circle(3, 200, 150, 40);
    cur_settings->points_per_unit = 1000;
    cur_settings->unit_type = 6;
    ASSERT_EQ(sym_make_file({line, circle}, 100, 100, dir_.c_str(), "PLAIN.SYM"), 0);
    const std::vector<uint8_t> b = file_bytes("PLAIN.SYM");
    ASSERT_GE(b.size(), 48u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 32), std::string("Vers:2D 20.0   32    1000  6 \r\n\x1a", 32));
    EXPECT_EQ(read_i16(&b[32]), 0);  // no nested masters
    EXPECT_EQ(read_i16(&b[34]), 2);  // members
    EXPECT_EQ(read_i16(&b[36]), 0);  // the head: load mark, list flag, name area, count
    EXPECT_EQ(read_i16(&b[38]), 0);
    EXPECT_EQ(read_i16(&b[40]), 0);
    EXPECT_EQ(read_i16(&b[42]), 2);
    // Each record whole, moved by minus the base point.
    size_t at = 44;
    for (object_id id : {line, circle}) {
        const object_header* r = record_of(id);
        std::vector<uint8_t> want(reinterpret_cast<const uint8_t*>(r), reinterpret_cast<const uint8_t*>(r) + r->bytecn);
        auto* w = reinterpret_cast<object_header*>(want.data());
        w->pos_x -= 100, w->pos_y -= 100, w->x1 -= 100, w->x2 -= 100, w->y1 -= 100, w->y2 -= 100;
        ASSERT_LE(at + want.size(), b.size());
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + want.size())),
                  want);
        at += want.size();
    }
    EXPECT_EQ(at, b.size());
    // The objects in the drawing are where they were.
    EXPECT_EQ(record_of(line)->pos_x, 100);

    // Read back: a master named PLAIN.SYM with the two members at their offsets.
    const object_id master = sym_load_master(0, dir_.c_str(), "plain.sym", 1, 1);
    ASSERT_GT(master, 0);
    master_view v;
    ASSERT_TRUE(master_of(record_of(master), &v));
    EXPECT_STREQ(v.name, "PLAIN.SYM");
    EXPECT_EQ(v.name_area, 12);
    ASSERT_EQ(v.count, 2);
    EXPECT_EQ(record_of(master)->page_kind, PAGE_SYMBOLS);
    EXPECT_EQ(record_of(master)->z1, 1000);  // the file's smallest unit and design unit
    EXPECT_EQ(record_of(master)->z2, 6);
    const std::vector<object_id> m = members(master);
    const object_header* a = record_of(m[0]);
    const object_header* c = record_of(m[1]);
    EXPECT_EQ(a->type, KIND_LINESET);
    EXPECT_EQ(a->layer, 2);
    EXPECT_EQ(a->page_kind, PAGE_SYMBOLS);
    EXPECT_EQ(a->pos_x, 0);
    EXPECT_EQ(c->type, KIND_CIRCLE);
    EXPECT_EQ(c->pos_x, 100);
    EXPECT_EQ(c->pos_y, 50);
    EXPECT_EQ(read_i32(obj_data(c)), 40);
    // Loading the name again answers the same master without reading any file.
    std::filesystem::remove(dir_ + "/PLAIN.SYM");
    EXPECT_EQ(sym_load_master(0, dir_.c_str(), "PLAIN.SYM", 1, 1), master);
}

TEST_F(SymbolTest, NestedGroupsThreeDeepAreStoredOnceAndReferredBack) {
    const object_id g1 = make_group({add_line(1, 0, 0, 10, 0)});
    const object_id i1 = place(g1, 0, 0);
    const object_id g2 = make_group({i1, add_circle(1, 50, 0, 5)});
    const object_id i2a = place(g2, 0, 0), i2b = place(g2, 100, 0);
    const object_id g3 = make_group({i2a, i2b});
    const object_id top = place(g3, 0, 0);
    const object_id loose = place(g1, 0, 50);  // g1 again, outside the nesting
    ASSERT_EQ(sym_nesting_depth(record_of(top)), 3);
    ASSERT_EQ(sym_make_file({top, loose}, 0, 0, dir_.c_str(), "NEST.SYM"), 0);
    const std::vector<uint8_t> b = file_bytes("NEST.SYM");
    EXPECT_EQ(read_i16(&b[32]), 3);  // g3, g2, g1 written once each

    const object_id master = sym_load_master(0, dir_.c_str(), "NEST.SYM", 1, 1);
    ASSERT_GT(master, 0);
    const std::vector<object_id> m = members(master);
    ASSERT_EQ(m.size(), 2u);
    const object_id n3 = instance_master(record_of(m[0]));
    const object_id n1_loose = instance_master(record_of(m[1]));
    EXPECT_EQ(record_of(n3)->page_kind, PAGE_SYMBOL_GROUPS);
    const std::vector<object_id> m3 = members(n3);
    ASSERT_EQ(m3.size(), 2u);
    // Both g2 instances name one nested master; its g1 is the loose instance's too.
    const object_id n2 = instance_master(record_of(m3[0]));
    EXPECT_EQ(instance_master(record_of(m3[1])), n2);
    const std::vector<object_id> m2 = members(n2);
    ASSERT_EQ(m2.size(), 2u);
    EXPECT_EQ(instance_master(record_of(m2[0])), n1_loose);
    EXPECT_EQ(record_of(m3[1])->pos_x, 100);
    const object_id inst = sym_insert_instance(master, 1000, 1000, 1.0, 1.0, 0.0, 0);
    ASSERT_GT(inst, 0);
    EXPECT_EQ(sym_nesting_depth(record_of(inst)), 4);
    // The instance's box covers the nested circles: 1000 .. 1000 + 155.
    EXPECT_EQ(record_of(inst)->x1, 1000);
    EXPECT_EQ(record_of(inst)->x2, 1155);
}

// Every prefix of a good file, and files whose counts or lengths say more than they
// hold, are refused with a message and leave no master and no member behind.
TEST_F(SymbolTest, DamagedFilesAreRefusedAndLeaveNothing) {
    const object_id g = make_group({add_line(1, 0, 0, 10, 0), add_circle(1, 5, 5, 2)});
    const object_id i = place(g, 0, 0);
    const object_id i2 = place(g, 20, 0);
    ASSERT_EQ(sym_make_file({i, i2, add_line(2, 0, 0, 0, 30)}, 0, 0, dir_.c_str(), "GOOD.SYM"), 0);
    const std::vector<uint8_t> good = file_bytes("GOOD.SYM");
    const size_t before = stored_records();
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        shown_boxes().clear();
        EXPECT_EQ(sym_load_master_bytes(cut, dir_.c_str(), "GOOD.SYM", 2, 1), kNoMasterId);
        EXPECT_EQ(stored_records(), before);
        EXPECT_FALSE(shown_boxes().empty());
    }
    struct Patch {
        const char* what;
        size_t at;
        int16_t value;
    } patches[] = {
        {"member count one too many", 34, 4},
        {"member count far too many", 34, 30000},
        {"member count negative", 34, -5},
        {"nested count negative", 32, -1},
        {"first record's length past the file", 44 + 50, 32000},
        {"first record's length inside its header", 44 + 50, 10},
        {"first record on layer 0", 44 + 62, 0},
        {"first record of an unknown kind", 44 + 48, 99},
        {"nested group's count too many", 44 + 136, 500},
    };
    // The first member is a group instance of 136 bytes (header, data, name-less).
    ASSERT_EQ(read_i16(&good[44 + 50]), 136);
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        std::vector<uint8_t> bad = good;
        std::memcpy(&bad[p.at], &p.value, 2);
        EXPECT_EQ(sym_load_master_bytes(bad, dir_.c_str(), "GOOD.SYM", 2, 1), kNoMasterId);
        EXPECT_EQ(stored_records(), before);
    }
    // The good file itself loads.
    EXPECT_GT(sym_load_master_bytes(good, dir_.c_str(), "GOOD.SYM", 2, 1), 0);
}

TEST_F(SymbolTest, HeaderChecks) {
    struct Case {
        const char* header;  // 32 characters
        int dims;
        int message;  // 0: taken
        int16_t version;
    } cases[] = {
        {"Vers:2D 20.0   32    1000  6 \r\n\x1a", 2, 0, 2000},
        {"Vers:2D 4.99   32    1000  6 \r\n\x1a", 2, 3131, 0},
        {"Vers:2D 20.01  32    1000  6 \r\n\x1a", 2, 3131, 0},
        {"Vers:3D 20.0   32    1000  6 \r\n\x1a", 2, 3134, 0},
        {"Vers:2D 20.0   32    1000  6 \r\n\x1a", 3, 3134, 0},
        {"Wers:2D 20.0   32    1000  6 \r\n\x1a", 2, 3134, 0},
        {"Vers:XX 20.0   32    1000  6 \r\n\x1a", 2, 3134, 0},
        {"Vers:2D 20.0   32    1000  6 \r\r\x1a", 2, 3134, 0},
        {"Vers:2D 20.0   20    1000  6 \r\n\x1a", 2, 3134, 0},
        {"Vers:2D 20.0  999    1000  6 \r\n\x1a", 2, 3161, 0},
        {"Vers:2D 19.99   22 \r\n\x1a          ", 2, 0, 1998},
        {"Version 5.0  22 \r\r\n\x1a           ", 2, 3134, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        symlib_file f;
        f.bytes.assign(c.header, c.header + 32);
        f.dims = static_cast<int16_t>(c.dims);
        EXPECT_EQ(symlib_check_header(&f), c.message);
        if (c.message == 0) {
            EXPECT_EQ(f.version, c.version);
        }
    }
    symlib_file old;
    old.bytes.assign("Vers:2D 19.99   22 \r\n\x1a          ", "Vers:2D 19.99   22 \r\n\x1a          " + 32);
    ASSERT_EQ(symlib_check_header(&old), 0);
    EXPECT_EQ(old.smallest_unit, 0);
    EXPECT_FALSE(old.current_layout());
    EXPECT_EQ(old.pos, 22u);
}

TEST_F(SymbolTest, NamesAreUpperCasePlainEightDotThree) {
    struct Case {
        const char* given;
        const char* want;  // "" refused
    } cases[] = {
        {"door", "DOOR.SYM"},      {"door.old", "DOOR.OLD"},     {"North_1", "NORTH_1.SYM"},
        {"DOOR.SYM", "DOOR.SYM"},  {"..\\X.SYM", ""},            {"../X.SYM", ""},
        {"a/b", ""},               {"C:X", ""},                  {"LONGNAME9", ""},
        {"", ""},                  {".SYM", ""},                 {"door.symb", ""},
        {"do or", ""},             {"a.b.c", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        char out[kSymNameMax + 1];
        EXPECT_EQ(sym_plain_name(c.given, "SYM", out), c.want[0] != '\0');
        EXPECT_STREQ(out, c.want);
    }
}

// A nested symbol is loaded from its own file in the same folder, by a name that can
// only be a plain name there: a name in the file that leaves the folder is refused.
TEST_F(SymbolTest, NestedSymbolsComeFromTheSameFolderOnly) {
    ASSERT_EQ(sym_make_file({add_circle(1, 0, 0, 10)}, 0, 0, dir_.c_str(), "Knob.sym"), 0);
    const object_id knob = sym_load_master(0, dir_.c_str(), "KNOB.SYM", 1, 1);  // any case finds it
    ASSERT_GT(knob, 0);
    const object_id placed = sym_insert_instance(knob, 5, 5, 1, 1, 0, 0);
    ASSERT_EQ(sym_make_file({placed, add_line(1, 0, 0, 20, 0)}, 0, 0, dir_.c_str(), "DOOR.SYM"), 0);
    std::vector<uint8_t> door = file_bytes("DOOR.SYM");

    // A new drawing: the nested KNOB comes from the folder with DOOR.
    reopen();
    const object_id master = sym_load_master(0, dir_.c_str(), "door.sym", 1, 1);
    ASSERT_GT(master, 0);
    object_header* nested = nullptr;
    ASSERT_EQ(sym_find_master(PAGE_SYMBOLS, 0, "KNOB.SYM", &nested), 0);
    EXPECT_EQ(instance_master(record_of(members(master)[0])), nested->segid);

    // The same file naming "..\KNOB.SYM": refused, nothing placed.
    reopen();
    const size_t name_at = 44 + kObjHeaderBytes + kSymInstanceBytes;
    ASSERT_EQ(std::string(reinterpret_cast<char*>(&door[name_at])), "KNOB.SYM");
    std::vector<uint8_t> bad(door.begin(), door.begin() + static_cast<long>(name_at));
    const char evil[] = "..\\KNOB.SYM";  // as long as the record's name room allows
    for (size_t i = 0; i < 9; ++i) bad.push_back(static_cast<uint8_t>(evil[i]));
    bad.push_back(0);
    bad.insert(bad.end(), door.begin() + static_cast<long>(name_at + 10), door.end());
    ASSERT_EQ(bad.size(), door.size());
    const size_t before = stored_records();
    EXPECT_EQ(sym_load_master_bytes(bad, dir_.c_str(), "DOOR.SYM", 2, 1), kNoMasterId);
    EXPECT_EQ(stored_records(), before);
}

// Remaking a symbol writes a new file beside the old one and renames it over: when the
// write fails the old library file is still there, whole.
TEST_F(SymbolTest, AFailedRemakeKeepsTheOldFile) {
    ASSERT_EQ(sym_make_file({add_line(1, 0, 0, 10, 0)}, 0, 0, dir_.c_str(), "KEEP.SYM"), 0);
    const std::vector<uint8_t> old = file_bytes("KEEP.SYM");
    for (kr::RewriteStep step : {kr::RewriteStep::Write, kr::RewriteStep::Flush, kr::RewriteStep::Rename}) {
        kr::rewrite_fail_next(step);
        if (step == kr::RewriteStep::Write) {
            kr::ScriptCommand ok;  // the disk error box of the failed write
            ok.op = kr::ScriptOp::Answer;
            ok.number = IDOK;
            kr::script_queue_answer(ok);
        }
        EXPECT_EQ(sym_make_file({add_circle(1, 0, 0, 99)}, 0, 0, dir_.c_str(), "KEEP.SYM"), -99);
        EXPECT_EQ(file_bytes("KEEP.SYM"), old);
        size_t files = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
        EXPECT_EQ(files, 1u);
    }
    kr::rewrite_fail_next(kr::RewriteStep::None);
}

TEST_F(SymbolTest, AdjustSymbolScaleTakesTheUnitsOfTheFile) {
    cur_settings->points_per_unit = 100;
    ASSERT_EQ(sym_make_file({add_line(1, 0, 0, 10, 0)}, 0, 0, dir_.c_str(), "UNIT.SYM"), 0);
    reopen();
    cur_settings->points_per_unit = 1000;
    const object_id master = sym_load_master(0, dir_.c_str(), "UNIT.SYM", 1, 0);
    ASSERT_GT(master, 0);
    for (int adjust : {0, 1}) {
        app->adjust_symbol_scale = static_cast<int16_t>(adjust);
        const object_id inst = sym_insert_instance(master, 0, 0, 2.0, 3.0, 0.0, 0);
        ASSERT_GT(inst, 0);
        double s[2];
        std::memcpy(s, obj_data(record_of(inst)), sizeof s);
        EXPECT_EQ(s[0], adjust ? 20.0 : 2.0);
        EXPECT_EQ(s[1], adjust ? 30.0 : 3.0);
    }
    app->adjust_symbol_scale = 0;
}

TEST_F(SymbolTest, AMissingFileIsNamedAndLeavesTheSaveSwitchOff) {
    cur_krd->symbol_save_enable = 1;
    EXPECT_EQ(sym_load_master(0, dir_.c_str(), "NOSUCH", 1, 1), kNoMasterId);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "Cannot find file: NOSUCH");
    EXPECT_EQ(cur_krd->symbol_save_enable, 0);
}

// A file shorter than a header is there, so it is told as damaged, not as missing.
TEST_F(SymbolTest, AFileShorterThanItsHeaderIsDamagedNotMissing) {
    for (size_t length : {0u, 1u, 20u, 31u}) {
        SCOPED_TRACE(length);
        symlib_file f;
        const char* header = "Vers:2D 20.0   32    1000  6 \r\n\x1a";
        f.bytes.assign(header, header + length);
        f.dims = 2;
        EXPECT_EQ(symlib_check_header(&f), 3161);
    }
    std::ofstream(dir_ + "/SHORT.SYM", std::ios::binary) << "Vers:2D 20.0";
    shown_boxes().clear();
    EXPECT_EQ(sym_load_master(0, dir_.c_str(), "SHORT.SYM", 1, 1), kNoMasterId);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "Invalid symbol file (damaged or cut short): SHORT.SYM");
}

}  // namespace

#include "sample_library.h"

namespace {

// The sample library in samples/ is what the project's own writer makes of the four
// drawings, and every file of it loads.
TEST_F(SymbolTest, TheSampleLibraryIsWhatTheWriterMakes) {
    ASSERT_EQ(sample_library::write(dir_.c_str()), 0);
    for (const char* name : sample_library::kFiles) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(KR_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
        const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(committed, file_bytes(name));
        EXPECT_GT(sym_load_master(0, (std::string(KR_SOURCE_DIR) + "/samples").c_str(), name, 1, 1), 0);
    }
}

}  // namespace

#include "plan_library.h"

namespace {

// The plan symbols the program ships (data/SYMBOLS) and those of the sample library are
// what the writer makes of their drawings, and every one loads; the openings among them
// carry the node that gives the opening its length, at the far end along +x.
TEST_F(SymbolTest, ThePlanSymbolsAreWhatTheWriterMakes) {
    struct Set {
        int (*write)(const char*);
        std::vector<const char*> names;
        const char* folder;
    };
    const Set sets[] = {
        {plan_library::write_shipped, {std::begin(plan_library::kShipped), std::end(plan_library::kShipped)}, "data/SYMBOLS"},
        {plan_library::write_samples, {std::begin(plan_library::kSamples), std::end(plan_library::kSamples)}, "samples"},
    };
    const std::pair<const char*, int32_t> openings[] = {{"DOOR.SYM", 36 * 1024}, {"WINDOW.SYM", 36 * 1024},
                                                        {"DDOOR.SYM", 60 * 1024}, {"SDOOR.SYM", 72 * 1024}};
    // Both sets written first, as the tool writes them into one drawing: the masters the
    // checks load below would otherwise shift the records written after them.
    for (const Set& set : sets) ASSERT_EQ(set.write(dir_.c_str()), 0);
    for (const Set& set : sets) {
        const std::string committed_folder = std::string(KR_SOURCE_DIR) + "/" + set.folder;
        for (const char* name : set.names) {
            SCOPED_TRACE(name);
            std::ifstream in(committed_folder + "/" + name, std::ios::binary);
            const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(committed, file_bytes(name));
            const int32_t master = sym_load_master(0, committed_folder.c_str(), name, 1, 1);
            ASSERT_GT(master, 0);
            int32_t length = 0;
            for (const auto& [opening, width] : openings)
                if (std::strcmp(opening, name) == 0) length = width;
            // The first node member lies at the far end of the opening, on the x axis.
            object_header* record = nullptr;
            ASSERT_EQ(obj_get(master, &record), 0);
            const int32_t* ids = nullptr;
            const int count = obj_member_list(record, &ids);
            std::vector<int32_t> members(ids, ids + count);
            bool found = false;
            int32_t at[2] = {0, 0};
            for (int32_t id : members) {
                object_header* m = nullptr;
                if (found || obj_get(id, &m) != 0 || m->type != KIND_NODE) continue;
                found = true;
                at[0] = m->pos_x, at[1] = m->pos_y;
            }
            EXPECT_EQ(found, length != 0) << "the openings, and only they, carry a node";
            if (length != 0) {
                EXPECT_EQ(at[0], length);
                EXPECT_EQ(at[1], 0);
            }
        }
    }
}

}  // namespace
