// The object walk, ids, trap distance, screen points, layers, grids, the program
// services, the error log and the two copies into host buffers; exporting symbol masters
// and the names the symbol save dialog takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "api/api_accessors_view.h"
#include "api/api_scans.h"
#include "files/file_services.h"
#include "symbols/symbol_interface.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "store/symbol_masters.h"
#include "symbol_fixture.h"
#include "symbols/symbol_chooser.h"
#include "symbols/symbol_dialogs.h"

namespace {

// Calls the host interface, the symbol export and the dialog checks on a small drawing, then reads
// back both the answer and the state left behind. The calls work on the shared globals app,
// cur_krd, cur_krv and cur_settings, so a test sets fields there before a call and reads the same
// fields after it. Refusals are checked for the error value and for what they do to outputs and
// settings, which some calls clear and others leave alone. The export test loads each written file
// again and hands both masters to expect_same_members, which compares them member by member in
// stored order.
class Services : public SymbolTest {
protected:
    // Two masters whose members are the same objects: kinds, places, properties and data.
    static void expect_same_members(object_id a, object_id b) {
        // The second id comes straight from a load, so a failed load stops here before its members
        // are read. A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_GT(b, 0);
        const std::vector<object_id> ma = members(a), mb = members(b);
        ASSERT_EQ(ma.size(), mb.size());
        for (size_t i = 0; i < ma.size(); ++i) {
            const object_header* x = record_of(ma[i]);
            const object_header* y = record_of(mb[i]);
            ASSERT_TRUE(x && y);
            EXPECT_EQ(x->type, y->type) << i;
            EXPECT_EQ(x->bytecn, y->bytecn) << i;
            EXPECT_EQ(std::vector<int32_t>({x->x1, x->y1, x->x2, x->y2, x->pos_x, x->pos_y}),
                      std::vector<int32_t>({y->x1, y->y1, y->x2, y->y2, y->pos_x, y->pos_y}))
                << i;
            EXPECT_EQ(std::vector<int16_t>({x->color, x->style, x->weight, x->layer}),
                      std::vector<int16_t>({y->color, y->style, y->weight, y->layer}))
                << i;
            // Other kinds, such as the group instance inside LAMP.SYM, are compared by their
            // header fields alone. bytecn counts the header too, so the data length is bytecn less
            // kObjHeaderBytes.
            if (x->type == KIND_LINESET || x->type == KIND_CIRCLE) {
                EXPECT_EQ(std::memcmp(obj_data(x), obj_data(y), static_cast<size_t>(x->bytecn - kObjHeaderBytes)), 0) << i;
            }
        }
    }
};

// Collects one whole walk. The position is kept behind KroObjScan and not in a local object, so
// the start call must come first and a second start would restart a walk still in progress.
std::vector<int32_t> scan_all(int16_t mode) {
    std::vector<int32_t> ids;
    KroObjScanInit(mode);
    for (int32_t id = KroObjScan(); id != KRO_ERROR; id = KroObjScan()) ids.push_back(id);
    return ids;
}

// The walk passes deleted objects, hidden or unselectable layers by mode, and masters
// with their members; once ended it stays ended until the next start.
TEST_F(Services, TheObjectWalkSkipsWhatItShould) {
    const object_id a = add_line(1, 0, 0, 10, 0), b = add_line(2, 0, 5, 10, 5), c = add_line(3, 0, 9, 10, 9);
    const object_id gone = add_line(1, 0, 20, 10, 20);
    // Making the group leaves the line a in the drawing, so a is expected in all three scans,
    // while the id of the master or of its member would make the lists differ.
    const object_id master = make_group({a});
    ASSERT_GT(master, 0);
    // The record is only flagged and not removed, so the walk itself has to pass over it.
    obj_set_flag(gone, OBJ_DELETED, 1);
    // Layer 2 is hidden and unselectable, layer 3 is visible but unselectable. That separates the
    // modes: the visible scan keeps c and drops b, the selectable scan drops both, and mode 11
    // returns both but still not the deleted line.
    cur_krd->layers[2].visible = 0;
    cur_krd->layers[2].selectable = 0;
    cur_krd->layers[3].selectable = 0;
    struct row {
        int16_t mode;
        std::vector<int32_t> ids;
    };
    for (const row& r : {row{KRO_VISIBLE, {a, c}}, row{KRO_SELECTABLE, {a}}, row{11, {a, b, c}}}) {
        std::vector<int32_t> got = scan_all(r.mode);
        // The order of the walk is not part of this check, so both lists are sorted before they
        // are compared.
        std::sort(got.begin(), got.end());
        std::vector<int32_t> want = r.ids;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "mode " << r.mode;
    }
    EXPECT_EQ(KroObjScan(), KRO_ERROR);
    EXPECT_EQ(KroObjScan(), KRO_ERROR);
    KroObjScanInit(11);
    EXPECT_NE(KroObjScan(), KRO_ERROR);
}

TEST_F(Services, IdsTrapDistanceAndScreenPoints) {
    struct row {
        int32_t id, sequence;
    };
    // The sequence number is what remains below one million, without the sign: 5000012 gives 12
    // and -3000007 gives 7. Both calls must agree, one by its return value and the other through
    // its output.
    for (const row& r : {row{5 * 1000000 + 12, 12}, row{-(3 * 1000000 + 7), 7}, row{objid_make(9, 2200), 9}}) {
        EXPECT_EQ(KroObjGetUniqueID(r.id), r.sequence) << r.id;
        int32_t seq = -1;
        EXPECT_EQ(KroGetUniqueID(r.id, &seq), KRO_OK);
        EXPECT_EQ(seq, r.sequence);
    }
    const object_id a = add_line(1, 0, 0, 10, 0);
    int32_t full = 0;
    // This is the way back, from a sequence number to the full id. An unknown number sets the
    // output to 0, so the id found by the call before does not linger in it.
    ASSERT_EQ(KroGetSegid(&full, KroObjGetUniqueID(a)), KRO_OK);
    EXPECT_EQ(full, a);
    EXPECT_EQ(KroGetSegid(&full, 999999), KRO_ERROR);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(KroGetLastID(), a);

    ASSERT_EQ(KroSetTrapDistance(4), KRO_OK);
    EXPECT_EQ(KroGetTrapDistance(), 4);
    // Zero, a negative and a too large distance are each refused, and the 4 set before stays in
    // force.
    for (int16_t bad : {0, -3, 7000}) EXPECT_EQ(KroSetTrapDistance(bad), KRO_ERROR) << bad;
    EXPECT_EQ(KroGetTrapDistance(), 4);

    const int32_t far[2] = {2000000000, 2000000000};
    // The 5, 5 put in beforehand shows that a point which cannot be mapped writes zeros and does
    // not leave the old values.
    int16_t screen[2] = {5, 5};
    EXPECT_EQ(KroWorldtoScreen(far, screen), KRO_ERROR);
    EXPECT_EQ(screen[0], 0);
    EXPECT_EQ(screen[1], 0);
    const int32_t centre[2] = {cur_krv->centre_x, cur_krv->centre_y};
    ASSERT_EQ(KroWorldtoScreen(centre, screen), KRO_OK);
    int32_t back[2] = {};
    // Screen points are whole int16_t values, so the return trip can miss the start by rounding;
    // the view's scale plus one is the room allowed for it.
    KroScreentoWorld(screen, back);
    EXPECT_NEAR(back[0], centre[0], cur_krv->scale + 1);
    EXPECT_NEAR(back[1], centre[1], cur_krv->scale + 1);
}

// Only a live global memory block takes a copy, and never more than it holds.
TEST_F(Services, CopiesGoOnlyIntoHostBuffersOfKnownSize) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    ASSERT_TRUE(block);
    const auto handle = static_cast<int32_t>(block.v);
    // The block holds 8 bytes, so of the 64 asked for only seven characters and the terminator
    // fit: "hello w". In the next copy the count of 3 is the limit and again includes the
    // terminator, which leaves "ab".
    KroCopyStringtoPointer("hello world", 64, handle);
    EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "hello w");
    GlobalUnlock(block);
    KroCopyStringtoPointer("abcdef", 3, handle);
    EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "ab");
    GlobalUnlock(block);

    char local[16] = "untouched";
    // None of these is the handle of a live block: zero, small numbers, the handle one off, and
    // the address of local cut to 32 bits. The check on local afterwards shows that the value was
    // not written through as a plain address.
    const int32_t made_up[] = {0, 1, 12345, handle + 1, static_cast<int32_t>(reinterpret_cast<intptr_t>(local))};
    for (int32_t bad : made_up) {
        KroCopyStringtoPointer("XXXX", 5, bad);
        EXPECT_EQ(nKroMemMove("XXXX", 4, bad), KRO_ERROR) << bad;
    }
    EXPECT_STREQ(local, "untouched");
    EXPECT_EQ(nKroMemMove("12345678", 8, handle), KRO_OK);
    EXPECT_EQ(std::memcmp(GlobalLock(block), "12345678", 8), 0);
    GlobalUnlock(block);
    // Unlike the string copy, which shortens its text to fit, the memory move refuses nine bytes
    // for an eight byte block outright, and the earlier contents stay.
    EXPECT_EQ(nKroMemMove("123456789", 9, handle), KRO_ERROR);
    EXPECT_EQ(std::memcmp(GlobalLock(block), "12345678", 8), 0);
    GlobalUnlock(block);
    GlobalFree(block);
    KroCopyStringtoPointer("late", 5, handle);  // a freed block is refused too
    EXPECT_EQ(nKroMemMove("late", 4, handle), KRO_ERROR);
}

