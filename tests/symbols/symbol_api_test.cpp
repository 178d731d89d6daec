// The symbol interface: making symbols and groups from a selection list, loading,
// finding and scanning masters, placing instances and asking about members.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "symbols/symbol_interface.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "store/symbol_masters.h"
#include "symbol_fixture.h"

namespace {

// Follows symbols and groups from a selection list to a master and on to placed instances. select
// fills cur_krd->selection, which KroMakeSym and KroMakeGroup work from when their first argument
// is null; on success they take the objects out of the drawing, and live shows whether that
// happened. A symbol passes through a file and has to be loaded before it can be placed, while a
// group gives its master id at once. The refusal tests check that no file or master appears and
// that the source objects stay.
class SymbolApi : public SymbolTest {
protected:
    // Adds to what the list already holds and does not clear it, so repeated calls build up one
    // selection.
    static void select(const std::vector<object_id>& ids) {
        for (object_id id : ids) {
            const KRO_OSL_OBJECT item{id, 0, 0};
            osl_add(cur_krd->selection, &item, 1);
        }
    }
    static bool live(object_id id) {
        object_header* r = nullptr;
        return obj_get(id, &r) == 0;
    }
};

TEST_F(SymbolApi, MakeSymLoadAndPlace) {
    const object_id a = add_line(2, 100, 100, 200, 100), c = add_circle(3, 150, 150, 20);
    select({a, c});
    // The base point becomes the symbol's origin, so the line from (100, 100) to (200, 100) is
    // stored as running from 0 to 100.
    const KRO_DDD_POINT base{100, 100, 0};
    ASSERT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, dir_.c_str(), "LAMP.SYM"), KRO_OK);
    // The objects left the drawing and the list; the file is there.
    EXPECT_FALSE(live(a));
    EXPECT_FALSE(live(c));
    EXPECT_EQ(cur_krd->selection->count, 0);
    EXPECT_EQ(KroCheckSymfile(dir_.c_str(), "lamp.sym"), KRO_TRUE);
    EXPECT_EQ(KroCheckSymfile(dir_.c_str(), "NONE.SYM"), KRO_FALSE);
    EXPECT_EQ(KroCheckSymfile("/", "tmp"), KRO_FALSE);  // a folder is no symbol file

    const int32_t master = KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), "LAMP.SYM", KRO_TRUE);
    ASSERT_GT(master, 0);
    // Loading the same file again answers the master already in the drawing, so instances placed
    // before and after share it. Asking for the same file as a group is refused.
    EXPECT_EQ(KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), "LAMP.SYM", KRO_TRUE), master);
    EXPECT_EQ(KroLoadSymFile(KRO_2D_GROUP, dir_.c_str(), "LAMP.SYM", KRO_TRUE), KRO_ERROR);
    EXPECT_EQ(KroSymbolFind(10, "lamp.sym"), master);
    EXPECT_EQ(KroSymbolFind(10, "OTHER.SYM"), KRO_ERROR);

    const KRO_DDD_POINT at{500, 500, 0};
    // A zero scale is refused in x and in y alike, and so is an id that belongs to no master.
    EXPECT_EQ(KroPutInstance(master, &at, 0.0, 1, 1, 0, 0, 0, KRO_FALSE), KRO_ERROR);
    EXPECT_EQ(KroPutInstance(master, &at, 1, 0.0, 1, 0, 0, 0, KRO_FALSE), KRO_ERROR);
    EXPECT_EQ(KroPutInstance(12345, &at, 1, 1, 1, 0, 0, 0, KRO_FALSE), KRO_ERROR);
    const int32_t inst = KroPutInstance1(master, &at, 2, 2, 1, 0, 0, 0, KRO_FALSE, 7);
    ASSERT_GT(inst, 0);
    // The layer given applies to this instance alone; the active layer is back at 1 after the
    // call.
    EXPECT_EQ(record_of(inst)->layer, 7);
    EXPECT_EQ(cur_settings->active_layer, 1);
    // Scaled by 2 about (500, 500): the line from 500 to 700, the circle up to 640.
    EXPECT_EQ(record_of(inst)->x1, 500);
    // The far end of the line lies 100 from the base, so 500 + 2 * 100 = 700. The circle's top is
    // at 150 + 20 = 170, which is 70 from the base, so y2 is 500 + 2 * 70 = 640.
    EXPECT_EQ(record_of(inst)->x2, 700);
    EXPECT_EQ(record_of(inst)->y2, 640);

    char name[16];
    EXPECT_EQ(KroMasterName(inst, name), KRO_OK);
    EXPECT_STREQ(name, "LAMP.SYM");
    EXPECT_EQ(KroMasterName(master, name), KRO_OK);
    EXPECT_STREQ(name, "LAMP.SYM");
    const object_id plain = add_line(1, 0, 0, 1, 1);
    EXPECT_EQ(KroMasterName(plain, name), KRO_ERROR);
    // The buffer still held LAMP.SYM from the call before, so a refusal has to empty it.
    EXPECT_STREQ(name, "");

    int32_t member = 0;
    int16_t layer = 0;
    // Members count from 0 in the order they were selected: the line, then the circle, each with
    // the layer it was drawn on. An index past either end is refused, and so is an instance given
    // in place of its master.
    EXPECT_EQ(KroGetMemberType(master, 0, &member, &layer), 1);
    EXPECT_EQ(layer, 2);
    EXPECT_EQ(KroGetMemberType(master, 1, &member, &layer), 2);
    EXPECT_EQ(layer, 3);
    EXPECT_EQ(KroGetMemberType(master, 2, &member, &layer), KRO_ERROR);
    EXPECT_EQ(KroGetMemberType(master, -1, &member, &layer), KRO_ERROR);
    EXPECT_EQ(KroGetMemberType(inst, 0, &member, &layer), KRO_ERROR);
}

