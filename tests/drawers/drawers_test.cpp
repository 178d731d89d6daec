// The object drawers: colour, style and weight from the arguments, the layer and the
// object; instances with their transforms, inheritance and display modes; filled areas;
// vertex display; nodes; linked objects; missing masters; drag images; pending keys.
#include "display/primitives.h"
#include "fonts/stroke_font.h"
#include "drawers_fixture.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "input/constraints.h"
#include "input/osl_ops.h"
#include "input/rubber_band.h"
#include "input/point3d_drag.h"
#include "input/rubber_band.h"
#include "lumerk.h"
#include "store/store.h"

namespace {

using scene::pen;

class Drawers : public DrawersTest {
protected:
    // Pixels of the colour index along screen row y from x0 to x1 (exclusive).
    int row_count(int y, int x0, int x1, int index) {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += pixel(x, y) == colour(index);
        return n;
    }
    int ink_count() { return window().count_not(background()); }
    // A horizontal line from (10, y) to (150, y): screen row 150 - y.
    object_id hline(const pen& p, int32_t y) { return scene::lineset(p, {{10, y}, {150, y}}); }
    static const std::string& last_status() { return fakes::get().status.back(); }
};

TEST_F(Drawers, ColourComesFromArgumentLayerObjectThenOne) {
    struct Case {
        int16_t layer_colour, object_colour;
        int argument, expected;
    } cases[] = {{0, 0, -1, 1}, {0, 5, -1, 5}, {6, 5, -1, 6}, {6, 5, 9, 9}, {6, 5, 1024 + 2, -1}};
    for (const Case& c : cases) {
        window().fill(background());
        layer(1, c.layer_colour);
        const object_id id = hline(pen{1, c.object_colour, 0, 0}, 75);
        ASSERT_EQ(draw_obj_2d_by_id(id, c.argument), 0);
        if (c.expected >= 0) {
            EXPECT_EQ(pixel(50, 75), colour(c.expected)) << c.layer_colour << " " << c.object_colour << " " << c.argument;
        } else {  // XOR of colour 2 over the background
            EXPECT_EQ(pixel(50, 75), (colour(2) ^ background()) & 0xFFFFFF);
        }
    }
    // -2 draws nothing; an unknown id is refused.
    window().fill(background());
    EXPECT_EQ(draw_obj_2d_by_id(hline(pen{1, 4, 0, 0}, 75), kNoDraw), 0);
    EXPECT_EQ(ink_count(), 0);
    EXPECT_EQ(draw_obj_2d_by_id(objid_make(999, 0), -1), -99);
}

TEST_F(Drawers, LayerStyleAndWeightOverrideTheObjects) {
    struct Case {
        int16_t layer_style, object_style;
        bool dotted;
    } cases[] = {{-1, 0, false}, {-1, 1, true}, {1, 0, true}, {0, 1, false}};
    for (const Case& c : cases) {
        window().fill(background());
        layer(2, 0, c.layer_style);
        draw_obj_2d_by_id(hline(pen{2, 4, c.object_style, 0}, 75), -1);
        const int n = row_count(75, 10, 150, 4);
        EXPECT_EQ(n < 140, c.dotted) << c.layer_style << " " << c.object_style << ": " << n;
    }
    // With weights shown, the layer's weight makes the line as wide as its steps.
    cur_settings->show_weights = 1;
    cur_settings->default_weight = 1.0;
    layer(2, 0, -1, 5);
    window().fill(background());
    draw_obj_2d_by_id(hline(pen{2, 4, 0, 1}, 75), -1);
    int rows = 0;
    for (int y = 65; y < 86; ++y) rows += pixel(80, y) == colour(4);
    EXPECT_EQ(rows, 5);
}

TEST_F(Drawers, InheritedStyleReachesNestedMembersAndEndsWithItsInstance) {
    // A group of one line inside a symbol with another line; the instance on layer 5
    // (dotted) carries the inheritance bit.
    const object_id inner_line = scene::member_lineset(pen{1, 4, 0, 0}, {{0, 0}, {100, 0}}, 1000);
    const object_id group = scene::master(1000, "", {inner_line});
    const object_id nested = scene::instance(pen{1, 4, 0, 0}, KIND_GROUP, group, 0, 20, 1, 1, 0, 2000);
    const object_id line = scene::member_lineset(pen{1, 4, 0, 0}, {{0, 0}, {100, 0}});
    const object_id sym = scene::master(2000, "BOX", {line, nested});
    layer(5, 0, 1, -1);
    const object_id inst = scene::instance(pen{5, 4, 0, 0}, KIND_SYMBOL, sym, 20, 50, 1, 1, 0);
    scene::record(inst)->flags |= 0x80;
    ASSERT_EQ(draw_obj_2d_by_id(inst, -1), 0);
    EXPECT_LT(row_count(100, 20, 120, 4), 90);  // the member line, y 50
    EXPECT_GT(row_count(100, 20, 120, 4), 10);
    EXPECT_LT(row_count(80, 20, 120, 4), 90);  // the nested group's line, y 70
    EXPECT_GT(row_count(80, 20, 120, 4), 10);
    // A line drawn afterwards keeps its own solid style.
    draw_obj_2d_by_id(hline(pen{1, 4, 0, 0}, 30), -1);
    EXPECT_EQ(row_count(120, 10, 150, 4), 140);
    // Without the bit the members keep their styles.
    window().fill(background());
    scene::record(inst)->flags &= ~0x80;
    draw_obj_2d_by_id(inst, -1);
    EXPECT_EQ(row_count(100, 20, 120, 4), 100);
}

TEST_F(Drawers, InstancesArePlacedScaledTurnedAndMirrored) {
    const object_id line = scene::member_lineset(pen{1, 2, 0, 0}, {{0, 0}, {20, 0}});
    const object_id sym = scene::master(2000, "TICK", {line});
    // Turned by 90 degrees at (100, 50): a vertical line up to (100, 70).
    draw_obj_2d_by_id(scene::instance(pen{1, 2, 0, 0}, KIND_SYMBOL, sym, 100, 50, 1, 1, 90), -1);
    EXPECT_EQ(pixel(100, 90), colour(2));
    EXPECT_EQ(pixel(100, 81), colour(2));
    EXPECT_EQ(pixel(110, 100), background());
    // Mirrored and doubled at (100, 20): from (100, 20) to (60, 20).
    draw_obj_2d_by_id(scene::instance(pen{1, 2, 0, 0}, KIND_SYMBOL, sym, 100, 20, -2, 2, 0), -1);
    EXPECT_EQ(row_count(130, 55, 105, 2), 40);
    // An upper half circle, mirrored top to bottom, is the lower half.
    const object_id half = scene::arc(pen{1, 3, 0, 0}, 0, 0, 20, {20, 0}, {-20, 0}, false, 2000);
    const object_id cup = scene::master(2000, "CUP", {half});
    window().fill(background());
    draw_obj_2d_by_id(scene::instance(pen{1, 3, 0, 0}, KIND_SYMBOL, cup, 100, 75, 1, -1, 0), -1);
    EXPECT_EQ(pixel(100, 94), colour(3));  // (100, 56): the lowest row of the circle's box
    EXPECT_EQ(pixel(100, 55), background());
}

TEST_F(Drawers, SymbolDisplayModesShowBoxes) {
    const object_id s_line = scene::member_lineset(pen{1, 2, 0, 0}, {{0, 0}, {40, 40}});
    const object_id sym = scene::master(2000, "DIAG", {s_line});
    const object_id g_line = scene::member_lineset(pen{1, 2, 0, 0}, {{0, 0}, {40, 40}}, 1000);
    const object_id grp = scene::master(1000, "", {g_line});
    const object_id si = scene::instance(pen{1, 2, 0, 0}, KIND_SYMBOL, sym, 20, 20, 1, 1, 0);
    const object_id gi = scene::instance(pen{1, 2, 0, 0}, KIND_GROUP, grp, 120, 20, 1, 1, 0);
    struct Case {
        int16_t mode;
        bool symbol_box, group_box;
    } cases[] = {{0, false, false}, {2, true, false}, {3, false, true}, {4, true, true}};
    for (const Case& c : cases) {
        window().fill(background());
        cur_krd->symbol_redraw = c.mode;
        draw_obj_2d_by_id(si, -1);
        draw_obj_2d_by_id(gi, -1);
        // A box has its top right corner; the diagonal passes the middle.
        EXPECT_EQ(pixel(60, 90) == colour(2), c.symbol_box) << c.mode;
        EXPECT_EQ(pixel(40, 110) == colour(2), !c.symbol_box) << c.mode;
        EXPECT_EQ(pixel(160, 90) == colour(2), c.group_box) << c.mode;
        EXPECT_EQ(pixel(140, 110) == colour(2), !c.group_box) << c.mode;
    }
    // Mode 1: members on hidden layers are left out.
    cur_krd->symbol_redraw = 1;
    cur_krd->layers[1].visible = 0;
    window().fill(background());
    draw_obj_2d_by_id(si, -1);
    EXPECT_EQ(ink_count(), 0);
}

TEST_F(Drawers, SmallInstancesAreBoxesOnTheScreenOnly) {
    cur_settings->min_pixel_height = 5;
    struct Case {
        int32_t x1, y1, x2, y2;
        int16_t output;
        int expected;
    } cases[] = {{10, 10, 13, 13, 0, 1},   {10, 10, 30, 13, 0, 0},   {10, 10, 13, 13, 1, 0},
                 {500, 500, 503, 503, 0, -99}, {-40, 10, -30, 20, 0, -99}};
    for (const Case& c : cases) {
        cur_krd->output_mode = c.output;
        EXPECT_EQ(instance_box_class(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x1 << " " << c.x2 << " " << c.output;
    }
    cur_krd->output_mode = 0;
    const object_id diag = scene::member_lineset(pen{1, 2, 0, 0}, {{0, 0}, {3, 3}});
    const object_id sym = scene::master(2000, "DOT", {diag});
    draw_obj_2d_by_id(scene::instance(pen{1, 2, 0, 0}, KIND_SYMBOL, sym, 100, 50, 1, 1, 0), -1);
    EXPECT_EQ(pixel(103, 97), colour(2));  // the box's top right corner, not on the diagonal
}

TEST_F(Drawers, MissingMastersAndMembersAreReportedAndSkipped) {
    const object_id line = scene::member_lineset(pen{1, 2, 0, 0}, {{0, 0}, {50, 0}});
    const object_id sym = scene::master(2000, "GONE", {line, objid_make(4000, 0)});
    const object_id inst = scene::instance(pen{1, 2, 0, 0}, KIND_SYMBOL, sym, 20, 75, 1, 1, 0);
    EXPECT_EQ(draw_obj_2d_by_id(inst, -1), 0);
    EXPECT_EQ(last_status(), get_string(1553));
    EXPECT_EQ(row_count(75, 20, 70, 2), 50);
    // The master removed: -99 and message 1552; nothing is drawn.
    obj_set_flag(sym, OBJ_DELETED, 1);
    window().fill(background());
    EXPECT_EQ(draw_obj_2d_by_id(inst, -1), -99);
    EXPECT_EQ(last_status(), get_string(1552));
    EXPECT_EQ(ink_count(), 0);
}

TEST_F(Drawers, FilledAreasAndTheirLimits) {
    // A triangle whose last point falls on screen pixel (0, 0) is filled like any other.
    const object_id corner = scene::lineset(pen{1, 5, 0, 0}, {{40, 40}, {100, 100}, {0, 150}}, true);
    draw_obj_2d_by_id(corner, -1);
    EXPECT_EQ(pixel(50, 70), colour(5));  // inside
    EXPECT_TRUE(shown_boxes().empty());
    // A boundary beyond the 16-bit screen: reported once, however often it is drawn.
    window().fill(background());
    const object_id huge = scene::lineset(pen{1, 5, 0, 0}, {{10, 10}, {90000, 10}, {10, 90}}, true);
    draw_obj_2d_by_id(huge, -1);
    draw_obj_2d_by_id(huge, -1);
    EXPECT_EQ(ink_count(), 0);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], get_string(1130));
    // Filled circles and arcs take the fill flag too.
    window().fill(background());
    draw_obj_2d_by_id(scene::circle(pen{1, 6, 0, 0}, 100, 75, 20, true), -1);
    EXPECT_EQ(pixel(95, 70), colour(6));
}

TEST_F(Drawers, VertexDisplayShowsContrastMarks) {
    app->vertex_display = 1;
    struct Case {
        int16_t object_colour, mark;
    } cases[] = {{7, 8}, {254, 253}};
    for (const Case& c : cases) {
        window().fill(background());
        draw_obj_2d_by_id(scene::circle(pen{1, c.object_colour, 0, 0}, 100, 75, 30), -1);
        EXPECT_EQ(pixel(100, 75), colour(c.mark));
        EXPECT_EQ(ink_count(), 3);  // a plus of size 1 (lines end before their last pixel), no circle
    }
    // Line sets show a mark at every vertex.
    window().fill(background());
    draw_obj_2d_by_id(scene::lineset(pen{1, 3, 0, 0}, {{20, 20}, {60, 20}, {60, 60}}), -1);
    EXPECT_EQ(ink_count(), 9);
}

TEST_F(Drawers, NodesDuringAFullRedrawFollowDrawNodes) {
    app->draw_nodes = 0;
    cur_settings->node_type = 0;
    cur_settings->node_size = 3;
    const object_id n = scene::node(pen{1, 2, 0, 0}, 100, 75);
    walk_filter_displayed(1);
    draw_obj_2d_by_id(n, -1);
    EXPECT_EQ(ink_count(), 0);
    walk_filter_displayed(0);
    draw_obj_2d_by_id(n, -1);
    EXPECT_EQ(pixel(100, 75), colour(2));
}

TEST_F(Drawers, ObjectsWithinOnePixelDrawNothing) {
    show(10, 1000, 750);  // window 0..2000 x 0..1500, ten units a pixel
    struct Case {
        bool circle;
        int32_t x1, y1, x2, y2;  // a line set's ends, or a circle's centre and radius
        int px, py;
    } cases[] = {
        {false, 1003, 703, 1008, 707, 100, 80},
        {true, 1004, 704, 3, 0, 100, 80},
        // Across the window's left edge: the division truncates toward zero, so the
        // pixel at zero holds -9 to 9.
        {false, -5, 1003, 4, 1006, 0, 50},
        {true, 0, 1004, 4, 0, 0, 50},
    };
    for (const Case& c : cases) {
        window().fill(background());
        const object_id id = c.circle ? scene::circle(pen{1, 2, 0, 0}, c.x1, c.y1, c.x2)
                                      : scene::lineset(pen{1, 2, 0, 0}, {{c.x1, c.y1}, {c.x2, c.y2}});
        draw_obj_2d_by_id(id, -1);
        EXPECT_EQ(ink_count(), 0) << c.x1;
        EXPECT_EQ(pixel(c.px, c.py), background()) << c.x1;
    }
    // A node's mark is larger than its point: it is drawn whole.
    cur_settings->node_type = 0;
    cur_settings->node_size = 3;
    window().fill(background());
    draw_obj_2d_by_id(scene::node(pen{1, 2, 0, 0}, 1004, 704), -1);
    EXPECT_GT(ink_count(), 1);
}

TEST_F(Drawers, LinkedObjectsAreDrawnFirstAndCyclesEnd) {
    const object_id a = hline(pen{1, 2, 0, 0}, 100);
    const object_id b = hline(pen{1, 3, 0, 0}, 50);
    scene::record(a)->attr_segid = b;
    scene::record(b)->attr_segid = a;  // a damaged file
    EXPECT_EQ(draw_obj_2d_by_id(a, -1), 0);
    EXPECT_EQ(pixel(80, 50), colour(2));
    EXPECT_EQ(pixel(80, 100), colour(3));
}

TEST_F(Drawers, DisplaySwitchesForTextAndAttributes) {
    const object_id t = scene::text(pen{1, 2, 0, 0}, 20, 50, "TEXT", 40);
    const object_header* r = scene::record(t);
    cur_krd->text_redraw = 1;  // texts as their boxes
    draw_obj_2d_by_id(t, -1);
    EXPECT_EQ(pixel(r->x1, 150 - r->y1), colour(2));
    EXPECT_EQ(pixel(r->x2, 150 - r->y2), colour(2));
    cur_krd->text_redraw = 0;
    window().fill(background());
    draw_obj_2d_by_id(t, -1);
    EXPECT_GT(ink_count(), 40);
    EXPECT_NE(pixel(r->x1, 150 - r->y1), colour(2));
    // Attribute-only display draws no geometry.
    cur_settings->attribute_only = 1;
    window().fill(background());
    draw_obj_2d_by_id(t, -1);
    draw_obj_2d_by_id(hline(pen{1, 2, 0, 0}, 75), -1);
    EXPECT_EQ(ink_count(), 0);
}

// A text too small to read stands as the line along its box or, at any other angle, as its
// turned baseline, which needs its characters: from its record, the line the primitive
// draws from the characters themselves.
TEST_F(Drawers, SmallTextFromItsRecordIsTheLineOfItsCharacters) {
    cur_settings->min_pixel_height = 50;
    for (int16_t angle : {0, 450, 900, 3000, -450}) {
        const object_id t = scene::text(pen{1, 2, 0, 0}, 40, 60, "HELLO", 20, angle);
        const object_header* r = scene::record(t);
        window().fill(background());
        draw_obj_2d_by_id(t, -1);
        const std::vector<uint32_t> drawn = window().pixels();
        EXPECT_GT(ink_count(), 10) << angle;
        window().fill(background());
        int32_t x1 = r->x1, y1 = r->y1, x2 = r->x2, y2 = r->y2;
        text_box_get_set(1, &x1, &y1, &x2, &y2);
        draw_stroke_text(40, 60, "HELLO", 20, 100, 45, 0, 2, 4, 2, angle, 0);
        EXPECT_EQ(window().pixels(), drawn) << angle;
    }
}

TEST_F(Drawers, AssociativeObjectsDrawThroughTheirLibrary) {
    layer(3, 0, 2, 4);
    const uint8_t body[16] = {};
    app->current_point[0] = 10;
    app->current_point[1] = 10;
    cur_settings->current_color = 6;
    const int32_t t = obj_begin(KIND_ASSOC, 3, 0);
    obj_add_data(t, body, 14);
    object_id id = 0;
    ASSERT_EQ(obj_end_and_draw(t, &id, 1, 0), 0);
    draw_obj_2d_by_id(id, -1);
    ASSERT_EQ(fakes::get().kra.size(), 1u);
    EXPECT_EQ(fakes::get().kra[0].colour, 6);
    EXPECT_EQ(fakes::get().kra[0].style, 2);
    EXPECT_EQ(fakes::get().kra[0].weight, 4);
}

TEST_F(Drawers, LineSetsSkipMovesAndSegmentsDrawOne) {
    const object_id id = scene::lineset_moves(pen{1, 2, 0, 0}, {{10, 75}, {60, 75}, {80, 75}, {130, 75}},
                                              {false, true, false});
    draw_obj_2d_by_id(id, -1);
    EXPECT_EQ(row_count(75, 10, 60, 2), 50);
    EXPECT_EQ(row_count(75, 61, 80, 2), 0);  // moved to (80, 75)
    EXPECT_EQ(row_count(75, 80, 130, 2), 50);
    window().fill(background());
    EXPECT_EQ(draw_lineset_segment(scene::record(id), 3, 4, 4), 0);
    EXPECT_EQ(row_count(75, 0, 200, 4), 50);
    EXPECT_EQ(draw_lineset_segment(scene::record(id), 3, 9, 4), -99);
}

TEST_F(Drawers, ObjectUnderConstructionIsDrawnFromItsSlot) {
    ASSERT_EQ(lineset_begin(10, 75, 1, 0, 0, ""), 0);
    lineset_add_vertex(kPenDraw, 100, 75);
    draw_cursor_obj_2d(3);
    EXPECT_EQ(row_count(75, 10, 100, 3), 90);
    lineset_end(0, 0);
    window().fill(background());
    draw_cursor_obj_2d(3);
    EXPECT_EQ(ink_count(), 0);
}

TEST_F(Drawers, DragImagesFollowTheCursor) {
    rband_least::reset();
    const object_id ls = scene::lineset_moves(pen{}, {{10, 10}, {30, 10}, {30, 40}, {50, 40}}, {false, true, false});
    ASSERT_EQ(rband_add_object_by_id(ls, 10, 10), 0);
    ASSERT_EQ(rband_least::count(), 2);  // the moved-to segment is not dragged
    const auto& s = rband_least::at(0);
    EXPECT_EQ((std::array<int32_t, 7>{s.code, s.x1, s.y1, s.mode1, s.x2, s.y2, s.mode2}),
              (std::array<int32_t, 7>{301, 0, 0, 1, 20, 0, 1}));
    rband_least::reset();
    rband_add_object_by_id(scene::circle(pen{}, 100, 100, 25), 0, 0);
    rband_add_object_by_id(scene::arc(pen{}, 0, 0, 10, {10, 0}, {0, 10}), 0, 0);
    ASSERT_EQ(rband_least::count(), 2);
    EXPECT_EQ(rband_least::at(0).code, 303);
    EXPECT_EQ(rband_least::at(0).x2, 125);
    EXPECT_EQ((std::array<int32_t, 4>{rband_least::at(1).code, rband_least::at(1).x2, rband_least::at(1).y2,
                                      rband_least::at(1).mode2}),
              (std::array<int32_t, 4>{304, 10, 0, 90}));
    // Instances drag their members, placed; a missing master is -99.
    rband_least::reset();
    const object_id member = scene::member_lineset(pen{}, {{0, 0}, {20, 0}});
    const object_id sym = scene::master(2000, "ARM", {member});
    rband_add_object_by_id(scene::instance(pen{}, KIND_SYMBOL, sym, 50, 50, 1, 1, 90), 50, 50);
    ASSERT_EQ(rband_least::count(), 1);
    EXPECT_EQ((std::array<int32_t, 4>{rband_least::at(0).x1, rband_least::at(0).y1, rband_least::at(0).x2,
                                      rband_least::at(0).y2}),
              (std::array<int32_t, 4>{0, 0, 0, 20}));
    EXPECT_EQ(rband_add_object_by_id(objid_make(4321, 0), 0, 0), -99);
    // A segment is added only when its end is drawn to.
    rband_least::reset();
    rband_add_lineset_segment(scene::record(ls), 2, 1, 3, 0, 10, 10);
    EXPECT_EQ(rband_least::count(), 0);
    rband_add_lineset_segment(scene::record(ls), 3, 1, 4, 0, 10, 10);
    ASSERT_EQ(rband_least::count(), 1);
    EXPECT_EQ(rband_least::at(0).x1, 20);
    EXPECT_EQ(rband_least::at(0).x2, 50);
}

TEST_F(Drawers, PendingKeyGoesWithTheNextLineSet) {
    cur_settings->db_key_length = 8;
    std::strcpy(cur_krd->pending_key, "K-17");
    const object_id id = hline(pen{}, 75);
    const object_header* r = scene::record(id);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->app_flags & APP_DB_KEY);
    EXPECT_STREQ(reinterpret_cast<const char*>(r) + r->bytecn - 8, "K-17");
    EXPECT_EQ(cur_krd->pending_key[0], '\0');
    EXPECT_FALSE(scene::record(hline(pen{}, 60))->app_flags & APP_DB_KEY);
}

