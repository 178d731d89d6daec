#include <gtest/gtest.h>

#include "../store/drawing_fixture.h"
#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "core/memory.h"
#include "input/osl_ops.h"
#include "kro_constants.h"
#include "../settings/ctbr_recorder.h"
#include "../settings/ctbr_recorder.inc"  // the recording stand-in for Quillan's exports

namespace {

KRO_OSL_OBJECT item(object_id id, int16_t vertex = 0) { return KRO_OSL_OBJECT{id, vertex, 0}; }

int add(osl* list, object_id id, int16_t vertex = 0, int16_t check = 1) {
    const KRO_OSL_OBJECT o = item(id, vertex);
    return osl_add(list, &o, check);
}

int add_fixed(osl* list, object_id id, int16_t vertex = 0, int16_t check = 1) {
    const KRO_OSL_OBJECT o = item(id, vertex);
    return osl_add_fixed(list, &o, check);
}

int remove(osl* list, object_id id, int16_t vertex = 0) {
    const KRO_OSL_OBJECT o = item(id, vertex);
    return osl_remove(list, &o);
}

// Every entry a scan returns, with its vertex run.
std::vector<std::pair<object_id, std::vector<int>>> scan(osl* list) {
    std::vector<std::pair<object_id, std::vector<int>>> out;
    osl_scan_reset(list);
    int32_t id;
    int16_t n;
    while (osl_scan_next(list, &id, &n) == 0) {
        std::vector<int> run;
        for (int v; (v = osl_vertex_next(list)) != -99;) run.push_back(v);
        out.push_back({id, run});
    }
    return out;
}

using Entries = std::vector<std::pair<object_id, std::vector<int>>>;

struct Notice {
    int32_t event, a, b;
};
std::vector<Notice>& notices() {
    static std::vector<Notice> n;
    return n;
}
int32_t record_notice(int32_t event, osl*, int32_t a, int32_t b) {
    notices().push_back({event, a, b});
    return 0;
}

}  // namespace

class Lists : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        list = KroCreateLocalOsl(5, record_notice, 0x40 | 0x80 | 0x100);
        ASSERT_NE(list, nullptr);
        notices().clear();
        a = add_line(1, 0, 0, 10, 0);
        b = add_lineset(1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
        c = add_node(1, 5, 5);
    }
    osl* list = nullptr;
    object_id a = 0, b = 0, c = 0;
};

TEST_F(Lists, AddingWholeObjectsAndVertices) {
    EXPECT_EQ(add(list, a, 0, 1), 0);
    EXPECT_EQ(add(list, a, 0, 1), -99);  // already there
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(add(list, a, 0, 0), 0);    // no check: a second entry
    EXPECT_EQ(list->count, 2);
    const KRO_OSL_OBJECT v5 = item(b, 5), v3 = item(b, 3), v3again = item(b, 3);
    EXPECT_EQ(osl_add(list, &v5, 1), 0);
    EXPECT_EQ(osl_add(list, &v3, 1), 0);
    EXPECT_EQ(osl_add(list, &v3again, 1), -99);
    EXPECT_EQ(scan(list), (Entries{{a, {}}, {a, {}}, {b, {3, 5}}}));
    EXPECT_EQ(osl_find(list, b, 3), 1);
    EXPECT_EQ(osl_find(list, b, 4), 45);
    EXPECT_EQ(osl_find(list, b, 0), 0);
    EXPECT_EQ(osl_find(list, b, -1), 1);
    EXPECT_EQ(osl_find(list, c, -1), 0);
    // Refused: no object, the free mark, an object the store does not know.
    EXPECT_EQ(add(list, 0, 0, 1), -99);
    EXPECT_EQ(add(list, -990, 0, 1), -99);
    EXPECT_EQ(add(list, c + 77, 0, 1), -99);
    EXPECT_EQ(add_fixed(list, c + 77, 0, 1), 0);
}