TEST_F(Services, ErrorLogEntriesStandOnLinesOfTheirOwn) {
    const std::string path = dir_ + "/CADERR.kr1";
    FILE* log = std::fopen(path.c_str(), "w");
    ASSERT_NE(log, nullptr);
    app->error_log = log;
    KroWriteCADERR("first");
    // This text brings its own line end, which must not produce an empty line: exactly three lines
    // are expected below.
    KroWriteCADERR("second\n");
    KroWriteCADERR("third");
    // Cleared before the file is closed, so that no later log call can write to a closed FILE.
    app->error_log = nullptr;
    std::fclose(log);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    const char* texts[] = {"first", "second", "third"};
    for (size_t i = 0; i < 3; ++i) {
        // Each entry has a prefix ending in " - " whose content is not checked; only the tail of
        // the line is compared with the text.
        EXPECT_NE(lines[i].find(" - "), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].substr(lines[i].size() - std::strlen(texts[i])), texts[i]);
    }
    KroWriteCADERR("nowhere");  // logging off: nothing happens
}

TEST_F(Services, RefusalsChangeNothing) {
    EXPECT_EQ(KroCheckDwgVersion((dir_ + "/none.zrd").c_str(), 500, 200), KRO_ERROR);
    EXPECT_EQ(KroCheckDwgVersion((dir_ + "/none.zrd").c_str(), 0, 9999), KRO_ERROR);
    EXPECT_EQ(KroLoadFile("x.zrd", 11, nullptr), KRO_ERROR);
    EXPECT_EQ(KroCloseDrawing("NOTOPEN.ZRD"), KRO_ERROR);
    EXPECT_NE(cur_krd, nullptr);
    const int16_t mode = app->mode_3d;
    // Mode 2 is refused with 0, and the mode_3d read just before must be unchanged.
    EXPECT_EQ(tempmode_switch(2), 0);
    EXPECT_EQ(app->mode_3d, mode);
    EXPECT_EQ(kr_dwgptr(), cur_krd);
}