class Drawers3d : public DrawersTest {
protected:
    void SetUp() override {
        DrawersTest::SetUp();
        app->mode_3d = 1;
        cur_krd->mode_3d = 1;
    }
    void TearDown() override {
        app->mode_3d = 0;
        DrawersTest::TearDown();
    }
};

TEST_F(Drawers3d, FinishedFacesAreClosedAndLineSetsAreNot) {
    // The new view looks down z: world x and y are its plane's.
    const object_id f = scene::face(pen{1, 2, 0, 0}, {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}}, 0);
    const object_id l = scene::lineset3d(pen{1, 3, 0, 0}, {{120, 20, 0}, {180, 20, 0}, {180, 80, 0}, {120, 80, 0}});
    EXPECT_EQ(draw_obj_3d_by_id(f, -1), 0);
    EXPECT_EQ(draw_obj_3d_by_id(l, -1), 0);
    EXPECT_EQ(pixel(20, 100), colour(2));  // the closing edge from (20, 80) to (20, 20)
    EXPECT_EQ(pixel(120, 100), background());
    EXPECT_EQ(pixel(150, 130), colour(3));
    // 2D kinds are not drawn in 3D mode, nor 3D kinds in 2D mode.
    app->mode_3d = 0;
    window().fill(background());
    EXPECT_EQ(draw_obj_3d_by_id(f, -1), 0);
    EXPECT_EQ(window().count_not(background()), 0);
    // The 3D drag image of the face has its closing edge.
    rband_least::reset();
    const int32_t base[3] = {20, 20, 0};
    EXPECT_EQ(drag_cursor_add_object3d(scene::record(f), base), 0);
    EXPECT_EQ(rband_least::count3d(), 4);
    EXPECT_EQ(rband_least::at3d(3).p2[1], 0);
}

}  // namespace