TEST_F(Lists, WholeAndVertexEntriesStayApart) {
    const KRO_OSL_OBJECT whole = item(b), v3 = item(b, 3), v4 = item(b, 4), v2 = item(b, 2);
    ASSERT_EQ(osl_add(list, &whole, 1), 0);
    EXPECT_EQ(osl_find(list, b, 3), 0);  // a whole-object entry asked for a vertex
    ASSERT_EQ(osl_add(list, &v3, 1), 0);  // a second entry for the object
    ASSERT_EQ(osl_add(list, &v4, 1), 0);  // joins the vertex entry
    EXPECT_EQ(scan(list), (Entries{{b, {}}, {b, {3, 4}}}));

    // A whole object added to a list that holds only its vertices gets its own entry;
    // the vertex run is left as it was.
    osl* other = KroCreateLocalOsl(5, nullptr, 0);
    ASSERT_EQ(osl_add(other, &v4, 1), 0);
    ASSERT_EQ(osl_add(other, &v2, 1), 0);
    ASSERT_EQ(osl_add(other, &whole, 1), 0);
    EXPECT_EQ(scan(other), (Entries{{b, {2, 4}}, {b, {}}}));
    EXPECT_EQ(osl_add(other, &whole, 1), -99);
    EXPECT_EQ(KroFreeLocalOsl(other), KRO_OK);
    EXPECT_EQ(KroFreeLocalOsl(other), KRO_ERROR);
}

TEST_F(Lists, RemovingObjectsAndVertices) {
    const KRO_OSL_OBJECT v3 = item(b, 3), v5 = item(b, 5), v4 = item(b, 4);
    osl_add(list, &v3, 1);
    osl_add(list, &v5, 1);
    add(list, a, 0, 1);
    EXPECT_EQ(osl_remove(list, &v4), -99);  // not selected: nothing changes
    EXPECT_EQ(scan(list), (Entries{{b, {3, 5}}, {a, {}}}));
    EXPECT_EQ(osl_remove(list, &v3), 0);
    EXPECT_EQ(scan(list), (Entries{{b, {5}}, {a, {}}}));
    EXPECT_EQ(osl_remove(list, &v5), 0);  // its last vertex: the entry goes
    EXPECT_EQ(scan(list), (Entries{{a, {}}}));
    EXPECT_EQ(list->free, list->capacity - 1);
    EXPECT_EQ(remove(list, a), 0);
    EXPECT_EQ(list->count, 0);
}

TEST_F(Lists, ArraysGrowByAThousand) {
    osl* big = KroCreateLocalOsl(5, nullptr, 0);
    for (int i = 0; i < 1001; ++i) ASSERT_EQ(add_fixed(big, 1000 + i, 0, 0), 0);
    EXPECT_EQ(big->capacity, 2000);
    EXPECT_EQ(big->count, 1001);
    EXPECT_EQ(big->free, 999);
    for (int v = 1; v <= 1001; ++v) {
        const KRO_OSL_OBJECT vi = item(b, static_cast<int16_t>(1002 - v));
        ASSERT_EQ(osl_add_fixed(big, &vi, 1), 0);
    }
    EXPECT_GE(big->vcapacity, 2000);
    const Entries e = scan(big);
    ASSERT_EQ(e.size(), 1002u);
    EXPECT_EQ(e.back().second.size(), 1001u);
    EXPECT_TRUE(std::is_sorted(e.back().second.begin(), e.back().second.end()));
    KroFreeLocalOsl(big);
}

TEST_F(Lists, SmallListsDoubleUntilTheyReachTheUsualStep) {
    osl* small = osl_new_sized(0, 8);
    ASSERT_NE(osl_register(small, 5, nullptr, 0), nullptr);
    for (int i = 0; i < 1100; ++i) ASSERT_EQ(add_fixed(small, 1000 + i, 0, 0), 0);
    // 8, 16, ... 1024, then a thousand at a time.
    EXPECT_EQ(small->capacity, 2024);
    EXPECT_EQ(small->count, 1100);
    EXPECT_EQ(small->free, 924);
    for (int v = 1; v <= 40; ++v) {
        const KRO_OSL_OBJECT vi = item(b, static_cast<int16_t>(41 - v));
        ASSERT_EQ(osl_add_fixed(small, &vi, 1), 0);
    }
    const Entries e = scan(small);
    ASSERT_EQ(e.size(), 1101u);
    EXPECT_EQ(e.back().second.size(), 40u);
    EXPECT_TRUE(std::is_sorted(e.back().second.begin(), e.back().second.end()));
    EXPECT_EQ(KroFreeLocalOsl(small), KRO_OK);
}