// The answer follows the writer: a written file is KRO_OK, a file that cannot be written
// KRO_ERROR.
TEST_F(Services, SaveFileAnswersWhatTheWriterDid) {
    const std::string good = dir_ + "/layers.lyr";
    EXPECT_EQ(KroSaveFile(good.c_str(), KRO_FILE_LYR, nullptr), KRO_OK);
    EXPECT_TRUE(std::ifstream(good).good());
    // The folder in this path was not created, so the writer cannot open its file and the error
    // must reach the caller.
    const std::string bad = dir_ + "/no such folder/layers.lyr";
    EXPECT_EQ(KroSaveFile(bad.c_str(), KRO_FILE_LYR, nullptr), KRO_ERROR);
}

TEST_F(Services, PaletteColoursByDrawMode) {
    // Each palette entry gets its own index as its red value, so the red that comes back tells
    // which entry was used.
    for (int i = 0; i < 256; ++i) cur_krd->palette[i][0] = static_cast<uint8_t>(i);
    cur_settings->current_color = 9;
    struct row {
        int16_t highlight, colour;
        int red;  // -1: refused
    };
    // Colours from 0 up are palette indexes, with 256 just past the end. The negative ones select
    // by mode: -1 takes entry 0, -2 the highlight colour, -3 the current colour, and -4 an entry
    // that depends on the highlight, 13 for 14 and 2 for 1. The next one down, -5, is refused.
    for (const row& r : {row{14, -1, 0}, row{14, -2, 14}, row{14, -3, 9}, row{14, -4, 13}, row{1, -4, 2}, row{14, 200, 200},
                         row{14, 256, -1}, row{14, -5, -1}}) {
        app->highlight_color = r.highlight;
        // No accepted row expects 77, so finding it afterwards proves that a refusal did not touch
        // the output.
        uint8_t red = 77, green = 0, blue = 0;
        const int16_t got = KroGetRGBColor(r.colour, &red, &green, &blue);
        if (r.red < 0) {
            EXPECT_EQ(got, KRO_ERROR) << r.colour;
            EXPECT_EQ(red, 77);
        } else {
            EXPECT_EQ(got, KRO_OK) << r.colour;
            EXPECT_EQ(red, r.red) << r.colour;
        }
    }
}

