/*
 * Loads stroke font files into the slots of one shared state and checks what is accepted, what is
 * refused and what a refusal leaves behind. Most tests build the bytes of a font from a FontSpec,
 * change single 16-bit words, write the file, name it for a slot and load that slot. The results
 * are then read from the state, where each slot has its own block of 7002 words. A slot remembers
 * the last name it tried, so a test that changes a file must clear the state or use a new name
 * before loading again.
 */
#include "font_fixture.h"

// Count words 0, 10 and 20 all stand for 128 characters, while 128 and 257 stand for themselves.
// 257 is the highest accepted, and 258 fails with the count left at 0.
TEST_F(StrokeFontTest, CharacterCountRules) {
    struct Case {
        uint16_t word;
        int layout;
        int16_t result, count;
    } cases[] = {
        {10, 128, 0, 128}, {0, 128, 0, 128}, {20, 128, 0, 128}, {128, 128, 0, 128},
        {257, 257, 0, 257}, {258, 258, kGeoFail, 0},
    };
    for (const Case& c : cases) {
        FontSpec f = test_font();
        f.count_word = c.word;
        f.count = c.layout;
        // Clearing the state also clears the remembered name; otherwise TEST.FNT would not be read
        // again for the next case.
        std::memset(state(), 0, sizeof(stroke_font_state));
        write_font("TEST.FNT", font_bytes(f));
        EXPECT_EQ(stroke_font_load(0), c.result) << c.word;
        EXPECT_EQ(state()->slots[0].char_count, c.count) << c.word;
    }
}

TEST_F(StrokeFontTest, BaselineAndCapHeightComeFromA) {
    ASSERT_EQ(stroke_font_load(2), 0);
    EXPECT_EQ(state()->current_slot, 2);
    // Each slot's block starts at its number times 7002, so slot 2 begins at word 14004.
    EXPECT_EQ(state()->stroke_start, 2 * 7002);
    EXPECT_EQ(state()->baseline, 36);
    EXPECT_EQ(state()->cap_height, 60);
    EXPECT_STREQ(state()->slots[2].loaded_name, "TEST.FNT");
    // Slots run from 0 to 4, so these are the nearest numbers outside on either side.
    EXPECT_EQ(stroke_font_load(-1), kGeoFail);
    EXPECT_EQ(stroke_font_load(5), kGeoFail);
}

TEST_F(StrokeFontTest, OffsetsMustStayWithinTheWordsRead) {
    FontSpec f = test_font();
    std::vector<uint8_t> bytes = font_bytes(f);
    // Word 1 of the file, low byte first, holds n + 1, where n is the number of stroke words.
    const uint16_t n = static_cast<uint16_t>(bytes[2] | (bytes[3] << 8)) - 1;
    // The offset of a character stands at the word of its code plus 1, after the two header words:
    // 'B' is 66, so its offset is word 67.
    put_word(bytes, 'B' + 1, n);  // an offset of exactly n: the end mark, an empty glyph
    write_font("TEST.FNT", bytes);
    EXPECT_EQ(stroke_font_load(0), 0);
    // One more than n points past the end mark and must be refused.
    put_word(bytes, 'B' + 1, n + 1);
    write_font("TEST.FNT", bytes);
    ctx_set_font_name(0, "OTHER.FNT");  // a new name, so that the file is read again
    write_font("OTHER.FNT", bytes);
    EXPECT_EQ(stroke_font_load(0), kGeoFail);
}

TEST_F(StrokeFontTest, AtMost7000StrokeWordsAreRead) {
    FontSpec f = test_font();
    const std::vector<uint8_t> plain = font_bytes(f);
    // Adds just enough filler words to bring n from the plain font's size to 7005, five more than
    // are read.
    f.extra_words = 7005 - ((plain[2] | (plain[3] << 8)) - 1);  // filler up to n = 7005
    std::vector<uint8_t> bytes = font_bytes(f);
    ASSERT_EQ(bytes[2] | (bytes[3] << 8), 7006);
    write_font("TEST.FNT", bytes);
    ASSERT_EQ(stroke_font_load(1), 0);
    const uint16_t* words = &state()->words[7002];
    // Word 6999 is the last one taken from the file. The two end marks after it fill the block to
    // 7002 words, so a glyph cut off by the limit still ends inside its own slot.
    EXPECT_EQ(words[6999], pt(64, 64));
    EXPECT_EQ(words[7000], kStrokeEnd);
    EXPECT_EQ(words[7001], kStrokeEnd);
    EXPECT_EQ(state()->words[2 * 7002], 0);  // the next slot is untouched

    // 7003 would pass a check against n, which is 7005, so the offset must be checked against the
    // 7000 words actually read.
    put_word(bytes, 'B' + 1, 7003);  // within n, but beyond the words read
    write_font("BIG.FNT", bytes);
    ctx_set_font_name(1, "BIG.FNT");
    EXPECT_EQ(stroke_font_load(1), kGeoFail);
}