// Registrations leave the drawing's chain from any place in it, the newest of a list
// registered twice first, and the chain stays whole in both directions.
TEST_F(Lists, UnregisteringFromAnyPlaceKeepsTheChainWhole) {
    osl* lists[4];
    for (osl*& l : lists) l = KroCreateLocalOsl(5, nullptr, 0);
    osl_reg_node* twice = osl_register(lists[1], 7, nullptr, 0);
    ASSERT_NE(twice, nullptr);
    auto chain = [] {
        std::vector<const osl*> out;
        const osl_reg_node* last = nullptr;
        for (const osl_reg_node* n = cur_krd->registered; n != nullptr; n = n->next) {
            EXPECT_EQ(n->prev, last);
            last = n;
            out.push_back(n->list);
        }
        return out;
    };
    EXPECT_EQ(chain(), (std::vector<const osl*>{lists[1], lists[3], lists[2], lists[1], lists[0], list}));
    ASSERT_EQ(osl_unregister(lists[1]), 0);  // the newest, at the head, goes
    EXPECT_EQ(chain(), (std::vector<const osl*>{lists[3], lists[2], lists[1], lists[0], list}));
    EXPECT_EQ(cur_krd->registered->colour, 5);
    ASSERT_EQ(osl_unregister(lists[2]), 0);  // from the middle
    ASSERT_EQ(osl_unregister(list), 0);      // the oldest, at the tail
    EXPECT_EQ(chain(), (std::vector<const osl*>{lists[3], lists[1], lists[0]}));
    EXPECT_EQ(osl_unregister(lists[2]), -99);
    EXPECT_TRUE(osl_is_registered(lists[1]));
    for (osl* l : {lists[3], lists[1], lists[0]}) EXPECT_EQ(KroFreeLocalOsl(l), KRO_OK);
    EXPECT_TRUE(chain().empty());
    osl_delete(lists[2]);
    osl_delete(list);
    list = KroCreateLocalOsl(5, record_notice, 0x40 | 0x80 | 0x100);
}

TEST_F(Lists, ScansRunInSlotOrder) {
    for (object_id id : {a, b, c}) add(list, id, 0, 1);
    remove(list, a);
    EXPECT_EQ(scan(list), (Entries{{b, {}}, {c, {}}}));
    // An object added during a scan into a slot before the scan position is not returned.
    osl_scan_reset(list);
    int32_t id;
    int16_t n;
    ASSERT_EQ(osl_scan_next(list, &id, &n), 0);
    EXPECT_EQ(id, b);
    const object_id d = add_node(1, 9, 9);
    add(list, d, 0, 1);  // takes a's old slot 0
    ASSERT_EQ(osl_scan_next(list, &id, &n), 0);
    EXPECT_EQ(id, c);
    EXPECT_EQ(osl_scan_next(list, &id, &n), -99);
}

