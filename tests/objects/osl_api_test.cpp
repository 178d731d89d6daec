// The interface's selection lists: items by position over vertex runs, the look-up of
// adds, the codes of the edge cases, and private lists (a macro may register no callback).
#include <gtest/gtest.h>

#include "../store/drawing_fixture.h"
#include "store/osl_interface.h"
#include "kro_constants.h"

namespace {

// Each test builds private lists through the interface, fills them with line sets of the fixture's
// drawing, checks counts and return codes, and frees the lists before it ends. Where a test must
// see how a list was registered, it reads cur_krd->registered directly.
class OslApi : public DrawingTest {};

// Only its address matters: the last test registers it and compares the stored pointer.
int32_t never_called(int32_t, osl*, int32_t, int32_t) { return 0; }

TEST_F(OslApi, ItemsCountVertexRuns) {
    const object_id a = add_lineset(1, {{0, 0}, {10, 0}});
    // Seven vertices make 7 a valid vertex and leave a gap between it and 3, so the run of b holds
    // two separate picks.
    const object_id b = add_lineset(1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
    osl* l = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    ASSERT_NE(l, nullptr);
    const KRO_OSL_OBJECT wa{a, 0, 0}, b3{b, 3, 0}, b7{b, 7, 0};
    ASSERT_EQ(KroOslAdd(l, &wa, KRO_TRUE), KRO_OK);
    ASSERT_EQ(KroOslAdd(l, &b3, KRO_TRUE), KRO_OK);
    ASSERT_EQ(KroOslAdd(l, &b7, KRO_TRUE), KRO_OK);  // joins b's run
    // The count goes by objects, not vertices: a is one and b with its vertices 3 and 7 the other,
    // though the positions below reach 2.
    EXPECT_EQ(KroOslCount(l), 2);
    KRO_OSL_OBJECT got{};
    // Positions start at 0 and step through the vertices of a run: 0 is a as a whole, 1 and 2 are
    // vertices 3 and 7 of b, and 3 and -1 lie outside.
    struct Case {
        int32_t n;
        int16_t result;
        int32_t sid;
        int16_t vid;
    } cases[] = {{0, KRO_OK, a, 0}, {1, KRO_OK, b, 3}, {2, KRO_OK, b, 7}, {3, KRO_ERROR, 0, 0}, {-1, KRO_ERROR, 0, 0}};
    for (const Case& c : cases) {
        got = KRO_OSL_OBJECT{0, 0, 0};
        ASSERT_EQ(KroOslItem(l, c.n, &got), c.result) << c.n;
        if (c.result == KRO_OK) {
            EXPECT_EQ(got.sid, c.sid) << c.n;
            EXPECT_EQ(got.vid, c.vid) << c.n;
        }
    }
    // The scan and the vertex scan.
    KroOslScanInit(l);
    int32_t id = 0;
    int16_t vcount = 0;
    ASSERT_EQ(KroOslScan(l, &id, &vcount), KRO_OK);
    ASSERT_EQ(KroOslScan(l, &id, &vcount), KRO_OK);
    EXPECT_EQ(id, b);
    ASSERT_EQ(vcount, 2);
    // The vertex scan runs over the object the list scan returned last, so it has to follow the
    // KroOslScan that reached b.
    KroVslScanInit(l);
    EXPECT_EQ(KroVslScan(l), 3);
    EXPECT_EQ(KroVslScan(l), 7);
    EXPECT_EQ(KroVslScan(l), KRO_ERROR);
    EXPECT_EQ(KroOslScan(l, &id, &vcount), KRO_ERROR);
    EXPECT_EQ(KroFreeLocalOsl(l), KRO_OK);
}

TEST_F(OslApi, AddsAndTheirRefusals) {
    const object_id a = add_lineset(1, {{0, 0}, {10, 0}});
    osl* l = KroCreateLocalOsl(0, nullptr, 0);
    ASSERT_NE(l, nullptr);
    const KRO_OSL_OBJECT wa{a, 0, 0}, none{77 * 1000000 + 5, 0, 0}, zero{0, 0, 0};
    EXPECT_EQ(KroOslAdd(l, &wa, KRO_TRUE), KRO_OK);
    EXPECT_EQ(KroOslAdd(l, &wa, KRO_TRUE), KRO_ERROR);  // already there as a whole
    EXPECT_EQ(KroOslCount(l), 1);
    EXPECT_EQ(KroOslAdd(l, &wa, KRO_FALSE), KRO_OK);  // appended without looking
    EXPECT_EQ(KroOslCount(l), 2);
    EXPECT_EQ(KroOslAdd(l, &none, KRO_TRUE), KRO_ERROR);
    // Id 0 is refused even when the look-up is turned off.
    EXPECT_EQ(KroOslAdd(l, &zero, KRO_FALSE), KRO_ERROR);
    EXPECT_EQ(KroOslCount(l), 2);
    EXPECT_EQ(KroOslExists(l, a), KRO_TRUE);
    EXPECT_EQ(KroOslExists(nullptr, a), KRO_FALSE);  // empty selection
    // KRO_TRUE is not 1 here: a plain 1 is refused as a mode, while the constant is taken on the
    // next line.
    EXPECT_EQ(KroOslRedraw(l, 1), KRO_ERROR);
    EXPECT_EQ(KroOslRedraw(l, KRO_TRUE), KRO_OK);
    EXPECT_EQ(l->flags & kOslHighlighted, kOslHighlighted);
    EXPECT_EQ(cur_krd->registered->colour, KRO_OBJECT_COLOR);  // draw mode 0 is no mode
    // The 99 is there to show that the call clears qpad. One removal takes out both entries of a,
    // so the count falls from 2 to 0.
    KRO_OSL_OBJECT rm{a, 0, 99};
    EXPECT_EQ(KroOslRm(l, &rm), KRO_OK);
    EXPECT_EQ(rm.qpad, 0);
    EXPECT_EQ(KroOslCount(l), 0);
    // The drawing's own selection cannot be freed as a private list.
    EXPECT_EQ(KroFreeLocalOsl(cur_krd->selection), KRO_ERROR);
    EXPECT_EQ(KroFreeLocalOsl(l), KRO_OK);
}

TEST_F(OslApi, PrivateListsGrowByAThousand) {
    osl* l = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    const object_id a = add_lineset(1, {{0, 0}, {10, 0}});
    const KRO_OSL_OBJECT wa{a, 0, 0};
    // Adding without the look-up lets one object fill the list; entry 1001 is one more than a
    // block of a thousand holds.
    for (int i = 0; i < 1001; ++i) ASSERT_EQ(KroOslAdd(l, &wa, KRO_FALSE), KRO_OK);
    EXPECT_EQ(l->capacity, 2000);
    KroFreeLocalOsl(l);
}

// A macro holds numbers, not routines: only 0 registers a list.
TEST_F(OslApi, MacrosMayRegisterNoCallback) {
    // A nonzero number yields no list and leaves nothing registered.
    EXPECT_EQ(macro_create_local_osl(KRO_OBJECT_COLOR, 0x401000, KRO_REDRAW_OSL), nullptr);
    EXPECT_EQ(cur_krd->registered, nullptr);
    osl* l = macro_create_local_osl(KRO_OBJECT_COLOR, 0, KRO_REDRAW_OSL);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(cur_krd->registered->callback, nullptr);
    EXPECT_EQ(KroFreeLocalOsl(l), KRO_OK);
    // Native callers register a typed routine.
    osl* n = KroCreateLocalOsl(KRO_OBJECT_COLOR, never_called, OSL_EVENT_REMOVED);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(cur_krd->registered->callback, &never_called);
    KroFreeLocalOsl(n);
}

}  // namespace
