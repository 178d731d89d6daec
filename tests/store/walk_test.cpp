/*
 * Checks which objects the page, layer and definition walks return, in what order, and how the
 * filter modes and object flags narrow them. A test adds objects through the fixture, picks a
 * filter mode and sometimes a display order, then compares the ids gathered by walk_all with an
 * exact list. The restart flag and display order live in app and the layer table hangs off
 * cur_krd, so a setting holds for later walks in the same test until it is changed. The last test
 * calls the layer check directly on a drawing built on the stack.
 */
#include <gtest/gtest.h>

#include "drawing_fixture.h"

using Walks = DrawingTest;

namespace {

// Calls next until it returns nonzero, so a walk that never reports its end would hang the test.
// With with_deleted left at 0, flagged records are expected to be left out.
std::vector<object_id> walk_all(int (*next)(object_header**, int), int with_deleted = 0) {
    std::vector<object_id> ids;
    // Raised once, before the loop, so that each list starts from the first record even when an
    // earlier walk has already run to its end.
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (next(&r, with_deleted) == 0) ids.push_back(r->segid);
    return ids;
}

}  // namespace

TEST_F(Walks, PageOrderVisitsEveryRecordAndTheFinalNode) {
    const object_id a = add_circle(2, 0, 0, 5);
    const object_id b = add_node(1, 0, 0);
    const object_id c = add_node(2, 1, 1);  // the last record of its page is a bare 72-byte node
    const object_id d = add_line(1, 0, 0, 1, 1);
    walk_filter_all(0);
    // Records come grouped by page, not in the order they were added: a and c share layer 2, whose
    // page comes first because a was added first, then b and d of layer 1.
    EXPECT_EQ(walk_all(obj_walk_next), (std::vector<object_id>{a, c, b, d}));
    obj_set_flag(a, OBJ_DELETED, 1);
    // The purge flag hides a record just as the deleted flag does, and with_deleted brings both
    // back in their old places.
    obj_set_flag(d, OBJ_PURGE, 1);
    EXPECT_EQ(walk_all(obj_walk_next), (std::vector<object_id>{c, b}));
    EXPECT_EQ(walk_all(obj_walk_next, 1), (std::vector<object_id>{a, c, b, d}));
    // Definitions are not on layer pages.
    add_object(10, 0, 2000, 0, 0);
    EXPECT_EQ(walk_all(obj_walk_next), (std::vector<object_id>{c, b}));
}

TEST_F(Walks, EveryLayerIsWalkedWithNoModeOrInTheAllLayersMode) {
    const object_id low = add_node(1, 0, 0);
    const object_id at256 = add_node(256, 0, 0);
    const object_id at300 = add_circle(300, 0, 0, 4);
    walk_filter_all(0);
    EXPECT_EQ(walk_all(obj_walk_next), (std::vector<object_id>{low, at256, at300}));
    walk_filter_all(1);
    EXPECT_EQ(walk_all(obj_walk_next), (std::vector<object_id>{low, at256, at300}));
    app->display_order = DISPLAY_ORDER_FORWARD;
    EXPECT_EQ(walk_all(obj_walk_next_by_layer), (std::vector<object_id>{low, at256, at300}));
    app->display_order = DISPLAY_ORDER_BACKWARD;
    // Going backward turns the layer numbers round: 300, 256, 1.
    EXPECT_EQ(walk_all(obj_walk_next_by_layer), (std::vector<object_id>{at300, at256, low}));
    // The display's filters keep to the drawing's own layers.
    walk_filter_displayed(1);
    EXPECT_EQ(walk_all(obj_walk_next_by_layer), (std::vector<object_id>{low}));
}

TEST_F(Walks, LayerFiltersOfThePageWalk) {
    const object_id shown = add_node(1, 0, 0);
    const object_id hidden = add_node(2, 0, 0);
    const object_id locked = add_node(3, 0, 0);
    cur_krd->layers[2].visible = 0;
    cur_krd->layers[3].selectable = 0;
    // Layer 3 is now visible but locked and not selectable, and layer 2 the reverse, so each
    // filter below must look at its own setting to give the right list.
    cur_krd->layers[3].locked = 1;
    walk_filter_displayed(1);
    EXPECT_EQ(walk_all(obj_walk_next), (std::vector<object_id>{shown, locked}));
    walk_filter_selectable(1);
    EXPECT_EQ(walk_all(obj_walk_next), (std::vector<object_id>{shown, hidden}));
    walk_filter_all(1);
    EXPECT_EQ(walk_all(obj_walk_next), (std::vector<object_id>{shown, hidden, locked}));
}

