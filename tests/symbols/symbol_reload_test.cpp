// Relinking symbol and group instances to their masters when a drawing comes without its
// symbols: the masters are loaded from the active symbol folder, a missing file is met
// as the mode asks, nested symbols are found through group masters, the answer of a group
// is kept in its master's load mark, and Esc stops the pass.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/key_poll.h"
#include "input/input_loop.h"
#include "core/settings_record.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "kro_constants.h"
#include "kr/script.h"
#include "store/symbol_masters.h"
#include "symbol_fixture.h"
#include "symbols/symbol_reload.h"
#include "win32.h"

namespace {

class SymbolReload : public SymbolTest {
protected:
    void SetUp() override {
        SymbolTest::SetUp();
        std::snprintf(app->symbol_folders[3], sizeof app->symbol_folders[3], "%s", dir_.c_str());
        cur_settings->symbol_folder = 3;
    }
    // A fresh drawing using the same symbol folder.
    void fresh() {
        reopen();
        cur_settings->symbol_folder = 3;
    }
    void TearDown() override {
        app->symbol_folders[3][0] = '\0';
        SymbolTest::TearDown();
    }
    // A symbol file of a line and a circle with its base at (0, 0); the objects go.
    void make_symbol(const char* name) {
        const object_id line = add_line(1, 0, 0, 100, 0);
        const object_id circle = add_circle(1, 50, 50, 20);
        ASSERT_EQ(sym_make_file({line, circle}, 0, 0, dir_.c_str(), name), 0);
        obj_remove(line);
        obj_remove(circle);
    }
    // A 3D symbol file of one face.
    void make_symbol_3d(const char* name) {
        const int32_t a[3] = {0, 0, 0}, b[3] = {100, 0, 0}, c[3] = {100, 100, 0};
        ASSERT_EQ(face3d_begin(a, b, kPenDraw), 0);
        ASSERT_NE(face3d_add_vertex(kPenDraw, c), kStoreOff);
        const object_id face = face3d_end(1);
        ASSERT_GT(face, 0);
        const int32_t base[3] = {0, 0, 0};
        ASSERT_EQ(sym3_make_file({face}, base, dir_.c_str(), name), 0);
        obj_remove(face);
    }
    // An instance of the named symbol at (x, y), its master then removed as a drawing
    // saved without its symbols is read: the instance keeps a master id that is gone.
    object_id orphan(const char* name, int32_t x, int32_t y) {
        const object_id master = sym_load_master(0, dir_.c_str(), name, 1, 0);
        if (master <= 0) return kNoMasterId;
        const object_id id = place(master, x, y);
        sym_master_remove(master);
        return id;
    }
    static object_id master_of_instance(object_id id) {
        const object_header* r = record_of(id);
        return r != nullptr ? instance_master(r) : kNoMasterId - 1;
    }
    static std::string master_name(object_id instance) {
        object_header* m = nullptr;
        master_view v;
        if (obj_get(master_of_instance(instance), &m) != 0 || !master_of(m, &v)) return "<none>";
        return v.name;
    }
    static int16_t load_mark(object_id group_instance) {
        object_header* m = nullptr;
        master_view v;
        if (obj_get(master_of_instance(group_instance), &m) != 0 || !master_of(m, &v)) return -1;
        return v.load_mark;
    }
};

// Placed instances: a symbol in the folder is loaded once for all its instances and each
// gets it with its extents; a missing one leaves its instances at no master and, in mode
// 0, reports through the mode word after one message, or in mode 1 stops the pass.
TEST_F(SymbolReload, PlacedInstancesTakeTheirMastersAsTheModeAsks) {
    struct Case {
        const char* label;
        bool second_file_there;
        int16_t mode_in;
        int result;
        int16_t mode_out;
        size_t boxes;
    };
    const Case cases[] = {
        {"all present, mode 0", true, 0, 0, 0, 0},
        {"all present, mode 1", true, 1, 0, 1, 0},
        {"one missing, mode 0", false, 0, 0, 1, 1},
        {"one missing, mode 1", false, 1, -99, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fresh();
        make_symbol("DOOR.SYM");
        make_symbol("LAMP.SYM");
        const object_id d1 = orphan("DOOR.SYM", 1000, 1000), d2 = orphan("DOOR.SYM", 3000, 1000);
        const object_id l1 = orphan("LAMP.SYM", 1000, 3000), l2 = orphan("LAMP.SYM", 3000, 3000);
        ASSERT_TRUE(d1 > 0 && d2 > 0 && l1 > 0 && l2 > 0);
        if (!c.second_file_there) std::filesystem::remove(dir_ + "/LAMP.SYM");
        shown_boxes().clear();
        cur_settings->symbols_exist = 1;

        int16_t mode = c.mode_in;
        EXPECT_EQ(sym_reload_all(&mode), c.result);
        EXPECT_EQ(mode, c.mode_out);
        EXPECT_EQ(shown_boxes().size(), c.boxes);
        EXPECT_EQ(master_name(d1), "DOOR.SYM");
        EXPECT_EQ(master_of_instance(d1), master_of_instance(d2));  // one master for both
        const object_header* r = record_of(d2);
        EXPECT_EQ(std::vector<int32_t>({r->x1, r->y1, r->x2, r->y2}), std::vector<int32_t>({3000, 1000, 3100, 1070}));
        if (c.second_file_there) {
            EXPECT_EQ(master_name(l2), "LAMP.SYM");
        } else if (c.mode_in == 0) {
            // Every instance of the missing symbol points at no master, not at a stale id.
            EXPECT_EQ(master_of_instance(l1), kNoMasterId);
            EXPECT_EQ(master_of_instance(l2), kNoMasterId);
        }
        if (c.result == 0) {
            EXPECT_EQ(cur_settings->symbols_exist, 1);
        }
    }
}

// A group whose master holds a symbol instance and a nested group holding another: both
// nested symbols are relinked, the answer stays in the group master's load mark, and a
// second instance of the group is answered from the mark without walking it again.
TEST_F(SymbolReload, SymbolsNestedInGroupsAreRelinkedOnce) {
    make_symbol("DOOR.SYM");
    make_symbol("LAMP.SYM");
    const object_id door = sym_load_master(0, dir_.c_str(), "DOOR.SYM", 1, 0);
    const object_id lamp = sym_load_master(0, dir_.c_str(), "LAMP.SYM", 1, 0);
    const object_id inner = make_group({place(lamp, 500, 0)});
    ASSERT_GT(inner, 0);
    const object_id outer = make_group({place(door, 0, 0), place(inner, 0, 0)});
    ASSERT_GT(outer, 0);
    const object_id g1 = place(outer, 1000, 1000), g2 = place(outer, 5000, 1000);
    // Only the two group instances stay on the layer; the symbols' masters are gone.
    object_header* r = nullptr;
    walk_filter_all(1);
    app->walk_restart = 1;
    std::vector<object_id> loose;
    while (obj_walk_next(&r, 0) == 0)
        if (r->segid != g1 && r->segid != g2) loose.push_back(r->segid);
    walk_filter_all(0);
    for (object_id id : loose) obj_remove(id);
    sym_master_remove(door);
    sym_master_remove(lamp);
    cur_settings->symbols_exist = 1;

    int16_t mode = 0;
    ASSERT_EQ(sym_reload_all(&mode), 0);
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(shown_boxes().empty());
    const std::vector<object_id> m = members(master_of_instance(g1));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(master_name(m[0]), "DOOR.SYM");
    const std::vector<object_id> mi = members(master_of_instance(m[1]));
    ASSERT_EQ(mi.size(), 1u);
    EXPECT_EQ(master_name(mi[0]), "LAMP.SYM");
    EXPECT_EQ(load_mark(g1), 2);
    EXPECT_EQ(load_mark(m[1]), 2);
    // The group's extents take in the lamp placed inside it.
    EXPECT_EQ(record_of(g2)->x2, 5000 + 500 + 100);
    EXPECT_EQ(cur_settings->symbols_exist, 1);  // the symbols are nested, but present

    // Answered from the mark: the nested door is not looked at again.
    const object_id relinked = master_of_instance(m[0]);
    sym_master_remove(relinked);
    EXPECT_EQ(sym_reload_nested(record_of(g2)), 1);
    EXPECT_EQ(master_of_instance(m[0]), relinked);
}

// A nested symbol whose file is missing: in mode 0 it is left at no master and reported
// through the mode word; in mode 1 message 1553 stops the pass.
TEST_F(SymbolReload, AMissingNestedSymbolFailsTheGroup) {
    for (int16_t mode_in : {0, 1}) {
        SCOPED_TRACE(mode_in);
        fresh();
        make_symbol("GONE.SYM");
        const object_id gone = sym_load_master(0, dir_.c_str(), "GONE.SYM", 1, 0);
        const object_id s = place(gone, 0, 0);
        const object_id group = make_group({s});
        obj_remove(s);
        const object_id g = place(group, 100, 100);
        sym_master_remove(gone);
        std::filesystem::remove(dir_ + "/GONE.SYM");
        shown_boxes().clear();

        int16_t mode = mode_in;
        EXPECT_EQ(sym_reload_all(&mode), mode_in == 0 ? 0 : -99);
        EXPECT_EQ(mode, 1);
        ASSERT_FALSE(shown_boxes().empty());
        EXPECT_EQ(shown_boxes().back() == "Error, Unable to find symbol member", mode_in == 1);
        const std::vector<object_id> m = members(master_of_instance(g));
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(master_of_instance(m[0]), kNoMasterId);
    }
}

// The 3D pass relinks 3D instances from .S3D files and leaves the 2D ones alone.
TEST_F(SymbolReload, ThreeDInstancesTakeThe3DMasters) {
    make_symbol_3d("BOX.S3D");
    const object_id master = sym3_load_master(0, dir_.c_str(), "BOX.S3D", 1, 0);
    ASSERT_GT(master, 0);
    const int32_t at[3] = {1000, 2000, 300};
    const double scales[3] = {2, 2, 2}, angles[3] = {0, 0, 0};
    const object_id id = sym3_insert_instance(master, at, scales, angles);
    ASSERT_GT(id, 0);
    sym3_master_remove(master);
    int16_t mode = 0;
    ASSERT_EQ(sym3_reload_all(&mode), 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(master_name(id), "BOX.S3D");
    const object_header* r = record_of(id);
    EXPECT_EQ(std::vector<int32_t>({r->x1, r->y1, r->z1, r->x2, r->y2, r->z2}),
              std::vector<int32_t>({1000, 2000, 300, 1200, 2200, 300}));
    // The 2D pass keeps the word that symbols are present: the drawing's are 3D.
    cur_settings->symbols_exist = 1;
    ASSERT_EQ(sym_reload_all(&mode), 0);
    EXPECT_EQ(cur_settings->symbols_exist, 1);
}

// The symbols-present word is cleared by an empty drawing and by a 2D pass that meets no
// symbol; Esc, confirmed, ends the pass with -98.
TEST_F(SymbolReload, PresentWordAndAbort) {
    int16_t mode = 0;
    cur_settings->symbols_exist = 1;
    EXPECT_EQ(sym3_reload_all(&mode), 0);  // nothing at all in the drawing
    EXPECT_EQ(cur_settings->symbols_exist, 0);

    add_line(1, 0, 0, 10, 10);
    cur_settings->symbols_exist = 1;
    EXPECT_EQ(sym3_reload_all(&mode), 0);  // only the 2D pass clears it for no symbols
    EXPECT_EQ(cur_settings->symbols_exist, 1);
    EXPECT_EQ(sym_reload_all(&mode), 0);
    EXPECT_EQ(cur_settings->symbols_exist, 0);

    make_symbol("DOOR.SYM");
    const object_id d = orphan("DOOR.SYM", 0, 0);
    const object_id stale = master_of_instance(d);
    cur_settings->symbols_exist = 1;
    key_poll_set_abort_cancel(1);  // Esc, as the key poll reports it
    // The question goes to the view's window; this drawing's is a plain value, not a window.
    const HWND view = cur_krv->window;
    cur_krv->window = HWND();
    kr::ScriptCommand yes;
    yes.op = kr::ScriptOp::Answer;
    yes.number = IDYES;
    kr::script_queue_answer(yes);
    EXPECT_EQ(sym_reload_all(&mode), -98);
    key_poll_set_abort_cancel(0);
    cur_krv->window = view;
    EXPECT_EQ(master_of_instance(d), stale);
    EXPECT_EQ(cur_settings->symbols_exist, 1);
}

}  // namespace