TEST_F(Lists, NoticesReachRegisteredListsOncePerList) {
    const object_id copy = obj_duplicate(a, 0, 0);
    add(list, a, 0, 0);
    add(list, a, 0, 0);  // two entries of one object
    osl* silent = KroCreateLocalOsl(5, record_notice, 0);
    add(silent, a, 0, 1);

    EXPECT_EQ(osl_rename_object(a, copy), 0);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0].event, 256);
    EXPECT_EQ(notices()[0].a, a);
    EXPECT_EQ(notices()[0].b, copy);
    EXPECT_EQ(scan(list), (Entries{{copy, {}}, {copy, {}}}));
    EXPECT_EQ(scan(silent), (Entries{{copy, {}}}));  // followed without a callback

    notices().clear();
    obj_mark_modified(record_of(copy));
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0].event, 128);
    notices().clear();
    ASSERT_EQ(obj_remove(copy), 0);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0].event, 64);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(silent->count, 0);
    EXPECT_EQ(osl_rename_object(-5, copy), -99);  // an object still being built
    EXPECT_EQ(osl_rename_object(b, b + 999), -99);  // an unknown new object
}

namespace {
// Which lists heard a notice, in order.
std::vector<const osl*>& heard() {
    static std::vector<const osl*> h;
    return h;
}
int32_t record_list(int32_t, osl* l, int32_t, int32_t) {
    heard().push_back(l);
    return 0;
}
}  // namespace

// A notice reaches exactly the registered lists holding the object, newest registration
// first, however the object came into the list and whatever happened to the lists since.
TEST_F(Lists, NoticesReachTheListsHoldingTheObjectThroughEveryChangeOfTheLists) {
    constexpr int kAll = 0x40 | 0x80 | 0x100;
    const auto changed = [&](object_id id) {
        heard().clear();
        obj_mark_modified(record_of(id));
        return heard();
    };
    osl* older = KroCreateLocalOsl(5, record_list, kAll);
    osl* newer = KroCreateLocalOsl(5, record_list, kAll);
    add(older, a, 0, 1);
    add(newer, a, 0, 1);
    EXPECT_EQ(changed(a), (std::vector<const osl*>{newer, older}));
    EXPECT_TRUE(changed(c).empty());

    // Filled before it was registered.
    osl* late = osl_new(0);
    add(late, c, 0, 1);
    ASSERT_NE(osl_register(late, 5, record_list, kAll), nullptr);
    EXPECT_EQ(changed(c), (std::vector<const osl*>{late}));

    // Removed, cleared, unregistered, freed: no longer told.
    ASSERT_EQ(remove(newer, a), 0);
    EXPECT_EQ(changed(a), (std::vector<const osl*>{older}));
    ASSERT_EQ(osl_clear(older), 0);
    EXPECT_TRUE(changed(a).empty());
    add(older, a, 0, 1);
    ASSERT_EQ(osl_unregister(late), 0);
    EXPECT_TRUE(changed(c).empty());
    EXPECT_EQ(scan(late), (Entries{{c, {}}}));
    osl_delete(late);
    ASSERT_EQ(KroFreeLocalOsl(older), KRO_OK);
    EXPECT_TRUE(changed(a).empty());
    osl* fresh = KroCreateLocalOsl(5, record_list, kAll);  // may reuse a freed list's place
    EXPECT_TRUE(changed(a).empty());
    add(fresh, a, 0, 1);
    EXPECT_EQ(changed(a), (std::vector<const osl*>{fresh}));

    // Renamed entries are told under the new id only.
    const object_id copy = obj_duplicate(a, 0, 0);
    heard().clear();
    ASSERT_EQ(osl_rename_object(a, copy), 0);
    EXPECT_EQ(heard(), (std::vector<const osl*>{fresh}));
    EXPECT_TRUE(changed(a).empty());
    EXPECT_EQ(changed(copy), (std::vector<const osl*>{fresh}));

    // Entries brought back wholesale, or freed in place behind the list's back.
    osl* sel = cur_krd->selection;
    add(sel, b, 0, 1);
    add(sel, c, 0, 1);
    ASSERT_EQ(remove(sel, c), 0);  // the previous selection holds b and c
    ASSERT_EQ(osl_restore_previous(newer), 0);
    EXPECT_EQ(changed(b), (std::vector<const osl*>{newer}));
    EXPECT_EQ(changed(c), (std::vector<const osl*>{newer}));
    newer->entries[0].id = kOslFree;
    newer->count--;
    newer->free++;
    EXPECT_EQ(changed(b), (std::vector<const osl*>{}));
    EXPECT_EQ(changed(c), (std::vector<const osl*>{newer}));

    // A list registered twice hears each notice twice, as its two registrations ask.
    ASSERT_NE(osl_register(fresh, 5, record_list, kAll), nullptr);
    EXPECT_EQ(changed(copy), (std::vector<const osl*>{fresh, fresh}));
    ASSERT_EQ(osl_unregister(fresh), 0);
    EXPECT_EQ(changed(copy), (std::vector<const osl*>{fresh}));
    EXPECT_EQ(changed(c), (std::vector<const osl*>{newer}));

    // Removing the object empties every list that held it.
    heard().clear();
    ASSERT_EQ(obj_remove(copy), 0);
    EXPECT_EQ(heard(), (std::vector<const osl*>{fresh}));
    EXPECT_EQ(fresh->count, 0);
    EXPECT_TRUE(changed(c).size() == 1);
}

