// The text settings of the interface: codes translated both ways, values clamped and
// rounded, and a record with a bad justification changing nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "../store/drawing_fixture.h"
#include "text/text_settings.h"
#include "core/settings_record.h"
#include "kro_constants.h"

namespace {

// Checks the text, TrueType and line style setters by calling them and looking at cur_settings or
// at what the matching getter returns. Text values are stored in other units and codes than the
// interface uses, so both forms are compared. Refused records are checked by comparing the whole
// settings record with a copy taken beforehand.
class TextSettings : public DrawingTest {};

// An accepted record, returned by value so that each test can spoil its own copy.
KRO_TEXT_INFO good() {
    KRO_TEXT_INFO t{};
    t.height = 100;
    t.char_sp = 250;
    t.rotation = 30;
    t.width_factor = 1.25;
    t.hjus = 1;
    t.vjus = 4;
    t.font = 2;
    t.slant = 10;
    t.line_spacing = 1.5;
    return t;
}

TEST_F(TextSettings, SetAndGetBackTheStoredValues) {
    KRO_TEXT_INFO t = good();
    ASSERT_EQ(KroSetTextInfo(&t), KRO_OK);
    EXPECT_EQ(cur_settings->text_hjust, 5);
    EXPECT_EQ(cur_settings->text_vjust, 1);
    // The slant is stored 45 higher, so 10 becomes 55; rotation is in tenths of a degree (30 to
    // 300) and width in hundredths (1.25 to 125).
    EXPECT_EQ(cur_settings->text_slant, 55);
    EXPECT_EQ(cur_settings->text_rotation, 300);
    EXPECT_EQ(cur_settings->text_width, 125);
    KRO_TEXT_INFO back{};
    KroGetTextInfo(&back);
    EXPECT_EQ(back.height, 100);
    EXPECT_EQ(back.char_sp, 250);
    EXPECT_DOUBLE_EQ(back.rotation, 30);
    EXPECT_DOUBLE_EQ(back.width_factor, 1.25);
    EXPECT_EQ(back.hjus, 1);
    EXPECT_EQ(back.vjus, 4);
    EXPECT_EQ(back.font, 2);
    EXPECT_EQ(back.slant, 10);
    EXPECT_DOUBLE_EQ(back.line_spacing, 1.5);
}

// A bad code in either justification changes nothing at all (not even the other one).
TEST_F(TextSettings, ABadJustificationStoresNothing) {
    KRO_TEXT_INFO t = good();
    ASSERT_EQ(KroSetTextInfo(&t), KRO_OK);
    const settings_record before = *cur_settings;
    for (auto [h, v] : {std::pair<int16_t, int16_t>{3, 2}, {-1, 2}, {0, 5}, {2, 1}}) {
        KRO_TEXT_INFO bad = good();
        bad.hjus = h;
        bad.vjus = v;
        // Differs from the stored height of 100, so a setter that stored the height before
        // refusing the codes would fail the comparison.
        bad.height = 7;
        EXPECT_EQ(KroSetTextInfo(&bad), KRO_ERROR);
        EXPECT_EQ(std::memcmp(&before, cur_settings, sizeof before), 0) << h << "," << v;
    }
}

TEST_F(TextSettings, ClampsAndRotations) {
    struct Case {
        double rotation;
        double rotation_after;
        int16_t tenths;
    } rotations[] = {{-30, 330, 3300}, {720, 360, 3600}, {360, 360, 3600}, {-360, 0, 0}, {359.96, 359.96, 3600}};
    // The setter also writes the normalised angle back into the caller's record. -30 becomes 330
    // and 720 becomes 360, while -360 becomes 0. 359.96 stays as it is for the caller, but its
    // 3599.6 tenths are stored rounded to 3600.
    for (const Case& c : rotations) {
        KRO_TEXT_INFO t = good();
        t.rotation = c.rotation;
        ASSERT_EQ(KroSetTextInfo(&t), KRO_OK);
        EXPECT_DOUBLE_EQ(t.rotation, c.rotation_after) << c.rotation;
        EXPECT_EQ(cur_settings->text_rotation, c.tenths) << c.rotation;
    }
    KRO_TEXT_INFO t = good();
    t.height = 1;
    t.slant = -60;
    t.width_factor = 5;
    t.font = 9;
    t.line_spacing = 12;
    ASSERT_EQ(KroSetTextInfo(&t), KRO_OK);
    EXPECT_EQ(cur_settings->text_height, 2);
    // -60 is held at -45, which is stored as 0 after adding 45.
    EXPECT_EQ(cur_settings->text_slant, 0);
    EXPECT_EQ(cur_settings->text_width, 300);
    EXPECT_EQ(cur_settings->font_slot, 4);
    KRO_TEXT_INFO back{};
    KroGetTextInfo(&back);
    EXPECT_EQ(back.slant, -45);
    // A line spacing of 12 is not held at a limit as the width is, but reads back as 0.
    EXPECT_DOUBLE_EQ(back.line_spacing, 0);
}

TEST_F(TextSettings, TrueTypeSettings) {
    KRO_TRUETYPE_INFO t{};
    std::strcpy(t.fontname, "Arial");
    t.fontsize = 12;
    t.fontstyle = 1;
    t.hjus = 2;
    t.vjus = 3;
    t.rotation = -90;
    t.linewidth = 2.5;
    t.linespacing = 1;
    t.linejus = 1;
    ASSERT_EQ(KroSetTrueTypeInfo(&t), KRO_OK);
    // As with plain text, the turn is written back to the caller: -90 becomes 270.
    EXPECT_DOUBLE_EQ(t.rotation, 270);
    KRO_TRUETYPE_INFO back{};
    KroGetTrueTypeInfo(&back);
    EXPECT_STREQ(back.fontname, "Arial");
    EXPECT_EQ(back.fontsize, 12);
    EXPECT_EQ(back.hjus, 2);
    EXPECT_DOUBLE_EQ(back.rotation, 270);
    EXPECT_DOUBLE_EQ(back.linewidth, 2.5);
    EXPECT_EQ(back.linejus, 1);
    // Each bad member refuses the record whole.
    const settings_record before = *cur_settings;
    for (int i = 0; i < 8; ++i) {
        // Each round starts from the record just read back and changes one member, so a refusal
        // points to that member. A rotation of 361 is refused here, whereas the plain text setter
        // brings 720 into range.
        KRO_TRUETYPE_INFO bad = back;
        switch (i) {
            case 0: bad.fontname[0] = '\0'; break;
            case 1: bad.fontsize = 0; break;
            case 2: bad.fontstyle = 16; break;
            case 3: bad.hjus = 3; break;
            case 4: bad.vjus = 1; break;
            case 5: bad.linewidth = 101; break;
            case 6: bad.linespacing = 2; break;
            case 7: bad.rotation = 361; break;
        }
        EXPECT_EQ(KroSetTrueTypeInfo(&bad), KRO_ERROR) << i;
        EXPECT_EQ(std::memcmp(&before, cur_settings, sizeof before), 0) << i;
    }
}

TEST_F(TextSettings, LineStyleSlotsAreChecked) {
    EXPECT_EQ(KroLoadLinestyle("SOLID", 16), KRO_ERROR);
    EXPECT_EQ(KroLoadLinestyle("SOLID", -1), KRO_ERROR);
}

}  // namespace
