// Lengths written and read in every unit type and form, with values beyond the limits.
#include <gtest/gtest.h>

#include <string>

#include "../display/display_fixture.h"
#include "core/number_entry.h"

namespace {

// Pins every setting the conversions depend on, so expected lengths can be worked out by hand;
// each test then overrides only the fields it is about.
class NumberEntryTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        settings_record* s = cur_settings;
        // 1024 points make one unit of the current type: 12800 is 12.5 inches in type 2, while
        // 1536 is 1.5 feet in type 3.
        s->points_per_unit = 1024;
        s->unit_type = 1;
        s->scaled_units = 1;
        s->display_denominator = 16;
        s->display_precision = 2;
        s->display_format = 1;
        s->unit_display = 1;
        cur_krd->paper_space = 0;
        // These limits decide when parse_length answers -99; lengths in the other parsing cases
        // must stay within them.
        cur_krd->min_x = -1000000;
        cur_krd->max_x = 1000000;
    }
    std::string text(int32_t length) {
        char t[80];
        format_length(length, t);
        return t;
    }
};

TEST_F(NumberEntryTest, FeetAndInchesWithFractions) {
    EXPECT_EQ(text(12800), "1'0-1/2\"");
    EXPECT_EQ(text(0), "0\"");
    // The first minus is the sign and the second only joins inches to fraction: -1536 / 1024 =
    // -1.5.
    EXPECT_EQ(text(-1536), "-1-1/2\"");
    cur_settings->display_format = 3;
    EXPECT_EQ(text(12800), "1'-0 1/2\"");
}

// Every unit type in both forms.
TEST_F(NumberEntryTest, EveryUnitType) {
    // Form 1 writes fractions and form 2 decimals, with the two places set by display_precision.
    struct Case {
        int16_t type, form;
        int32_t length;
        const char* want;
    } cases[] = {
        {2, 2, 12800, "12.50\""}, {2, 1, 12800, "12 1/2\""}, {3, 2, 1536, "1.50'"},  {4, 2, 2560, "2.50m"},
        {5, 2, 1024, "1.00cm"},   {6, 1, 1280, "1 1/4mm"},   {7, 2, 3072, "3.00"},   {1, 2, 12800, "1'0.50\""},
    };
    for (const Case& c : cases) {
        cur_settings->unit_type = c.type;
        cur_settings->scaled_units = c.form;
        cur_settings->display_format = 2;
        EXPECT_EQ(text(c.length), c.want) << "type " << c.type << " form " << c.form;
    }
}

TEST_F(NumberEntryTest, ParseReadsEveryForm) {
    struct Case {
        int16_t type, form;
        const char* text;
        int32_t want;
    } cases[] = {
        {1, 1, "3'4 1/2", 41472},  {1, 1, "-1-1/2\"", -1536}, {2, 1, "12 1/2", 12800}, {2, 2, "12.5", 12800},
        {3, 2, "1.5'", 1536},      {7, 2, "3", 3072},          {1, 2, "1'0.5", 12800},  {2, 1, "abc", 0},
        // Decimals in the fractional form are read whole, not cut at the point.
        {1, 1, "2.5", 2560},       {1, 1, "1'2.5\"", 14848},   {1, 1, "0.5'", 6144},     {2, 1, "-0.25", -256},
    };
    for (const Case& c : cases) {
        cur_settings->unit_type = c.type;
        cur_settings->scaled_units = c.form;
        cur_settings->display_format = 2;
        // No case expects -7, so a parse that leaves the value unwritten fails.
        int32_t v = -7;
        EXPECT_EQ(parse_length(c.text, &v), 0) << c.text;
        EXPECT_EQ(v, c.want) << c.text;
    }
}

// A length beyond the limits comes back one unit outside them, with -99.
TEST_F(NumberEntryTest, OutOfRangeIsClampedOutside) {
    cur_settings->unit_type = 2;
    int32_t v = 0;
    // 2000 * 1024 = 2048000 exceeds max_x, so the result is max_x + 1; 900 gives 921600, which
    // fits.
    EXPECT_EQ(parse_length("2000", &v), -99);
    EXPECT_EQ(v, 1000001);
    EXPECT_EQ(parse_length("-2000", &v), -99);
    EXPECT_EQ(v, -1000001);
    EXPECT_EQ(parse_length("900", &v), 0);
    EXPECT_EQ(v, 921600);
}

// The reduction works in place: 6/16 halves once to 3/8, while 15/64 has no common factor and
// stays.
TEST(FractionTest, Reduce) {
    int32_t n = 6, d = 16;
    fraction_reduce(&n, &d);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(d, 8);
    n = 15, d = 64;
    fraction_reduce(&n, &d);
    EXPECT_EQ(n, 15);
    EXPECT_EQ(d, 64);
}

}  // namespace