// An object held in several entries of one list (added without the duplicate check,
// and a vertex entry beside them): renaming, removing and freeing them one by one, from
// the front, the middle and the end of the list, keeps every entry found and the list
// told of the object until its last entry goes.
TEST_F(Lists, AnObjectInSeveralEntriesIsFollowedUntilItsLastEntryGoes) {
    constexpr int kAll = 0x40 | 0x80 | 0x100;
    osl* several = KroCreateLocalOsl(5, record_list, kAll);
    const auto changed = [&](object_id id) {
        heard().clear();
        obj_mark_modified(record_of(id));
        return heard();
    };
    for (object_id id : {a, a, c, a}) ASSERT_EQ(add(several, id, 0, 0), 0);
    ASSERT_EQ(add(several, b, 2, 1), 0);
    ASSERT_EQ(add(several, b, 0, 0), 0);
    const object_id copy = obj_duplicate(a, 0, 0);
    ASSERT_EQ(osl_rename_object(a, copy), 0);
    EXPECT_EQ(scan(several), (Entries{{copy, {}}, {copy, {}}, {c, {}}, {copy, {}}, {b, {2}}, {b, {}}}));
    EXPECT_EQ(osl_find(several, a, 0), 0);
    EXPECT_EQ(changed(copy), (std::vector<const osl*>{several}));

    // The middle one freed in place (as dropping objects of hidden layers does), then the
    // first; the last goes through the list.
    for (int slot : {1, 0}) {
        several->entries[slot].id = kOslFree;
        several->count--;
        several->free++;
        EXPECT_EQ(changed(copy), (std::vector<const osl*>{several})) << slot;
    }
    EXPECT_EQ(scan(several), (Entries{{c, {}}, {copy, {}}, {b, {2}}, {b, {}}}));
    ASSERT_EQ(remove(several, copy), 0);
    EXPECT_EQ(osl_find(several, copy, 0), 0);
    EXPECT_TRUE(changed(copy).empty());

    // The vertex entry and the whole-object entry of b are renamed and removed together.
    const object_id b2 = obj_duplicate(b, 0, 0);
    ASSERT_EQ(osl_rename_object(b, b2), 0);
    EXPECT_EQ(scan(several), (Entries{{c, {}}, {b2, {2}}, {b2, {}}}));
    EXPECT_EQ(changed(b2), (std::vector<const osl*>{several}));
    ASSERT_EQ(remove(several, b2), 0);
    EXPECT_EQ(scan(several), (Entries{{c, {}}}));
    EXPECT_TRUE(changed(b2).empty());
    EXPECT_EQ(changed(c), (std::vector<const osl*>{several}));
    ASSERT_EQ(KroFreeLocalOsl(several), KRO_OK);
}

