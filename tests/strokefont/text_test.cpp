#include <string>

#include "font_fixture.h"
#include "kr/driver.h"

// The test font's "A" is 60 units high: a size of 600 world units at view scale 1 makes
// 10 pixels per font unit.

TEST_F(StrokeFontTest, TablesFollowSizeWidthAngleSlantAndScale) {
    struct Case {
        double size, width, angle, slant;
        int32_t scale;
        double real_scale;
        int16_t output;
        int index;
        int32_t x1, x2, y1, y2;
    } cases[] = {
        {600, 1, 0, 0, 1, 1, 0, 74, 100, 0, 0, -100},
        {600, 1, 0, 0, 1, 1, 0, 54, -100, 0, 0, 100},   // mirrored below 64
        {450, 1, 0, 0, 2, 1, 0, 65, 4, 0, 0, -4},       // 3.75 rounds to 4
        {450, 1, 0, 0, 2, 1, 0, 66, 8, 0, 0, -8},       // 7.5: half away from zero
        {450, 1, 0, 0, 2, 1, 0, 62, -8, 0, 0, 8},
        {600, 2, 0, 0, 1, 1, 0, 74, 200, 0, 0, -100},   // width only along the baseline
        {600, 1, 90, 0, 1, 1, 0, 74, 0, 100, 100, 0},
        {600, 1, 30, 0, 1, 1, 0, 74, 87, 50, 50, -87},
        {600, 1, 0, 30, 1, 1, 0, 74, 100, 0, -58, -100}, // slanted: tops lean right
        {600, 1, 0, 0, 4, 2.5, 1, 74, 40, 0, 0, -40},   // printing: the real scale
    };
    for (const Case& c : cases) {
        ctx_set_view_scale(c.scale, c.real_scale, c.output);
        ASSERT_EQ(stroke_text_setup("A", c.width, c.size, c.slant, 4, 2, c.angle, 0, 0), 0);
        stroke_text_fill_tables(state());
        const stroke_font_state* s = state();
        SCOPED_TRACE(::testing::Message() << c.size << " " << c.angle << " " << c.slant << " @"
                                          << c.index);
        EXPECT_EQ(s->x1[c.index], c.x1);
        EXPECT_EQ(s->x2[c.index], c.x2);
        EXPECT_EQ(s->y1[c.index], c.y1);
        EXPECT_EQ(s->y2[c.index], c.y2);
    }
}

TEST_F(StrokeFontTest, TablesFilledLateHoldTheLastPreparedAngle) {
    // Measured at one angle, then prepared at another and drawn: the tables are the second's.
    ASSERT_EQ(stroke_text_setup("A", 1, 600, 0, 4, 2, 30, 0, 0), 0);
    stroke_text_fill_tables(state());
    EXPECT_EQ(state()->x1[74], 87);
    ASSERT_EQ(stroke_text_setup("A", 1, 600, 0, 4, 2, 0, 0, 0), 0);
    ASSERT_EQ(stroke_text_setup("A", 1, 600, 0, 4, 2, 90, 0, 0), 0);
    stroke_text_fill_tables(state());
    EXPECT_EQ(state()->x1[74], 0);
    EXPECT_EQ(state()->x2[74], 100);
    EXPECT_EQ(state()->y1[74], 100);
    // The same parameters again keep the filled tables.
    ASSERT_EQ(stroke_text_setup("B", 1, 600, 0, 4, 2, 90, 0, 0), 0);
    EXPECT_EQ(state()->tables_filled, 1);
    EXPECT_EQ(state()->x2[74], 100);
}

TEST_F(StrokeFontTest, TablesAreRebuiltWhenTheViewScaleOrTheFontChanges) {
    ASSERT_EQ(stroke_text_setup("A", 1, 600, 0, 4, 2, 0, 0, 0), 0);
    stroke_text_fill_tables(state());
    EXPECT_EQ(state()->x1[74], 100);
    ctx_set_view_scale(2, 2.0, 0);
    ASSERT_EQ(stroke_text_setup("A", 1, 600, 0, 4, 2, 0, 0, 0), 0);
    stroke_text_fill_tables(state());
    EXPECT_EQ(state()->x1[74], 50);
    // The frame loads another font into the current slot: an "A" half as high.
    FontSpec f = test_font();
    f.glyphs['A'] = {pt(44, 84), pt(44, 100), pt(64, 70), pt(84, 100)};
    write_font("HALF.FNT", font_bytes(f));
    ctx_set_font_name(0, "HALF.FNT");
    ASSERT_EQ(stroke_font_load(0), 0);
    ASSERT_EQ(stroke_text_setup("A", 1, 600, 0, 4, 2, 0, 0, 0), 0);
    stroke_text_fill_tables(state());
    EXPECT_EQ(state()->x1[74], 100);
}

