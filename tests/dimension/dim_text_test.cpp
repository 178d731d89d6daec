// Dimension values as text: every unit form, accuracy and rounding, tolerances, limits,
// alternate units, the raised last decimals, angles, and the clearance geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../store/drawing_fixture.h"
#include "dimension/dimension.h"
#include "core/drawing_records.h"
#include "kra.h"
#include "kro_constants.h"
#include "store/object_queries.h"

namespace {

// Packed records' fields are read by value: the test macros bind references.
template <class T>
T val(T v) {
    return v;
}

class DimText : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // One drawing unit is 1024 points, so the coordinates and tolerances below are written as
        // multiples of 1024.
        cur_settings->points_per_unit = 1024;
        cur_settings->scaled_units = 2;  // decimal
        cur_settings->unit_type = 7;     // plain units
        cur_settings->unit_display = 0;
    }
    dim_setup_record& setup() { return cur_krd->dim_setup; }
    // The block's lines for a distance of `units` drawing units.
    std::vector<std::string> text_of(int32_t units) {
        // Builds a horizontal distance from the origin and returns its lines in order: the value
        // first, then any tolerance, limit or alternate lines. No lines gives an empty list.
        KRO_DIM_LTEXT block{};
        EXPECT_EQ(dim_text_build({0, 0}, {units, 0}, &block, kMeasureDistance), 0);
        std::vector<std::string> lines;
        for (int i = 0; i < dim_text_lines(&block); ++i) lines.push_back(dim_text_line(&block, i)->str);
        return lines;
    }
};

using Lines = std::vector<std::string>;

// Rounding is to the last place shown, halves up: 2560 points are 2.5 and give 3, 2559 give 2, and
// 1076 are 1.051 and give 1.1. Fractions are rounded to the denominator and then reduced: 3.25 is
// 3-4/16, shown as 3-1/4, while 3.98 in halves becomes 4.
TEST_F(DimText, ValuesInEveryFormWithTolerancesAndAlternateUnits) {
    struct Case {
        const char* name;
        int16_t scaled_units, unit_type, toler, au;
        int32_t decimals, denominator;
        int32_t units;
        Lines want;
    } cases[] = {
        {"decimal, 3 places", 2, 7, 0, 0, 3, 1024, 100 * 1024, {"100.000"}},
        {"decimal, rounding .5 up", 2, 7, 0, 0, 0, 1024, 2 * 1024 + 512, {"3"}},
        {"decimal, just below .5", 2, 7, 0, 0, 0, 1024, 2 * 1024 + 511, {"2"}},
        {"decimal, 1 place, .05 up", 2, 7, 0, 0, 1, 1024, 1024 + 52, {"1.1"}},
        {"fraction in sixteenths", 1, 7, 0, 0, 3, 16, 3 * 1024 + 256, {"3-1/4"}},
        {"fraction, rounding to a whole", 1, 7, 0, 0, 3, 2, 3 * 1024 + 1000, {"4"}},
        {"feet and inches", 2, 1, 0, 0, 0, 1024, 30 * 1024, {"2'6\""}},
        {"deviation", 2, 7, 1, 0, 1, 1024, 10 * 1024, {"10.0", "+0.5", "-0.2"}},
        {"limits", 2, 7, 9, 0, 0, 1024, 100 * 1024, {"105", "98"}},
        {"symmetric", 2, 7, 10, 0, 1, 1024, 10 * 1024, {"10.0", "`0.5"}},
        {"alternate units on the line", 2, 7, 0, 1, 2, 1024, 10 * 1024, {"10.00[25.40]"}},
        {"alternate units below limits", 2, 7, 9, 1, 0, 1024, 100 * 1024, {"105", "98", "[254]"}},
    };
    for (const Case& c : cases) {
        cur_settings->scaled_units = c.scaled_units;
        cur_settings->unit_type = c.unit_type;
        // Every case starts from the defaults, so nothing set for one case reaches the next. The
        // case's own values must come after this call or they would be overwritten.
        dim_setup_defaults(&setup());
        setup().text_decimals = c.decimals;
        setup().text_denominator = c.denominator;
        setup().toler_display = c.toler;
        // Tolerances are in points like the distances. For limits, 5 and 2 units turn 100 into 105
        // and 98; otherwise 512 is 0.5 and 205 is 0.2002, shown as 0.2.
        setup().tolerance_plus = c.toler == 9 ? 5 * 1024 : 512;
        setup().tolerance_minus = c.toler == 9 ? 2 * 1024 : 205;
        setup().au_display = c.au;
        // The alternate value is the measured one times this scale: 10 gives 25.40 and 100 gives
        // 254.
        setup().au_scale = 2.54;
        setup().au_units = 7;
        setup().au_decimals = c.decimals;
        EXPECT_EQ(text_of(c.units), c.want) << c.name;
    }
}

