// Areas (outlines with holes and arcs, the interface's polygon area), area and volume
// texts, the object texts, finding symbols and texts, and the building grids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../builders/builders_fixture.h"
#include "api/api_builders.h"
#include "draw/bubble_grid.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "query/find.h"
#include "query/properties.h"
#include "query/query_commands.h"
#include "query/query_format.h"
#include "query/query_interface.h"
#include "store/osl.h"
#include "store/osl_interface.h"

namespace {

// Checks measuring, finding and grid drawing, mostly through tables whose rows pair an input with
// a result worked out by hand. The plain tests call a function on values alone. The drawing tests
// store objects in a fresh drawing, set the units and scale in the current settings record and
// then query, so the texts they expect depend on those settings. Object lists made by a test are
// freed by it, and flags set in the application record are put back at its end.
constexpr double kPi = 3.14159265358979323846;

// Each triple is x, y and bulge, where the bulge is the arc's angle in degrees, 0 for a straight
// piece, and its sign gives the direction. The first loop of an outline needs no mark; a loop
// joined after another needs move_first, or its corners would simply continue the previous loop.
std::vector<outline_vertex> loop_of(std::initializer_list<std::array<double, 3>> points, bool move_first = false) {
    std::vector<outline_vertex> out;
    for (const auto& p : points) {
        outline_vertex v;
        v.x = p[0];
        v.y = p[1];
        v.bulge = p[2];
        out.push_back(v);
    }
    if (move_first && !out.empty()) out.front().move = true;
    return out;
}

// The first outline is taken by value, so appending to it leaves the caller's loop unchanged and
// outer_ccw can be used again in several rows.
std::vector<outline_vertex> join(std::vector<outline_vertex> a, const std::vector<outline_vertex>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Area must not depend on the direction of a loop or on the order of the loops, only on what lies
// inside what. The hole takes 36 from 100 and leaves 64; the island inside the hole adds its 4
// back and gives 68; a separate loop adds its full 100.
TEST(OutlineArea, Shapes) {
    const auto outer_ccw = loop_of({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    const auto outer_cw = loop_of({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}});
    const auto hole_ccw = loop_of({{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}}, true);
    const auto hole_cw = loop_of({{2, 2, 0}, {2, 8, 0}, {8, 8, 0}, {8, 2, 0}}, true);
    const auto far_ccw = loop_of({{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}}, true);
    const auto island = loop_of({{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}}, true);
    struct Case {
        const char* name;
        std::vector<outline_vertex> outline;
        double area;
    };
    // For the bulging side, a 90 degree arc over a chord of 10 has a squared radius of 50, so the
    // piece between arc and chord is 50 / 2 * (pi / 2 - 1), about 14.27. The same amount is added
    // for +90 and taken away for -90.
    const Case cases[] = {
        {"square counter-clockwise", outer_ccw, 100},
        {"square clockwise", outer_cw, 100},
        {"first corner repeated", join(outer_ccw, loop_of({{0, 0, 0}})), 100},
        {"zero-length pieces", loop_of({{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}), 100},
        {"self-touching at a corner",
         loop_of({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}, {10, 10, 0}, {0, 10, 0}}),
         200},
        {"hole running the other way", join(outer_ccw, hole_cw), 64},
        {"hole running the same way", join(outer_ccw, hole_ccw), 64},
        {"hole first, outline second", join(loop_of({{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}}),
                                            loop_of({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true)),
         64},
        {"island in a hole", join(join(outer_ccw, hole_cw), island), 68},
        {"two separate loops", join(outer_ccw, far_ccw), 200},
        {"half disc (arc closing the diameter)", loop_of({{-10, 0, 0}, {10, 0, 180}}), kPi * 50},
        {"half disc run clockwise", loop_of({{10, 0, 0}, {-10, 0, -180}}), kPi * 50},
        {"full disc of two arcs", loop_of({{-10, 0, 180}, {10, 0, 180}}), kPi * 100},
        {"square with a bulging side",
         loop_of({{0, 0, 0}, {10, 0, 90}, {10, 10, 0}, {0, 10, 0}}), 100 + 25 * (kPi / 2 - 1)},
        {"square with a side bent inwards",
         loop_of({{0, 0, 0}, {10, 0, -90}, {10, 10, 0}, {0, 10, 0}}), 100 - 25 * (kPi / 2 - 1)},
        {"two points", loop_of({{0, 0, 0}, {10, 0, 0}}), 0},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(outline_area(c.outline), c.area, 1e-9) << c.name;
}

TEST(KroAreaTest, Polygons) {
    struct Case {
        const char* name;
        std::vector<int32_t> x, y;
        double area;
    };
    // The row with large coordinates guards against narrow arithmetic: a single product of two
    // sides is 4e18, far beyond 32 bits, though every coordinate fits in an int32_t.
    const Case cases[] = {
        {"square", {0, 10, 10, 0}, {0, 0, 10, 10}, 100},
        {"first corner repeated", {0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}, 100},
        {"clockwise", {0, 0, 10, 10}, {0, 10, 10, 0}, 100},
        {"large coordinates", {0, 2000000000, 2000000000, 0}, {0, 0, 2000000000, 2000000000}, 4e18},
        {"two points", {0, 10}, {0, 0}, 0},
        {"one point", {5}, {5}, 0},
        {"no points", {}, {}, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that an area of 0 was really written for the rows with too few
        // points.
        double area = -1;
        KroArea(c.x.empty() ? nullptr : c.x.data(), c.y.empty() ? nullptr : c.y.data(),
                static_cast<int16_t>(c.x.size()), &area);
        EXPECT_DOUBLE_EQ(area, c.area) << c.name;
    }
    // A count that promises more points than the caller has is not trusted below 3.
    const int32_t one = 7;
    double area = -1;
    KroArea(&one, &one, 0, &area);
    EXPECT_EQ(area, 0);
    KroArea(&one, &one, -5, &area);
    EXPECT_EQ(area, 0);
    // A count of 3 passes the lower limit, so only the check for the null answer can stop the call
    // before it reads points that are not there.
    KroArea(&one, &one, 3, nullptr);  // no place for the answer: nothing happens
}

// Gives each test known units, precision and scale, because the expected texts contain formatted
// numbers. The pointer s refers to the live settings record, so a change made through it is seen
// by the next query without any further call.
class QueryDrawing : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        obj_build_reset();
        s = cur_settings;
        s->points_per_unit = 1;
        s->display_precision = 2;
        s->scaled_units = 2;
        s->unit_display = 1;
        s->drawing_scale = 1;
        // Model space is the starting point; the rows that need paper space switch it on
        // themselves.
        cur_krd->paper_space = 0;
    }
    void TearDown() override {
        obj_build_reset();
        DrawingTest::TearDown();
    }
    // Formats one number the way the queries do; power 2 asks for an area and 3 for a volume.
    std::string value(double v, int16_t power) {
        char t[96];
        query_format_value(v, power, t);
        return t;
    }
    settings_record* s = nullptr;
};

TEST_F(QueryDrawing, AreaAndVolumeTexts) {
    struct Case {
        const char* name;
        int16_t unit_type, display, paper, paper_units;
        double scale;
        double v;
        int16_t power;
        const char* text;
    };
    // Worked values: 200 square inches / 144 = 1.39 square feet, while 100 is below 144 and stays
    // in inches; 3456 / 1728 = 2 cubic feet. In the paper space row the scale counts once per
    // dimension, so 1000000 / (100 * 100) = 100, shown with four decimals instead of two. Paper
    // space in inches does not change over to feet, even at 200.
    const Case cases[] = {
        {"feet and inches, over a square foot", 1, 1, 0, 2, 1, 200, 2, "1.39 Sq. Ft."},
        {"feet and inches, under a square foot", 1, 1, 0, 2, 1, 100, 2, "100.00 Sq. In."},
        {"cubic feet", 1, 1, 0, 2, 1, 3456, 3, "2.00 Cu. Ft."},
        {"millimetres", 6, 1, 0, 2, 1, 12000000, 2, "12000000.00 Sq. mm"},
        {"plain units", 7, 1, 0, 2, 1, 785398.1625, 2, "785398.16 Sq.  "},
        {"unit names off", 6, 0, 0, 2, 1, 50, 2, "50.00 Sq. "},
        {"exponent form", 7, 0, 0, 2, 1, 5e9, 2, "5.00e+09 Sq. "},
        {"paper space: scale 100, decimals raised", 4, 1, 1, 5, 100, 1000000, 2, "100.0000 Sq. cm"},
        {"paper space in inches", 1, 1, 1, 2, 1, 200, 2, "200.00 Sq. In."},
    };
    for (const Case& c : cases) {
        // Every row sets all five values again, so no row depends on what the one before it left
        // behind.
        s->unit_type = c.unit_type;
        s->unit_display = c.display;
        s->paper_units = c.paper_units;
        s->drawing_scale = c.scale;
        cur_krd->paper_space = c.paper;
        EXPECT_EQ(value(c.v, c.power), c.text) << c.name;
    }
}

TEST_F(QueryDrawing, ObjectAndSizeTexts) {
    s->unit_type = 7;
    const object_id circle = add_circle(1, 1000, 1000, 500);
    const object_id node = add_node(1, 5, 5);
    // The first corner is repeated to close the outline. Its sides add up to 4000 + 3000 + 4000 +
    // 3000 = 14000 and it encloses 4000 * 3000 = 12000000.
    const object_id square = add_lineset(1, {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}, {0, 0}});
    char text[2048];
    ASSERT_EQ(KroQuerySize(circle, text, sizeof text), KRO_OK);
    EXPECT_NE(std::string(text).find("Area \t785398.16 Sq."), std::string::npos) << text;
    ASSERT_EQ(KroQuerySize(square, text, sizeof text), KRO_OK);
    EXPECT_NE(std::string(text).find("Area(if closed) \t12000000.00 Sq."), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("Total length \t14000"), std::string::npos) << text;
    // A node has the head lines only.
    ASSERT_EQ(KroQueryObject(node, text, sizeof text), KRO_OK);
    // rfind with position 0 can match only at the very start, so this checks a prefix and not just
    // any occurrence.
    EXPECT_EQ(std::string(text).rfind("Layer Number\t\t1:", 0), 0u) << text;
    // Compares everything from "Object Color" to the end, which proves that nothing follows the
    // head lines for a node.
    EXPECT_EQ(std::string(text).substr(std::string(text).find("Object Color")), "Object Color\t\t1\n\n");
    // The buffer's length bounds the text.
    char small[8];
    ASSERT_EQ(KroQueryObject(circle, small, sizeof small), KRO_OK);
    // Eight bytes hold seven characters and the closing zero. Cutting the text short still counts
    // as success.
    EXPECT_EQ(std::string(small), "Layer N");
    EXPECT_EQ(KroQueryObject(77000005, text, sizeof text), KRO_ERROR);
    // A 3D line set has a 3D text and no 2D one; a 2D kind has no 3D text.
    const object_id line3 = add_lineset(1, {{0, 0}, {100, 0}}, KIND_LINESET_3D);
    // query3_object_text answers 1 or 0, not the KRO_OK and KRO_ERROR of the interface calls
    // around it.
    ASSERT_EQ(query3_object_text(line3, text, sizeof text), 1);
    EXPECT_EQ(std::string(text), "Layer Number\t\t1:Layer 1\nObject Color\t\t1\n\nLine Style\t\t0:SOLID\nLine Weight\t\t0");
    EXPECT_EQ(KroQueryObject(line3, text, sizeof text), KRO_ERROR);
    EXPECT_EQ(query3_object_text(circle, text, sizeof text), 0);
}

// A stroke-font text record: height, spacing, angle, width, justifications, font, slant,
// then the string.
object_id add_text(int32_t x, int32_t y, const char* string) {
    Bytes b;
    b.i32(100).i16(10000).i16(0).i16(100).i16(4).i16(2).i16(0).i16(45);
    std::vector<uint8_t> d = b.get();
    // The head is 18 bytes, and the string follows with its zero. The record is then filled up to
    // a multiple of four: "A-3" makes 18 + 4 = 22 bytes, padded to 24.
    d.insert(d.end(), string, string + std::strlen(string) + 1);
    while (d.size() % 4) d.push_back(0);
    return add_object(KIND_TEXT, 1, 0, x, y, d.data(), static_cast<int>(d.size()));
}

TEST_F(QueryDrawing, PropertiesApplyEveryChosenValueAfterALayerChange) {
    // A layer change puts new objects in place of the old: the weight and style that
    // follow it must reach the new ones.
    const object_id a = add_line(1, 0, 0, 100, 0);
    const object_id b = add_circle(1, 50, 50, 20);
    osl* list = KroCreateLocalOsl(KRO_HIGHLIGHT, nullptr, 0);
    for (object_id id : {a, b}) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        KroOslAdd(list, &item, KRO_FALSE);
    }
    // These four switches let through colour 12, layer 5, style 3 and weight 7 from the values set
    // next.
    for (int i = 0; i < 4; ++i) properties_set_apply_switch(i, 1);
    properties_set_values(12, 5, 3, 7, 0, 0);
    EXPECT_TRUE(properties_apply(list));
    int seen = 0;
    // Walks the whole capacity because free slots may lie between used ones; going by the count
    // could miss an entry. The ids are read from the list after the change, since a and b may no
    // longer name the current objects.
    for (int32_t i = 0; i < list->capacity; ++i) {
        if (list->entries[i].id == kOslFree) continue;
        const object_header* h = record_of(list->entries[i].id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->color, 12);
        EXPECT_EQ(h->layer, 5);
        EXPECT_EQ(h->style, 3);
        EXPECT_EQ(h->weight, 7);
        ++seen;
    }
    // Without this count the loop would also pass on a list that had lost its objects.
    EXPECT_EQ(seen, 2);
    // With no switch on nothing changes.
    for (int i = 0; i < 6; ++i) properties_set_apply_switch(i, 0);
    EXPECT_FALSE(properties_apply(list));
    KroFreeLocalOsl(list);
}

// The name is put in capitals and gets the extension for the mode only if the result fits in 13
// characters: nine letters plus ".SYM" make exactly 13, twelve letters stay bare, and sixteen are
// cut to 13. A name that already has its extension does not get a second one.
TEST(FindSymbolName, Forms) {
    struct Case {
        const char* given;
        bool mode_3d;
        const char* name;
    };
    const Case cases[] = {
        {"door", false, "DOOR.SYM"},
        {"door", true, "DOOR.S3D"},
        {"Door.sym", false, "DOOR.SYM"},
        {"abcdefghi", false, "ABCDEFGHI.SYM"},
        {"abcdefghijkl", false, "ABCDEFGHIJKL"},
        {"abcdefghijklmnop", false, "ABCDEFGHIJKLM"},
        {"", false, ".SYM"},
    };
    for (const Case& c : cases) EXPECT_EQ(find_symbol_name(c.given, c.mode_3d), c.name) << c.given;
}

// The drawing holds 21 texts and one line, so a search that matches every text must report 21 and
// leave the line out. "A-1" is matched as a part: A-1 itself and A-10 to A-19 make 11.
TEST_F(QueryDrawing, FindText) {
    for (int i = 0; i < 20; ++i) add_text(100 * i, 0, ("A-" + std::to_string(i)).c_str());
    const object_id mixed = add_text(0, 500, "Room Kitchen");
    add_line(1, 0, 0, 10, 10);
    osl* list = osl_new(0);
    struct Case {
        const char* name;
        const char* text;
        int16_t ignore;
        int16_t result, count;
    };
    const Case cases[] = {
        {"no hit", "B-7", KRO_FALSE, KRO_OK, 0},
        {"exact", "A-3", KRO_FALSE, KRO_OK, 1},
        {"part of several", "A-1", KRO_FALSE, KRO_OK, 11},  // .. A-19
        {"case matters", "KITCHEN", KRO_FALSE, KRO_OK, 0},
        {"ignore case", "KITCHEN", KRO_TRUE, KRO_OK, 1},
        {"ignore case, lower given", "room kit", KRO_TRUE, KRO_OK, 1},
        {"empty text matches every text", "", KRO_FALSE, KRO_OK, 21},
        {"empty text with ignore case", "", KRO_TRUE, KRO_ABORT, 0},
    };
    for (const Case& c : cases) {
        // Each row needs an empty list, as the list's own count is compared with the reported one.
        osl_clear(list);
        int16_t count = -1;
        EXPECT_EQ(KroFindText(list, c.text, KRO_TRUE, &count, c.ignore), c.result) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(list->count, c.count) << c.name;
    }
    // Filtering keeps the hits of the list only.
    osl_clear(list);
    int16_t count = 0;
    // With KRO_TRUE the whole drawing is searched, which puts all 21 texts in the list; KRO_FALSE
    // on the next call then searches only those and leaves the single kitchen text.
    ASSERT_EQ(KroFindText(list, "", KRO_TRUE, &count, KRO_FALSE), KRO_OK);
    ASSERT_EQ(KroFindText(list, "kitchen", KRO_FALSE, &count, KRO_TRUE), KRO_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(KroOslExists(list, mixed), KRO_TRUE);
    // An empty list to filter warns.
    osl_clear(list);
    EXPECT_EQ(KroFindText(list, "A", KRO_FALSE, &count, KRO_FALSE), KRO_WARNING);
    EXPECT_EQ(count, 0);
    // The order of arguments differs from KroFindText: here the count comes last.
    EXPECT_EQ(KroFindSymbol(list, "door", KRO_FALSE, &count), KRO_WARNING);
    osl_delete(list);
}

TEST(BubbleLabels, Increments) {
    struct Case {
        const char* from;
        const char* to;
    };
    // A carry runs from right to left, and letters and digits each keep their kind: "A9" becomes
    // "B0" and "AZ" becomes "BA". A space stops it, so "A Z" becomes "A A". When the carry leaves
    // the front, the label grows by one character, up to nine; at nine it wraps, as "999999999" to
    // "000000000".
    const Case cases[] = {
        {"A", "B"},       {"Y", "Z"},       {"Z", "AA"},      {"AZ", "BA"},     {"ZZ", "AAA"},
        {"9", "10"},      {"99", "100"},    {"A9", "B0"},     {"z", "aa"},      {"1", "2"},
        {"A Z", "A A"},   {"ZZZZZZZZZ", "AAAAAAAAA"},         {"99999999", "100000000"},
        {"999999999", "000000000"},
    };
    for (const Case& c : cases) {
        char text[10] = {};
        // At most nine characters are copied, so the tenth stays zero from the initialiser and the
        // text is closed even for the longest labels.
        std::strncpy(text, c.from, 9);
        int16_t length = static_cast<int16_t>(std::strlen(text));
        label_increment(&length, text);
        EXPECT_EQ(std::string(text), c.to) << c.from;
        EXPECT_EQ(length, static_cast<int16_t>(std::strlen(c.to))) << c.from;
        EXPECT_LE(length, 9);
    }
    // A..Z then AA: 27 labels from A.
    char text[10] = "A";
    int16_t length = 1;
    // Twenty-five steps lead from A to Z, and the twenty-sixth makes the label grow to AA.
    for (int i = 0; i < 26; ++i) label_increment(&length, text);
    EXPECT_STREQ(text, "AA");
}

TEST(BubbleGrids, SortUnique) {
    int32_t p[] = {30, 10, 10, 0, 30, 20};
    EXPECT_EQ(sort_unique_positions(p, 6), 4);
    // The array is sorted in place and the return value says how many entries count; what lies
    // after them is not looked at.
    EXPECT_EQ(std::vector<int32_t>(p, p + 4), (std::vector<int32_t>{0, 10, 20, 30}));
    EXPECT_EQ(sort_unique_positions(p, 0), 0);
}

class GridDrawing : public QueryDrawing {
protected:
    void SetUp() override {
        QueryDrawing::SetUp();
        s->active_layer = 1;
        s->current_color = 4;
        s->text_height = 4;
        s->text_width = 100;
        s->text_slant = 45;
    }
    // Describes vertical grid lines over a rectangle 100 wide and 80 high, with the steps 10 and
    // 20 taken in turn. repeat says how often the pair is run through, and offset is where the
    // first line stands.
    KRO_BGRIDS record(int16_t repeat, int32_t offset) {
        KRO_BGRIDS g{};
        g.corner_1 = {0, 0};
        g.corner_2 = {100, 80};
        g.rectangle_defined = KRO_TRUE;
        g.repeat_count = repeat;
        g.pattern_count = 2;
        g.spacing_pattern.field[0] = 10;
        g.spacing_pattern.field[1] = 20;
        g.offset = offset;
        std::strcpy(g.annotation, "A");
        g.annotation_length = 1;
        g.type_to_create = KRO_X_GRID;
        return g;
    }
};

TEST_F(GridDrawing, LinesFollowThePattern) {
    struct Case {
        int16_t repeat;
        int32_t offset;
        std::vector<int32_t> lines;
        int32_t offset_after;
    };
    // Two repeats from 0 add 10, 20, 10, 20 and end at 60. Five repeats would reach 150, but the
    // lines stop at the rectangle's edge, 100, which is itself included. Starting at 100 leaves
    // room for that one line.
    const Case cases[] = {
        {2, 0, {0, 10, 30, 40, 60}, 60},
        {5, 0, {0, 10, 30, 40, 60, 70, 90, 100}, 100},
        {1, 100, {100}, 100},
    };
    for (const Case& c : cases) {
        KRO_BGRIDS g = record(c.repeat, c.offset);
        ASSERT_EQ(KroGenerateGrids(&g), KRO_OK);
        EXPECT_EQ(std::vector<int32_t>(g.x_grids.field, g.x_grids.field + g.x_grid_count), c.lines);
        // The record comes back with its offset moved to the last line drawn, so a further call
        // with the same record would start from there.
        EXPECT_EQ(g.offset, c.offset_after);
    }
    // No pattern: refused.
    KRO_BGRIDS g = record(1, 0);
    g.pattern_count = 0;
    app->macro_running = 1;  // the box is not shown while a macro runs
    EXPECT_EQ(KroGenerateGrids(&g), KRO_ERROR);
    app->macro_running = 0;
}

TEST_F(GridDrawing, BubblesAndTheirRefusals) {
    app->macro_running = 1;  // the start bubble comes from the record
    s->bubble_size = 10;
    bgrid_set_bubble_offset(20);
    KRO_BGRIDS g = record(2, 0);
    // The lines have to be generated first: the bubbles are placed on the grid positions this call
    // leaves in the record.
    ASSERT_EQ(KroGenerateGrids(&g), KRO_OK);
    ASSERT_EQ(g.x_grid_count, 5);
    g.type_to_create = KRO_X_BUBBLES;
    g.bubble_index = 4;
    EXPECT_EQ(KroGenerateGrids(&g), KRO_ERROR);
    g.bubble_index = 3;
    // Counted after the refused call, so the difference below belongs to the successful run alone:
    // five lines with three objects each make 15.
    const size_t before = stored_records();
    ASSERT_EQ(KroGenerateGrids(&g), KRO_OK);
    EXPECT_EQ(stored_records(), before + 15);  // a leader, a circle and a label per line
    EXPECT_EQ(g.x_bubbles_present, 1);
    // Five labels, A to E, have been used, so the record now holds the next one, F, while
    // old_annotation keeps the label the run began with.
    EXPECT_STREQ(g.annotation, "F");
    EXPECT_STREQ(g.old_annotation, "A");
    // A second run in the same direction is refused and makes nothing.
    EXPECT_EQ(KroGenerateGrids(&g), KRO_ERROR);
    EXPECT_EQ(stored_records(), before + 15);
    // The drawing's own record is not touched by a macro's grids.
    auto* own = reinterpret_cast<KRO_BGRIDS*>(cur_krd->grid_settings);
    // Takes a copy of the record's bytes, not another pointer to it, as only a copy can show a
    // change after the next call.
    const std::vector<uint8_t> kept(reinterpret_cast<uint8_t*>(own), reinterpret_cast<uint8_t*>(own) + 1250);
    KRO_BGRIDS other = record(1, 0);
    ASSERT_EQ(KroGenerateGrids(&other), KRO_OK);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(own), reinterpret_cast<uint8_t*>(own) + 1250), kept);
    // Both values outlive the record g, so they are put back for the tests that follow.
    app->macro_running = 0;
    bgrid_set_bubble_offset(0);
}

}  // namespace