TEST_F(StrokeFontTest, LongTextsAreIgnoredAndMissingCharactersReplaced) {
    const std::string max(256, 'I');
    ASSERT_EQ(stroke_text_setup(max.c_str(), 1, 600, 0, 4, 2, 0, 0, 0), 0);
    EXPECT_EQ(state()->length, 256);
    EXPECT_EQ(stroke_text_setup(std::string(257, 'A').c_str(), 1, 600, 0, 4, 2, 0, 0, 0), kGeoFail);
    EXPECT_EQ(std::string(stroke_text_prepared()), max);  // the previous text stays
    EXPECT_EQ(stroke_text_extents(), 256 * 160);

    // 176 (the degree sign) is beyond a 128-character font: "~"; 200 becomes "?".
    ASSERT_EQ(stroke_text_setup("\xB0\xC8" "A", 1, 600, 0, 4, 2, 0, 0, 0), 0);
    EXPECT_STREQ(stroke_text_prepared(), "~?A");
}

TEST_F(StrokeFontTest, AMissingFontFallsBackToTheDefaultWithOneBoxPerDrawing) {
    write_font("CAD.FNT", font_bytes(test_font()));
    ctx_set_font_name(1, "NOPE.FNT");
    ctx_set_font_name(2, "GONE.FNT");
    answer_next_box();
    const size_t boxes = kr::message_box_log().size();
    ASSERT_EQ(stroke_text_setup("A", 1, 600, 0, 4, 2, 0, 1, 0), 0);
    EXPECT_STREQ(ctx_font_name(1), "CAD.FNT");
    ASSERT_EQ(kr::message_box_log().size(), boxes + 1);
    EXPECT_EQ(kr::message_box_log().back().text, "Cannot find file: NOPE.FNT");
    EXPECT_EQ(kr::message_box_log().back().type & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND));
    ASSERT_EQ(stroke_text_setup("A", 1, 600, 0, 4, 2, 0, 2, 0), 0);
    EXPECT_STREQ(ctx_font_name(2), "CAD.FNT");
    EXPECT_EQ(kr::message_box_log().size(), boxes + 1);  // once per drawing

    std::filesystem::remove(folder / "FONTS" / "CAD.FNT");
    ctx_set_font_name(3, "NONE.FNT");
    EXPECT_EQ(stroke_text_setup("A", 1, 600, 0, 4, 2, 0, 3, 0), kGeoFail);
    EXPECT_EQ(stroke_text_extents(), 0);
}

TEST_F(StrokeFontTest, JustificationOffsets) {
    struct Case {
        const char* text;
        int16_t hjust, vjust, spacing;
        double x, y;
    } cases[] = {
        {"AI", kJustLeft, kJustBottom, 0, 0, 0},         // A's ink starts at its left bound
        {"IA", kJustLeft, kJustBottom, 0, -80, 0},       // I's ink starts 8 units in
        {"AI", kJustCentre, kJustBottom, 0, -280, 0},    // half of 56 units
        {"AI", kJustRight, kJustBottom, 0, -480, 0},     // less I's 8 units after its ink
        {"AI", kJustRight, kJustTop, 0, -480, 600},      // down by the cap height
        {"AI", kJustLeft, kJustMiddle, 0, 0, 300},
        {"AI", 0, 0, 0, 0, 0},                           // other codes: no offset
        {"IA", kJustLeft, kJustBottom, 2000, 0, 0},      // fixed pitch: none on the left
        {"AI", kJustRight, kJustBottom, 2000, -520, 0},  // the whole fixed advance
    };
    for (const Case& c : cases) {
        ASSERT_EQ(stroke_text_setup(c.text, 1, 600, 0, c.hjust, c.vjust, 0, 0, c.spacing), 0);
        EXPECT_NEAR(state()->just_x, c.x, 1e-9) << c.text << " " << c.hjust << " " << c.vjust;
        EXPECT_NEAR(state()->just_y, c.y, 1e-9) << c.text << " " << c.hjust << " " << c.vjust;
    }
}