TEST_F(StrokeFontTest, DamagedFilesAreRefusedAndLeaveTheSlotAlone) {
    // Starts from a fresh, valid font each time, so every case has exactly one kind of damage.
    auto damaged = [](auto change) {
        std::vector<uint8_t> b = font_bytes(test_font());
        change(b);
        return b;
    };
    using Bytes = std::vector<uint8_t>;
    const size_t strokes = first_stroke_word(test_font());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"one byte", {0x0A}},
        {"cut in the offsets", damaged([](Bytes& b) { b.resize(100); })},
        {"cut in the strokes",
         damaged([](Bytes& b) { b.resize(b.size() - 4); })},
        {"n + 1 of 0", damaged([](Bytes& b) { put_word(b, 1, 0); })},
        {"count 258", damaged([](Bytes& b) { put_word(b, 0, 258); })},
        {"x left of the cell",
         damaged([&](Bytes& b) { put_word(b, strokes + 3, pt(-1, 50)); })},
        {"y below the cell",
         damaged([&](Bytes& b) { put_word(b, strokes + 3, pt(60, 129)); })},
        {"no glyph A", [] {
             // Baseline and cap height are taken from the letter A, so a font without it cannot be
             // used.
             FontSpec f = test_font();
             f.glyphs.erase('A');
             return font_bytes(f);
         }()},
        {"a flat A", [] {
             FontSpec f = test_font();
             // The first word holds the left and right edges, not a point. Both real points have y
             // 100, so the letter has no height.
             f.glyphs['A'] = {pt(44, 84), pt(44, 100), pt(84, 100)};
             return font_bytes(f);
         }()},
        {"too few characters for A", [] {
             FontSpec f = test_font();
             f.count_word = 60;
             // The code of 'A' is 65, beyond a font of 60 characters. The '-' with code 45 still
             // fits, so the font is not empty.
             f.count = 60;
             f.glyphs = {{'-', {pt(50, 78), pt(54, 70), pt(74, 70)}}};
             return font_bytes(f);
         }()},
    };
    for (const Case& c : cases) {
        stroke_font_slot slot;
        // Slot and words are filled with patterns beforehand, so the checks below show that a
        // refused parse has written nothing; two bytes of 0x5A read as 0x5A5A.
        std::memset(&slot, 0x5A, sizeof slot);
        std::vector<uint16_t> words(kStrokeSlotWords, 0x1234);
        // The exact-size heap copy lets a sanitizer see any read past the end.
        std::vector<uint8_t> exact(c.bytes);
        EXPECT_EQ(stroke_font_parse(exact.data(), exact.size(), &slot, words.data()), kGeoFail)
            << c.what;
        EXPECT_EQ(slot.char_count, 0x5A5A) << c.what;
        EXPECT_EQ(words[0], 0x1234) << c.what;

        // The second half repeats the case through the file, starting from an empty state so that
        // no remembered name or earlier font can affect the result.
        std::memset(state(), 0, sizeof(stroke_font_state));
        ctx_set_font_name(0, "TEST.FNT");  // the failed setup below falls back to CAD.FNT
        write_font("TEST.FNT", c.bytes);
        EXPECT_EQ(stroke_font_load(0), kGeoFail) << c.what;
        EXPECT_EQ(state()->slots[0].char_count, 0) << c.what;
        answer_next_box();
        EXPECT_EQ(stroke_text_setup("A", 1, 600, 0, 4, 2, 0, 0, 0), kGeoFail) << c.what;
    }
}

TEST_F(StrokeFontTest, FontNamesStayInsideTheFontsFolder) {
    // Readable fonts are placed one level up and one level down, so names that lead there are
    // refused for the path in them and not because no file exists.
    write_font("TEST.FNT", font_bytes(test_font()), folder);  // a readable font one level up
    std::filesystem::create_directories(folder / "FONTS" / "sub");
    write_font("TEST.FNT", font_bytes(test_font()), folder / "FONTS" / "sub");
    const char* names[] = {"../TEST.FNT", "..\\TEST.FNT", "sub/TEST.FNT", "sub\\TEST.FNT",
                           "C:TEST.FNT",  "..",           ".",            ""};
    for (const char* name : names) {
        ctx_set_font_name(0, name);
        EXPECT_EQ(stroke_font_load(0), kGeoFail) << name;
    }
    ctx_set_font_name(0, "test.fnt");  // letter case does not matter
    EXPECT_EQ(stroke_font_load(0), 0);
}