TEST_F(Services, LayersAndGrids) {
    KRO_LAYER l{};
    ASSERT_EQ(KroGetLayer(&l, 4), KRO_OK);
    EXPECT_EQ(l.data_present, KRO_FALSE);
    add_line(4, 0, 0, 10, 10);
    ASSERT_EQ(KroGetLayer(&l, 4), KRO_OK);
    EXPECT_EQ(l.data_present, KRO_TRUE);
    // Layer 0 and layer_count itself lie just outside the numbers accepted, so the last usable
    // layer is layer_count - 1.
    EXPECT_EQ(KroGetLayer(&l, 0), KRO_ERROR);
    EXPECT_EQ(KroGetLayer(&l, cur_krd->layer_count), KRO_ERROR);

    std::strcpy(l.name, "WALLS");
    l.visible = static_cast<int16_t>(KRO_NO);
    l.selectable = static_cast<int16_t>(KRO_YES);
    // A hidden layer may not be selectable, so this pair is refused. The layer in the drawing
    // still has visible at 1 after both refusals, and the same name goes through once both fields
    // are KRO_NO.
    EXPECT_EQ(KroSetLayer(&l, 4), KRO_ERROR);
    l.visible = 3;
    EXPECT_EQ(KroSetLayer(&l, 4), KRO_ERROR);
    EXPECT_EQ(cur_krd->layers[4].visible, 1);
    l.visible = static_cast<int16_t>(KRO_NO);
    l.selectable = static_cast<int16_t>(KRO_NO);
    l.color = 5;
    ASSERT_EQ(KroSetLayer(&l, 4), KRO_OK);
    KRO_LAYER back{};
    ASSERT_EQ(KroGetLayer(&back, 4), KRO_OK);
    EXPECT_STREQ(back.name, "WALLS");
    EXPECT_EQ(back.visible, KRO_NO);
    EXPECT_EQ(back.color, 5);

    // With a drawing 1000 wide the limit is 1000 / 10 + 1 = 101: a spacing of 101 is taken and 102
    // is refused. At the lower end 2 is taken and 1 is refused.
    const int32_t limit = (cur_krd->max_x - cur_krd->min_x) / 10 + 1;
    EXPECT_EQ(KroSetActiveGrids(1, 10), KRO_ERROR);
    EXPECT_EQ(KroSetActiveGrids(10, limit + 1), KRO_ERROR);
    ASSERT_EQ(KroSetActiveGrids(limit, 2), KRO_OK);
    int32_t x = 0, y = 0;
    KroGetActiveGrids(&x, &y);
    EXPECT_EQ(x, limit);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(KroSetCursorType(3), KRO_ERROR);
    ASSERT_EQ(KroSetCursorType(static_cast<int16_t>(KRO_CURSOR_ISO)), KRO_OK);
    EXPECT_EQ(KroGetCursorType(), KRO_CURSOR_ISO);
}

TEST_F(Services, SymbolNestingDepth) {
    const object_id a = add_line(1, 0, 0, 10, 0);
    const object_id inner = make_group({a});
    const object_id inst = place(inner, 0, 0);
    const object_id outer = make_group({inst});
    const object_id top = place(outer, 50, 50);
    int16_t depth = 0;
    ASSERT_EQ(KroSymbolNesting(top, &depth), KRO_OK);
    // Two levels lie under top: the outer group it places, and the inner group placed by that
    // group's member. A plain line is no instance and gets an error, not a depth of 0.
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(KroSymbolNesting(add_line(1, 0, 0, 1, 1), &depth), KRO_ERROR);
}