// The text scale applies to the value before it is formatted, so 5 units read 10mm. The points are
// 7 apart: as a radius that reads 7 * 2 = 14, as a diameter twice as much, 28.
TEST_F(DimText, PrefixSuffixScaleAndNoText) {
    std::strcpy(setup().text_suffix, "mm");
    setup().text_scale = 2.0;
    setup().text_decimals = 0;
    EXPECT_EQ(text_of(5 * 1024), Lines{"10mm"});
    KRO_DIM_LTEXT block{};
    ASSERT_EQ(dim_text_build({7 * 1024, 0}, {0, 0}, &block, kMeasureDiameter), 0);
    EXPECT_STREQ(block.text.str, "|28mm");
    ASSERT_EQ(dim_text_build({7 * 1024, 0}, {0, 0}, &block, kMeasureRadius), 0);
    EXPECT_STREQ(block.text.str, "R14mm");
    // With position 0 the build still succeeds but yields no lines, so callers must accept an
    // empty block.
    setup().internal_pos = 0;
    EXPECT_TRUE(text_of(5 * 1024).empty());
}

TEST_F(DimText, LaidOutBlocksHaveTheirExtent) {
    KRO_DIM_LTEXT block{};
    ASSERT_EQ(dim_text_build({0, 0}, {100 * 1024, 0}, &block, kMeasureDistance), 0);
    EXPECT_EQ(val(block.ext1.x), 0);
    EXPECT_GT(val(block.ext2.x), dim_text_width(&block, 0));       // widened by half a height each side
    EXPECT_GE(val(block.ext2.y), val(setup().text_size));
    // Kept before the next call, since the layout replaces the extent in the same block.
    const int32_t wide = block.ext2.x;
    ASSERT_EQ(dim_text_layout(&block, 90), 0);
    EXPECT_LT(val(block.ext2.x), wide);  // standing upright, the block is narrow
    EXPECT_EQ(val(block.rotation), 90);
}

// A tab parts the normal digits from the raised ones, which are the third and fourth decimals.
// Missing decimals are filled up (12 gives 12.00), raised zeros are dropped, and below 1 the
// leading zeros and the point go too, so 0.0567 becomes 5 and 67. Zero itself stays 0.00, and
// empty text stays empty.
TEST_F(DimText, RaisedLastDecimals) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"12.3456", "12.34\t56"}, {"12", "12.00\t"}, {"0.3456", "34\t56"},
                 {"0.0567", "5\t67"},      {"0.0000", "0.00\t"}, {"12.3400", "12.34\t"}, {"", ""}};
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.in);
        dim_subscript_split(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
    setup().use_subscr_mm = 1;
    setup().text_decimals = 4;
    cur_settings->unit_type = 4;
    char out[64];
    // 12638 / 1024 = 12.3418 to four places, which splits into 12.34 and a raised 18.
    dim_format_value(12 * 1024 + 350, 4, 4, out);
    EXPECT_STREQ(out, "12.34\t18");
    EXPECT_EQ(cur_settings->unit_type, 4);  // the settings are left as found
}