TEST_F(Walks, LayerOrderForwardBackwardAndFilters) {
    // Layers are filled in the order 3, 1, 2, so a walk that merely followed insertion order would
    // fail the comparisons below.
    const object_id l3 = add_node(3, 0, 0);
    const object_id l1 = add_node(1, 0, 0);
    const object_id l2 = add_node(2, 0, 0);
    const object_id l1b = add_circle(1, 0, 0, 1);
    cur_krd->layers[2].visible = 0;

    walk_filter_all(0);  // no mode on: the layer walk returns nothing
    app->display_order = DISPLAY_ORDER_FORWARD;
    EXPECT_TRUE(walk_all(obj_walk_next_by_layer).empty());

    walk_filter_all(1);  // the all-layers mode visits hidden layers too
    EXPECT_EQ(walk_all(obj_walk_next_by_layer), (std::vector<object_id>{l1, l1b, l2, l3}));
    app->display_order = DISPLAY_ORDER_BACKWARD;
    // Only the layers are reversed. Within layer 1 the records keep their forward order, l1 before
    // l1b.
    EXPECT_EQ(walk_all(obj_walk_next_by_layer), (std::vector<object_id>{l3, l2, l1, l1b}));

    walk_filter_displayed(1);
    EXPECT_EQ(walk_all(obj_walk_next_by_layer), (std::vector<object_id>{l3, l1, l1b}));
    app->display_order = DISPLAY_ORDER_FORWARD;
    EXPECT_EQ(walk_all(obj_walk_next_by_layer), (std::vector<object_id>{l1, l1b, l3}));

    // The general walk in display order shows the displayed layers.
    walk_filter_all(0);
    app->display_order = DISPLAY_ORDER_BACKWARD;
    // l2 is missing although no filter mode is on, because its layer 2 is hidden.
    EXPECT_EQ(walk_all(obj_walk_next), (std::vector<object_id>{l3, l1, l1b}));
}

TEST_F(Walks, DefinitionWalkVisitsTheDefinitionPages) {
    add_node(1, 0, 0);
    const object_id sym = add_object(10, 0, 2000, 0, 0);
    const object_id grp = add_object(10, 0, 1000, 0, 0);
    const object_id aux = add_object(13, 0, 4000, 0, 0);
    const object_id gone = add_object(10, 0, 2000, 1, 1);
    obj_set_flag(gone, OBJ_DELETED, 1);
    walk_filter_all(0);
    EXPECT_TRUE(walk_all(obj_walk_next_master).empty());  // no mode on
    walk_filter_displayed(1);
    EXPECT_EQ(walk_all(obj_walk_next_master), (std::vector<object_id>{sym, grp, aux}));
    // The deleted definition was added last but comes second, next to sym, which has the same
    // first three arguments. The walk groups definitions by kind rather than by age.
    EXPECT_EQ(walk_all(obj_walk_next_master, 1), (std::vector<object_id>{sym, gone, grp, aux}));
}

// A nonzero result from layer_walk_test means the layer is skipped.
TEST(LayerWalkTest, WhichLayersAreSkipped) {
    krd d{};
    layer_entry layers[kLayerCount] = {};
    d.layers = layers;
    d.layer_count = kLayerCount;
    layers[5] = layer_entry{0, 0, 0, 0, -1, -1, 0, 1, 0, 0};  // shown, not selectable
    layers[6] = layer_entry{0, 0, 0, 0, -1, -1, 0, 0, 1, 0};  // hidden, selectable
    krd* saved = cur_krd;
    cur_krd = &d;
    struct Case {
        int selectable, displayed, all, layer, skip;
    };
    // In {1, 0, 0, 5, 1} the selectable mode is on and layer 5 is not selectable, so it is
    // skipped; {1, 1, 1, 5, 0} keeps it because the all-layers mode overrides the other two. Layer
    // 0 is skipped in the all-layers mode but not when no mode is on.
    const Case cases[] = {
        // With no mode on nothing is skipped; the all-layers mode takes the layers
        // outside the drawing's (256-999) too, the others do not.
        {0, 0, 0, 0, 0}, {0, 0, 1, 0, 1}, {0, 0, 0, 256, 0}, {0, 0, 0, 300, 0},
        {1, 1, 1, 300, 0}, {1, 0, 0, 300, 1}, {0, 1, 0, 300, 1},
        {0, 0, 0, 5, 0}, {1, 0, 0, 5, 1}, {0, 1, 0, 5, 0},   {0, 1, 0, 6, 1},
        {1, 0, 0, 6, 0}, {1, 1, 1, 5, 0}, {1, 1, 1, 6, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer_walk_test(c.selectable, c.displayed, c.all, c.layer) != 0, c.skip != 0) << c.layer;
    // d and layers end with this function, so the global must be put back before it returns. The
    // checks above are EXPECTs, which do not leave early and skip this line.
    cur_krd = saved;
}
