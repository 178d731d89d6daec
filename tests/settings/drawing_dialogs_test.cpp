// The units dialog's arithmetic (conversion factors between every pair of unit types,
// typed fractions, the rescaled dimension setup) and the stored form of drawing passwords
// of every length the dialog takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/dim_setup_record.h"
#include "settings/drawing_dialogs.h"
#include "store/password.h"
#include "store/reference.h"

namespace {

TEST(Units, ConversionFactorsOfEveryPair) {
    // Inches in one unit of each type (1 feet-inch and 2 inch count as inches, 7 plain
    // units too).
    const double inches[8] = {0, 1, 1, 12, 39.37007874015748, 0.39370078740157477, 0.03937007874015748, 1};
    for (int16_t from = 1; from <= 7; ++from) {
        for (int16_t to = 1; to <= 7; ++to) {
            const double f = unit_conversion_factor(from, to);
            EXPECT_NEAR(f, inches[from] / inches[to], 1e-9 * f) << from << " to " << to;
            EXPECT_NEAR(f * unit_conversion_factor(to, from), 1.0, 1e-12) << from << " and " << to;
        }
    }
    EXPECT_DOUBLE_EQ(unit_conversion_factor(3, 2), 12.0);
    EXPECT_NEAR(unit_conversion_factor(4, 6), 1000.0, 1e-9);
}

TEST(Units, TypedFractions) {
    struct Case {
        const char* text;
        bool good;
        long value;
    } cases[] = {{"1 / 64", true, 64}, {"1/64", true, 64}, {"  64  ", true, 64}, {"1 /64 ", true, 64},
                 {"1/6 4", false, 0},  {"abc", false, 0},   {"1/", false, 0},     {"", false, 0},
                 {"1/-3", true, -3},   {"1/99999999999999999999", false, 0}};
    for (const Case& c : cases) {
        long v = 0;
        EXPECT_EQ(fraction_denominator(c.text, &v), c.good) << c.text;
        if (c.good) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Units, RescaledSetupCutsTowardZero) {
    dim_setup_record setup{};
    setup.text_size = 100;
    setup.extens_offset = -7;
    setup.leader_length = 3;
    setup.length_fix_ext = 2147483000;
    setup.marker_scale = 1.5;
    setup.tolerance = 50;  // not a length the scale changes
    dim_setup_rescale(&setup, 2.0);
    EXPECT_EQ(+setup.text_size, 200);
    EXPECT_EQ(+setup.extens_offset, -14);
    EXPECT_EQ(+setup.length_fix_ext, INT32_MAX);  // held at the largest length
    EXPECT_DOUBLE_EQ(+setup.marker_scale, 3.0);
    EXPECT_EQ(+setup.tolerance, 50);
    dim_setup_rescale(&setup, 0.5);
    EXPECT_EQ(+setup.extens_offset, -7);
    dim_setup_rescale(&setup, 1.0 / 3.0);
    EXPECT_EQ(+setup.leader_length, 1);   // 3 * 2 * 0.5 / 3
    EXPECT_EQ(+setup.extens_offset, -2);  // -7 / 3 cut toward zero
}

TEST(Passwords, StoredFormsOfEveryLength) {
    char one[kPasswordStoredSize + 1], eight[kPasswordStoredSize + 1], nine[kPasswordStoredSize + 1],
        accented[kPasswordStoredSize + 1], plain[kPasswordStoredSize + 1];
    password_stored_form("a", one);
    password_stored_form("abcdefgh", eight);
    password_stored_form("abcdefghi", nine);
    password_stored_form("p\xe4sswrd", accented);  // code-page text, as typed in a dialog
    password_stored_form("passwrd", plain);
    for (const char* form : {one, eight, nine, accented, plain}) EXPECT_EQ(std::strlen(form), 8u);
    EXPECT_STREQ(eight, nine);  // only eight characters count
    EXPECT_STRNE(one, eight);
    EXPECT_STRNE(accented, plain);
    char again[kPasswordStoredSize + 1];
    password_stored_form("p\xe4sswrd", again);
    EXPECT_STREQ(accented, again);
}

}  // namespace