// A loaded master written back loads as the same symbol; the masters of nested symbol
// instances are collected for the export to follow.
TEST_F(Services, ExportWritesTheMasterBackAsItsFile) {
    const object_id a = add_line(2, 100, 100, 200, 100), c = add_circle(3, 150, 150, 20);
    const object_id g = make_group({add_line(1, 0, 0, 5, 5)});
    const object_id gi = place(g, 120, 120);
    ASSERT_EQ(sym_make_file({a, c, gi}, 100, 100, dir_.c_str(), "LAMP.SYM"), 0);
    const object_id lamp = sym_load_master(0, dir_.c_str(), "LAMP.SYM", 0, 1);
    ASSERT_GT(lamp, 0);
    std::vector<object_id> nested;
    ASSERT_EQ(sym_export_file(lamp, dir_.c_str(), "COPY.SYM", &nested), 0);
    expect_same_members(lamp, sym_load_master(0, dir_.c_str(), "COPY.SYM", 0, 1));
    // The nested list stays empty although LAMP holds an instance, because that instance belongs
    // to a group and only symbol masters are collected.
    EXPECT_TRUE(nested.empty());

    // A symbol holding an instance of LAMP: exporting it names LAMP's master once.
    const object_id li = place(lamp, 0, 0);
    const object_id li2 = place(lamp, 40, 0);
    ASSERT_EQ(sym_make_file({li, li2}, 0, 0, dir_.c_str(), "ROOM.SYM"), 0);
    const object_id room = sym_load_master(0, dir_.c_str(), "ROOM.SYM", 0, 1);
    ASSERT_GT(room, 0);
    ASSERT_EQ(sym_export_file(room, dir_.c_str(), "ROOM2.SYM", &nested), 0);
    expect_same_members(room, sym_load_master(0, dir_.c_str(), "ROOM2.SYM", 0, 1));
    // Two instances give one entry, and it is the id of the LAMP master loaded earlier, so loading
    // ROOM.SYM linked to that master and did not create a second one.
    EXPECT_EQ(nested, std::vector<object_id>{lamp});
    // No master, or a folder that is not there: no file.
    EXPECT_EQ(sym_export_file(a, dir_.c_str(), "BAD.SYM", nullptr), -99);
    EXPECT_EQ(sym_export_file(lamp, (dir_ + "/none").c_str(), "BAD.SYM", nullptr), -99);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/BAD.SYM"));
}

TEST_F(Services, TheSaveDialogTakesShortNames) {
    struct row {
        const char* typed;
        int dims;
        bool new_symbol;
        int refused;
        const char* name;
    };
    // A missing extension is added by dimension, .SYM for 2 and .S3D for 3. Eight characters
    // before the extension are accepted and ten are refused. A new symbol's name is put in
    // capitals, while "Old.sym", which is not new, keeps its case.
    const row rows[] = {
        {"door", 2, true, 0, "DOOR.SYM"},          {"Door.sym", 2, true, 0, "DOOR.SYM"},
        {"stair", 3, true, 0, "STAIR.S3D"},        {"longername.sym", 2, true, 1243, ""},
        {"longername", 2, false, 1243, ""},        {"..", 2, true, 1243, ""},
        {"", 2, true, 1243, ""},                   {"Old.sym", 2, false, 0, "Old.sym"},
        {"abcdefgh.sym", 2, true, 0, "ABCDEFGH.SYM"},
    };
    for (const row& r : rows) {
        // Starts as "x" so that a refused name is seen to clear the output.
        char out[kSymNameMax + 1] = "x";
        EXPECT_EQ(sym_save_check_name(r.typed, r.dims, r.new_symbol, out), r.refused) << r.typed;
        EXPECT_STREQ(out, r.name) << r.typed;
    }
}

// The chooser's placement fields: scales 0.001-1000, the 2D angle below 360, 3D
// rotations up to 360; the first field refused names itself.
TEST_F(Services, TheChooserChecksItsPlacementFields) {
    struct row {
        int dims;
        std::vector<const char*> texts;
        int refused, bad;
    };
    // A 2D row holds one scale and one angle, a 3D row three scales and then three rotations, and
    // bad is the index into that row: 2 is the third scale, 4 the second rotation. Text left over
    // after a number, as in "2x", and an empty field are refused like a scale out of range.
    const row rows[] = {
        {2, {"0.001", "359.9"}, 0, 0},
        {2, {"1", "360"}, 3057, 1},
        {2, {"0.0005", "0"}, 3059, 0},
        {2, {"2x", "0"}, 3059, 0},
        {2, {"", "0"}, 3059, 0},
        {3, {"0.001", "1000", "1", "0", "360", "0"}, 0, 0},
        {3, {"1", "1", "0.0005", "0", "0", "0"}, 6407, 2},
        {3, {"1", "1", "1", "0", "360.5", "0"}, 6416, 4},
    };
    for (const row& r : rows) {
        double values[6] = {};
        int bad = -1;
        EXPECT_EQ(sym_check_placement(r.dims, r.texts.data(), values, &bad), r.refused) << r.texts[0];
        if (r.refused != 0) {
            EXPECT_EQ(bad, r.bad);
        } else {
            EXPECT_DOUBLE_EQ(values[0], std::strtod(r.texts[0], nullptr));
        }
    }
}

}  // namespace