// The failed name is remembered like a loaded one, so a file that turns up later under that name
// is not noticed until the slot is given a different name.
TEST_F(StrokeFontTest, AFailedNameIsNotReadAgainUntilItChanges) {
    ctx_set_font_name(3, "LATER.FNT");
    EXPECT_EQ(stroke_font_load(3), kGeoFail);
    write_font("LATER.FNT", font_bytes(test_font()));
    EXPECT_EQ(stroke_font_load(3), kGeoFail);
    EXPECT_STREQ(state()->slots[3].loaded_name, "LATER.FNT");
    ctx_set_font_name(3, "TEST.FNT");
    EXPECT_EQ(stroke_font_load(3), 0);
}

TEST_F(StrokeFontTest, OurFontHasAGlyphForEveryPrintableCharacter) {
    ctx_set_fonts_folder(KR_PROGRAM_DIR "/FONTS");
    ctx_set_font_name(0, "CAD.FNT");
    ASSERT_EQ(stroke_font_load(0), 0);
    const stroke_font_state* s = state();
    EXPECT_EQ(s->slots[0].char_count, 128);
    EXPECT_EQ(s->baseline, 27);
    EXPECT_EQ(s->cap_height, 63);
    for (int code = 32; code <= 126; ++code) {
        // The offsets are indexed by code minus 1. No block start is added because the font is in
        // slot 0.
        const uint16_t* g = &s->words[s->slots[0].offsets[code - 1]];
        // The glyph's first word holds its left edge in the high byte and its right edge in the
        // low byte; the strokes follow it.
        int left = g[0] >> 8, right = g[0] & 0xFF;
        EXPECT_LT(left, right) << code;
        int points = 0;
        // Pen-up marks separate strokes and are not points, so they are left out of the count.
        for (const uint16_t* p = g + 1; *p != kStrokeEnd; ++p) points += *p != kStrokePenUp;
        // A space has a width but nothing to draw; any other character needs at least two points
        // to make a line.
        if (code == ' ') {
            EXPECT_EQ(points, 0);
        } else {
            EXPECT_GE(points, 2) << code;
        }
    }
    // A text of every printable character measures without a replacement.
    std::string all;
    for (int code = 32; code <= 126; ++code) all += static_cast<char>(code);
    ASSERT_EQ(stroke_text_setup(all.c_str(), 1, 630, 0, 4, 2, 0, 0, 0), 0);
    // The prepared text equals the input only if no character had to be replaced for want of a
    // glyph.
    EXPECT_EQ(all, stroke_text_prepared());
    EXPECT_GT(stroke_text_extents(), 0);
}

TEST_F(StrokeFontTest, EveryShippedFontLoadsWithEveryLetter) {
    // The five fonts new drawings name; a missing one would show "Cannot find file" in
    // every drawing that uses its slot.
    ctx_set_fonts_folder(KR_PROGRAM_DIR "/FONTS");
    const char* fonts[] = {"CAD.FNT", "ROMAN.FNT", "ITALICS.FNT", "SCRIPT.FNT", "SIMPLEX.FNT"};
    for (int slot = 0; slot < 5; ++slot) {
        ctx_set_font_name(slot, fonts[slot]);
        ASSERT_EQ(stroke_font_load(slot), 0) << fonts[slot];
        const stroke_font_state* s = state();
        EXPECT_GT(s->cap_height, 40) << fonts[slot];
        // The range covers codes 65 to 122, so the six characters between 'Z' and 'a' need glyphs
        // too.
        for (int code = 'A'; code <= 'z'; ++code) {
            // Offsets count from the start of the slot's own block, so the block's position has to
            // be added for slots above 0.
            const uint16_t* g = &s->words[slot * kStrokeSlotWords + s->slots[slot].offsets[code - 1]];
            EXPECT_LT(g[0] >> 8, g[0] & 0xFF) << fonts[slot] << " " << code;
        }
    }
}

TEST_F(StrokeFontTest, AFontFileIsFoundWhateverTheCaseOfItsName) {
    write_font("mixed.Fnt", font_bytes(test_font()));
    ctx_set_font_name(3, "MIXED.FNT");
    EXPECT_EQ(stroke_font_load(3), 0);
    // The slot keeps the name as it was asked for, not the spelling of the file on disk.
    EXPECT_STREQ(state()->slots[3].loaded_name, "MIXED.FNT");
}
