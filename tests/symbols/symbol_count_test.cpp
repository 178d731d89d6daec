// Counting the symbols of a selection (the table, its clipboard text) and replacing the
// instances of one symbol by another.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kro_constants.h"
#include "store/osl.h"
#include "symbol_fixture.h"
#include "symbols/symbol_count.h"
#include "symbols/symbol_interface.h"
#include "win32.h"

namespace {

// The tests write small symbol files into dir_, load each one as a master, place instances and
// pass cur_krd->selection to the counting and replacing functions. Making a symbol itself uses the
// selection, so each test clears it once its symbols exist and then selects just what it placed.
// Order matters throughout: table entries and names come in the order in which the symbols first
// appear in the selection.
class SymbolCount : public SymbolTest {
protected:
    object_id make(const char* name, int32_t length) {
        const object_id l = add_line(1, 0, 0, length, 0);
        select({l});
        const KRO_DDD_POINT base{0, 0, 0};
        // KroMakeSym receives no object list, so the line must already be selected. EXPECT is used
        // because ASSERT macros cannot stand in a function that returns a value; after a failure
        // the load below still runs.
        EXPECT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, dir_.c_str(), name), KRO_OK);
        return KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), name, KRO_TRUE);
    }
    // Adds to whatever is already selected, in the order of ids, and clears nothing.
    static void select(const std::vector<object_id>& ids) {
        for (object_id id : ids) {
            const KRO_OSL_OBJECT item{id, 0, 0};
            osl_add(cur_krd->selection, &item, 1);
        }
    }
    static object_id put(object_id master, int32_t x, double scale, double angle) {
        const KRO_DDD_POINT at{x, 100, 0};
        // The one scale serves x and y while z stays 1.
        return KroPutInstance(master, &at, scale, scale, 1, angle, 0, 0, KRO_FALSE);
    }
};

TEST_F(SymbolCount, TableTextAndClipboard) {
    const object_id door = make("DOOR.SYM", 30), title = make("TITLE.SYM", 80);
    osl_clear(cur_krd->selection);
    // Both masters are loaded by now, yet the table is empty, since only selected instances count.
    EXPECT_TRUE(sym_count_selection(cur_krd->selection, KIND_SYMBOL).empty());
    // The plain line must not be counted, and the door with scale 2 and angle 90 still belongs to
    // the same entry as the other two.
    select({put(door, 0, 1, 0), put(title, 100, 1, 0), add_line(1, 5, 5, 9, 9), put(door, 200, 2, 90),
            put(door, 300, 1, 0)});
    const std::vector<sym_count_entry> t = sym_count_selection(cur_krd->selection, KIND_SYMBOL);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].name, "DOOR.SYM");
    EXPECT_EQ(t[0].count, 3);
    EXPECT_EQ(t[1].name, "TITLE.SYM");
    EXPECT_EQ(t[1].count, 1);
    EXPECT_TRUE(sym_count_selection(cur_krd->selection, KIND_SYMBOL_3D).empty());
    const std::string text = sym_count_text(t);
    // DOOR.SYM has 8 characters and gets one space to match the 9 of TITLE.SYM; each count is
    // filled to 4 characters.
    EXPECT_EQ(text, "DOOR.SYM \t3   \r\nTITLE.SYM\t1   \r\n");

    ASSERT_EQ(sym_count_to_clipboard(t), 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The pointer is valid only while the block is locked and the clipboard open, so the text is
    // compared before both are released.
    const char* got = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), text);
    GlobalUnlock(GetClipboardData(CF_TEXT));
    CloseClipboard();
}

// Only the instances of the named symbol are replaced, each keeping its placement and
// its place in the selection.
TEST_F(SymbolCount, ReplaceOneSymbolKeepsPlacement) {
    const object_id door = make("DOOR.SYM", 30), title = make("TITLE.SYM", 80);
    make("WINDOW.SYM", 50);
    osl_clear(cur_krd->selection);
    const object_id d1 = put(door, 0, 2, 90), t1 = put(title, 100, 1, 0), d2 = put(door, 300, 1, 0);
    select({d1, t1, d2});
    EXPECT_EQ(sym_replace_names(cur_krd->selection, KIND_SYMBOL), (std::vector<std::string>{"DOOR.SYM", "TITLE.SYM"}));
    ASSERT_EQ(KroObjSymReplace(nullptr, dir_.c_str(), "DOOR.SYM", "WINDOW.SYM"), KRO_OK);
    object_header* r = nullptr;
    // A replacement is a new object: the id in d1 is dead afterwards, while t1 keeps its own.
    EXPECT_NE(obj_get(d1, &r), 0);
    EXPECT_EQ(obj_get(t1, &r), 0);
    const std::vector<sym_count_entry> t = sym_count_selection(cur_krd->selection, KIND_SYMBOL);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].name, "WINDOW.SYM");
    EXPECT_EQ(t[0].count, 2);
    EXPECT_EQ(t[1].name, "TITLE.SYM");
    // The first replacement stands where the first door stood, turned and scaled alike.
    osl_scan_reset(cur_krd->selection);
    int32_t id = 0;
    int16_t vcount = 0;
    ASSERT_EQ(osl_scan_next(cur_krd->selection, &id, &vcount), 0);
    const object_header* w = record_of(id);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(sym_instance_name(w), "WINDOW.SYM");
    EXPECT_EQ(w->pos_x, 0);
    double v[4];
    // The data starts with doubles: v[0] is the x scale and v[3] the angle, here the 2 and 90
    // given to put for d1.
    std::memcpy(v, obj_data(w), sizeof v);
    EXPECT_EQ(v[0], 2.0);
    EXPECT_EQ(v[3], 90.0);
    // A name no selected instance has, or a missing file, changes nothing.
    EXPECT_EQ(KroObjSymReplace(nullptr, dir_.c_str(), "DOOR.SYM", "WINDOW.SYM"), KRO_ERROR);
    // TITLE.SYM still has a selected instance, so here it is the missing file that makes the call
    // fail.
    EXPECT_EQ(KroObjSymReplace(nullptr, dir_.c_str(), "TITLE.SYM", "NONE.SYM"), KRO_ERROR);
    EXPECT_EQ(obj_get(t1, &r), 0);
}

// A symbol is named as it was loaded ("door.sym"), though the drawing keeps its name in
// capitals.
TEST_F(SymbolCount, ReplaceFindsTheSymbolByTheNameItWasLoadedWith) {
    const object_id door = make("DOOR.SYM", 30);
    make("WINDOW.SYM", 50);
    osl_clear(cur_krd->selection);
    const object_id d1 = put(door, 0, 1, 0);
    select({d1});
    ASSERT_EQ(KroObjSymReplace(nullptr, dir_.c_str(), "door.sym", "WINDOW.SYM"), KRO_OK);
    const std::vector<sym_count_entry> t = sym_count_selection(cur_krd->selection, KIND_SYMBOL);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].name, "WINDOW.SYM");
}

}  // namespace