TEST_F(StrokeFontTest, AdvanceOfProportionalAndFixedPitchText) {
    struct Case {
        const char* text;
        int16_t spacing;
        int32_t scale;
        double angle;
        int32_t extents;
    } cases[] = {
        {"AAA", 0, 1, 0, 1200},
        {"AAA", 0, 3, 0, 1200},    // world units, whatever the view scale
        {"AAA", 2000, 1, 0, 640},  // 40 units of A plus two pitches of 120 pixels
        {"AAA", 2000, 1, 90, 640},
        {"A", 2000, 1, 0, 400},    // one character takes the width of A
        {"", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        ctx_set_view_scale(c.scale, c.scale, 0);
        ASSERT_EQ(stroke_text_setup(c.text, 1, 600, 0, 4, 2, c.angle, 0, c.spacing), 0);
        EXPECT_EQ(stroke_text_extents(), c.extents) << c.text << " " << c.spacing << " " << c.scale;
    }
}

TEST_F(StrokeFontTest, InkBoxAroundTheReferencePoint) {
    struct Case {
        const char* text;
        int16_t hjust, vjust, spacing;
        double angle;
        int32_t x1, y1, x2, y2;
    } cases[] = {
        // Right and top: the right ink edge and the top of A on the reference point.
        {"A", kJustRight, kJustTop, 0, 0, -400, 0, 0, 600},
        // Left and bottom: A stands on the reference point.
        {"A", kJustLeft, kJustBottom, 0, 0, 0, -600, 400, 0},
        // A dash on row 70: the box takes in the cell's middle row 64 as well.
        {"-", kJustLeft, kJustBottom, 0, 0, 0, -360, 200, -300},
        // Fixed pitch runs from the first cell edge to the last glyph's right bound.
        {"AI", kJustLeft, kJustBottom, 2000, 0, 0, -600, 400, 0},
        // Turned a quarter counter-clockwise, the text rises on the screen.
        {"A", kJustLeft, kJustBottom, 0, 90, -600, -400, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(stroke_text_setup(c.text, 1, 600, 0, c.hjust, c.vjust, c.angle, 0, c.spacing), 0);
        int32_t x1, y1, x2, y2;
        stroke_text_box(&x1, &y1, &x2, &y2);
        EXPECT_EQ(x1, c.x1) << c.text << " " << c.hjust << " " << c.angle;
        EXPECT_EQ(y1, c.y1) << c.text << " " << c.hjust << " " << c.angle;
        EXPECT_EQ(x2, c.x2) << c.text << " " << c.hjust << " " << c.angle;
        EXPECT_EQ(y2, c.y2) << c.text << " " << c.hjust << " " << c.angle;
    }
}

// The box of a prepared text is measured in the slot current when it is asked for: after the
// frame made another slot current (its "A" inked from 10 units further right), the ink starts
// there, as the box has always measured it.
TEST_F(StrokeFontTest, InkBoxAfterAnotherSlotWasMadeCurrent) {
    ASSERT_EQ(stroke_text_setup("A", 1, 600, 0, kJustLeft, kJustBottom, 0, 0, 0), 0);
    int32_t x1, y1, x2, y2;
    stroke_text_box(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 400);
    FontSpec f = test_font();
    f.glyphs['A'] = {pt(44, 84), pt(54, 100), pt(69, 40), pt(84, 100)};
    write_font("RIGHT.FNT", font_bytes(f));
    ctx_set_font_name(1, "RIGHT.FNT");
    ASSERT_EQ(stroke_font_load(1), 0);
    stroke_text_box(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(x2, 400);
    EXPECT_EQ(y1, -600);
    EXPECT_EQ(y2, 0);
}

TEST_F(StrokeFontTest, TextSizesBetweenStoredAndWorldUnits) {
    struct Case {
        int32_t points;
        double paper;
        int16_t stored;
        int32_t world;
    } cases[] = {{1024, 1.0, 100, 1024}, {1024, 0.5, 250, 1280}, {1000, 1.0, 5, 50}};
    for (const Case& c : cases) {
        ctx_set_units(c.points, c.paper);
        int32_t world = 0;
        int16_t stored = c.stored;
        text_size_to_world(1, &world, &stored);
        EXPECT_EQ(world, c.world) << c.points << " " << c.paper;
        stored = 0;
        text_size_to_world(0, &world, &stored);
        EXPECT_EQ(stored, c.stored) << c.points << " " << c.paper;
    }
    ctx_set_units(1, 1.0);
    int32_t world = 2000000000;
    int16_t stored = 0;
    text_size_to_world(0, &world, &stored);
    EXPECT_EQ(stored, 32767);  // saturated, not wrapped
    ctx_set_units(0, 1.0);
    stored = 77;
    text_size_to_world(0, &world, &stored);
    EXPECT_EQ(stored, 77);  // no scale: left as it was

    int32_t box[4] = {-5, 6, 700, 800}, back[4] = {};
    text_box_get_set(1, &box[0], &box[1], &box[2], &box[3]);
    text_box_get_set(0, &back[0], &back[1], &back[2], &back[3]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], box[i]);
}