TEST_F(Lists, ReplacedLineSetsKeepTheirVerticesByCoordinates) {
    // b has six vertices (0,0) .. (5,5); the new line set has a vertex more, in front.
    const object_id longer = add_lineset(1, {{9, 9}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    const object_id same = add_lineset(1, {{5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}, {0, 0}});
    for (int16_t v : {2, 5, 6}) add(list, b, v, 1);
    osl_rename_object(b, longer);
    EXPECT_EQ(scan(list), (Entries{{longer, {3, 6, 7}}}));
    // The same vertex count: the numbers stay even though the points moved.
    osl_clear(list);
    for (int16_t v : {2, 5}) add(list, b, v, 1);
    osl_rename_object(b, same);
    EXPECT_EQ(scan(list), (Entries{{same, {2, 5}}}));
    // A single selected vertex is never re-mapped.
    osl_clear(list);
    add(list, b, 2, 1);
    osl_rename_object(b, longer);
    EXPECT_EQ(scan(list), (Entries{{longer, {2}}}));
    // Two old vertices on one point map to one new vertex; the run stays ascending.
    const object_id folded = add_lineset(1, {{5, 5}, {0, 0}, {5, 5}});
    const object_id merged = add_lineset(1, {{0, 0}, {5, 5}});
    osl_clear(list);
    for (int16_t v : {1, 2, 3}) add(list, folded, v, 1);
    osl_rename_object(folded, merged);
    EXPECT_EQ(scan(list), (Entries{{merged, {1, 2}}}));
}

TEST_F(Lists, DeletingAnObjectTakesItOutOfTheSelection) {
    osl* sel = cur_krd->selection;
    add(sel, a, 0, 1);
    add(sel, c, 0, 1);
    app->selection_changed = 0;
    EXPECT_EQ(obj_set_flag(a, OBJ_DELETED, 1), OBJ_DELETED);
    EXPECT_EQ(scan(sel), (Entries{{c, {}}}));
    // Replace-and-delete: the selection holds the new object, the old one is deleted.
    const object_id copy = obj_duplicate(c, 0, 0);
    EXPECT_EQ(osl_replace_and_delete(c, copy, 0, 0), OBJ_DELETED);
    EXPECT_EQ(scan(sel), (Entries{{copy, {}}}));
    object_header* r = nullptr;
    EXPECT_EQ(obj_get(c, &r), kStoreOff);
    EXPECT_EQ(app->osl_replacing, 0);
}

TEST_F(Lists, PreviousSelectionBelongsToTheDrawingsSelection) {
    osl* sel = cur_krd->selection;
    add(sel, a, 0, 1);
    add(sel, b, 4, 1);
    app->view_has_focus = 1;
    EXPECT_EQ(osl_clear(sel), 0);
    // The selection changed: the menu refresh greyed the commands that need one.
    EXPECT_EQ(app->selection_changed, 0);
    EXPECT_EQ(ctbr_record::enabled(1120), 0);
    app->view_has_focus = 0;
    EXPECT_EQ(sel->count, 0);
    // Changes to a private list leave the user's previous selection alone.
    add(list, c, 0, 1);
    remove(list, c);
    osl_clear(list);
    EXPECT_EQ(osl_restore_previous(sel), 0);
    EXPECT_EQ(scan(sel), (Entries{{a, {}}, {b, {4}}}));
    EXPECT_EQ(sel->flags, kOslHighlighted);  // the list keeps its own flags

    osl* fresh = KroCreateLocalOsl(5, nullptr, 0);
    mem_free(cur_krd->previous_selection);
    cur_krd->previous_selection = nullptr;
    EXPECT_EQ(osl_restore_previous(fresh), -99);
    KroFreeLocalOsl(fresh);
}

// Adding looks objects up by id and finds the first free slot without walking the list;
// the lookup must follow every way the entries change, and keep the slot order.
TEST_F(Lists, TheIdLookupFollowsEveryChangeOfTheEntries) {
    osl* sel = cur_krd->selection;
    for (object_id id : {a, b, c}) ASSERT_EQ(add(sel, id, 0, 1), 0);
    EXPECT_EQ(add(sel, b, 0, 1), -99);
    ASSERT_EQ(remove(sel, a), 0);
    const object_id d = add_node(1, 8, 8);
    ASSERT_EQ(add(sel, d, 0, 1), 0);  // the first free slot: a's
    EXPECT_EQ(scan(sel), (Entries{{d, {}}, {b, {}}, {c, {}}}));
    EXPECT_EQ(add(sel, a, 0, 1), 0);
    EXPECT_EQ(add(sel, a, 0, 1), -99);

    // Brought back wholesale: the lookup answers for the restored entries.
    ASSERT_EQ(remove(sel, a), 0);  // keeps {d, b, c, a} as the previous selection
    EXPECT_EQ(add(sel, a, 0, 1), 0);
    ASSERT_EQ(osl_clear(sel), 0);
    EXPECT_EQ(add(sel, a, 0, 1), 0);
    ASSERT_EQ(osl_restore_previous(sel), 0);
    EXPECT_EQ(scan(sel), (Entries{{d, {}}, {b, {}}, {c, {}}, {a, {}}}));
    for (object_id id : {a, b, c, d}) EXPECT_EQ(add(sel, id, 0, 1), -99);

    // An entry freed in place (as dropping objects of hidden layers does) is seen.
    sel->entries[1].id = kOslFree;
    sel->count--;
    sel->free++;
    EXPECT_EQ(osl_find(sel, b, 0), 0);
    EXPECT_EQ(add(sel, b, 0, 1), 0);
    EXPECT_EQ(scan(sel), (Entries{{d, {}}, {b, {}}, {c, {}}, {a, {}}}));

    // A replaced object is found by its new id only.
    const object_id copy = obj_duplicate(c, 0, 0);
    ASSERT_EQ(osl_rename_object(c, copy), 0);
    EXPECT_EQ(osl_find(sel, c, 0), 0);
    EXPECT_EQ(osl_find(sel, copy, 0), 1);
    EXPECT_EQ(add(sel, copy, 0, 1), -99);
    EXPECT_EQ(add(sel, c, 0, 1), 0);
}

// Objects on locked layers leave the list with one message for all of them; the list as
// it was is the previous selection.
TEST_F(Lists, DroppingLockedObjectsSaysSoOnce) {
    osl* sel = cur_krd->selection;
    const object_id d = add_node(3, 7, 7), e = add_line(3, 0, 0, 5, 5);
    for (object_id id : {a, d, b, e}) ASSERT_EQ(add(sel, id, 0, 1), 0);
    cur_krd->layers[3].locked = 1;
    shown_boxes().clear();
    EXPECT_EQ(osl_drop_locked(sel), 0);
    EXPECT_EQ(scan(sel), (Entries{{a, {}}, {b, {}}}));
    EXPECT_EQ(shown_boxes(), (std::vector<std::string>{"Objects on locked layers are not processed."}));
    EXPECT_EQ(add(sel, d, 0, 1), 0);  // the list still finds its free slots
    ASSERT_EQ(osl_restore_previous(sel), 0);
    EXPECT_EQ(scan(sel), (Entries{{a, {}}, {d, {}}, {b, {}}, {e, {}}}));
    // Nothing locked: nothing said.
    cur_krd->layers[3].locked = 0;
    shown_boxes().clear();
    EXPECT_EQ(osl_drop_locked(sel), 0);
    EXPECT_EQ(sel->count, 4);
    EXPECT_TRUE(shown_boxes().empty());
}

// A flag set on every listed object, the vertex entries too; the deleted flag takes the
// objects out of the list, and one Undo brings them all back.
TEST_F(Lists, MarkingDeletedActsOnEveryEntryInOneUndoStep) {
    osl* sel = cur_krd->selection;
    add(sel, a, 0, 1);
    add(sel, b, 3, 1);
    add(sel, c, 0, 1);
    EXPECT_EQ(osl_mark_deleted(sel), 0);
    for (object_id id : {a, b, c}) EXPECT_EQ(obj_set_flag(id, OBJ_DELETED, 4), OBJ_DELETED) << id;
    EXPECT_EQ(sel->count, 0);
}