TEST_F(DimText, Angles) {
    struct Case {
        int16_t format, scaled_units;
        int32_t decimals, denominator;
        double angle;
        const char* want;
    } cases[] = {
        {16, 2, 2, 4, 45.9999, "45\xb0" "59'60\""},
        {16, 2, 2, 4, 30.5, "30\xb0" "30'0\""},
        {17, 1, 2, 4, 12.9, "13\xb0"},
        {17, 1, 2, 4, 12.25, "12 1/4\xb0"},
        {17, 2, 2, 4, 12.345, "12.35\xb0"},
    };
    for (const Case& c : cases) {
        setup().angular_format = c.format;
        cur_settings->scaled_units = c.scaled_units;
        setup().text_decimals = c.decimals;
        setup().text_denominator = c.denominator;
        KRO_DIM_LTEXT block{};
        ASSERT_EQ(dim_angle_text_build(c.angle, &block), 0);
        EXPECT_STREQ(block.text.str, c.want) << c.angle;
    }
}

// Folding gives the distance to the nearest multiple of 180 degrees, so the result lies from 0 to
// 90 for angles of either sign and beyond a full turn: 300 is 60 short of 360, and 450 is 90 past
// it.
TEST_F(DimText, FoldsAndPointsAlongDirections) {
    const double in[] = {0, 45, 90, 135, 180, 225, 270, 300, 359, -30, 450};
    const double out[] = {0, 45, 90, 45, 0, 45, 90, 60, 1, 30, 90};
    for (size_t i = 0; i < std::size(in); ++i) EXPECT_NEAR(angle_fold_90(in[i]), out[i], 1e-9) << in[i];
    // Coordinates are truncated toward zero, not rounded.
    const KRO_DD_POINT p = point_at_angle({0, 0}, 180, 0.7);
    // The exact x is -0.7; rounding would give -1.
    EXPECT_EQ(p.x, 0);
    // The sum is truncated, not the offset: 10 - 5.9 = 4.1 gives 4, where cutting 5.9 to 5 first
    // would give 5.
    EXPECT_EQ(point_at_angle({10, 10}, -90, 5.9).y, 4);
}

}  // namespace

namespace {

// Dimension texts in TrueType: a line is one TrueType text in the setup's face on the
// dimension layer; a line with raised decimals is a group of its two parts, whose
// instance stands for it; in associative mode the parts are TrueType primitives.
TEST_F(DimText, TrueTypeLines) {
    std::strcpy(setup().truetype_name, "DejaVu Sans");
    setup().text_type = 1;
    setup().dimens_layer = 2;
    setup().dimens_color = 3;
    int32_t id = 0;
    // An empty second string means no raised part, so the id is that of a single text object.
    ASSERT_EQ(dim_truetype_text("100", "", {0, 0}, {0, 0}, 256, 0.0, &id), 0);
    int16_t kind = 0, layer = 0;
    ASSERT_EQ(KroObjType(id, &kind, &layer), KRO_OK);
    EXPECT_EQ(kind, KRO_TRUETYPE);
    EXPECT_EQ(layer, 2);

    ASSERT_EQ(dim_truetype_text("12.34", "56", {0, 0}, {0, 0}, 256, 30.0, &id), 0);
    ASSERT_EQ(KroObjType(id, &kind, &layer), KRO_OK);
    EXPECT_EQ(kind, KRO_GROUP);

    cur_settings->assoc_mode = 1;
    KraInit();
    // A null buffer of size 0 asks only for the number of bytes. This is the baseline for the
    // growth checked below.
    const int32_t empty = kra_prim_list_bytes(nullptr, 0);
    ASSERT_EQ(dim_truetype_text("12.34", "56", {0, 0}, {0, 0}, 256, 0.0, &id), 0);
    // In associative mode no drawing object is made, so the id is 0 and the growth of the
    // primitive list is the only sign of the text.
    EXPECT_EQ(id, 0);
    EXPECT_GT(kra_prim_list_bytes(nullptr, 0), empty);
    cur_settings->assoc_mode = 0;
    KraInit();
}

}  // namespace