TEST_F(SymbolApi, MakeSymRefusals) {
    const KRO_DDD_POINT base{0, 0, 0};
    // Nothing is selected yet, so there is nothing to write. The second call has an object but
    // asks for a group, which this call does not make.
    EXPECT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, dir_.c_str(), "EMPTY.SYM"), KRO_ERROR);
    const object_id a = add_line(1, 0, 0, 10, 0);
    select({a});
    EXPECT_EQ(KroMakeSym(nullptr, KRO_2D_GROUP, &base, dir_.c_str(), "KIND.SYM"), KRO_ERROR);
    EXPECT_TRUE(live(a));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/EMPTY.SYM"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/KIND.SYM"));
}

TEST_F(SymbolApi, TooManyMembersWritesNothing) {
    // One node more than a master may hold, each at a place of its own: node 1234 goes to (234,
    // 1).
    for (int i = 0; i < group_max_members() + 1; ++i) select({add_node(1, i % 1000, i / 1000)});
    const KRO_DDD_POINT base{0, 0, 0};
    EXPECT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, dir_.c_str(), "BIG.SYM"), KRO_ERROR);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/BIG.SYM"));
    // The whole selection survives the refusal, so the caller can shorten it and try again.
    EXPECT_EQ(cur_krd->selection->count, group_max_members() + 1);
}

TEST_F(SymbolApi, MakeGroupScansAndNestedMasters) {
    const object_id a = add_line(1, 10, 10, 20, 10), b = add_line(1, 10, 20, 20, 20);
    select({a, b});
    const KRO_DDD_POINT base{10, 10, 0};
    const int32_t group = KroMakeGroup(nullptr, KRO_2D_GROUP, &base);
    ASSERT_GT(group, 0);
    EXPECT_FALSE(live(a));
    EXPECT_EQ(record_of(group)->page_kind, PAGE_GROUPS);
    EXPECT_EQ(members(group).size(), 2u);
    // The second line starts at y 20 and the base is at y 10, which leaves 10.
    EXPECT_EQ(record_of(members(group)[1])->pos_y, 10);  // relative to the base point
    const int32_t inst = KroPutInstance(group, &base, 1, 1, 1, 0, 0, 0, KRO_FALSE);
    ASSERT_GT(inst, 0);
    int32_t member = 0;
    int16_t layer = 0;

    // A symbol holding the group: its nested group master lies on the nested-group pages,
    // and a group scan answers both, while placing the nested one is refused.
    ASSERT_EQ(sym_make_file({inst}, 0, 0, dir_.c_str(), "HOLDER.SYM"), 0);
    const int32_t holder = KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), "HOLDER.SYM", KRO_TRUE);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(KroGetMemberType(holder, 0, &member, &layer), 6);
    const int32_t nested = instance_master(record_of(member));
    EXPECT_EQ(record_of(nested)->page_kind, PAGE_SYMBOL_GROUPS);
    EXPECT_EQ(KroPutInstance(nested, &base, 1, 1, 1, 0, 0, 0, KRO_FALSE), KRO_ERROR);

    ASSERT_EQ(KroMstrScanInit(KRO_2D_GROUP), KRO_OK);
    std::vector<int32_t> scanned;
    for (int32_t id; (id = KroMstrScan()) != KRO_ERROR;) scanned.push_back(id);
    // The group made directly comes first and the nested one after it; the list is compared in
    // scan order.
    EXPECT_EQ(scanned, (std::vector<int32_t>{group, nested}));
    ASSERT_EQ(KroMstrScanInit(KRO_2D_SYMBOL), KRO_OK);
    EXPECT_EQ(KroMstrScan(), holder);
    EXPECT_EQ(KroMstrScan(), KRO_ERROR);
    // An unknown kind is refused and leaves no scan open, so the next step answers the end at
    // once.
    EXPECT_EQ(KroMstrScanInit(9), KRO_ERROR);
    EXPECT_EQ(KroMstrScan(), KRO_ERROR);
}

// A failed group build (here: an object of the list that no longer exists) leaves no
// master and no copies, says so with message 3000 joined to 3150, and keeps the objects.
TEST_F(SymbolApi, AFailedGroupLeavesNothing) {
    const object_id a = add_line(1, 0, 0, 10, 0);
    // Counted after the line is added, so any master or copied member left by the failed build
    // would raise the number.
    const size_t before = stored_records();
    EXPECT_EQ(grp_make({a, 999999}, 0, 0), kNoMasterId);
    EXPECT_EQ(stored_records(), before);
    ASSERT_FALSE(shown_boxes().empty());
    EXPECT_EQ(shown_boxes().back(), "Error, cannot create-GROUP");
    EXPECT_TRUE(live(a));
}

}  // namespace
