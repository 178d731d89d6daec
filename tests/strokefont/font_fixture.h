// A small stroke font built from its byte layout, a folder to keep it in, and a clean
// engine state for every test.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fonts/stroke_font.h"
#include "kr/script.h"
#include "core/context_fields.h"
#include "core/message_boxes.h"
#include "geometry/geo2d.h"

// Glyph words: header (left, right), then points, kPenUp between strokes.
inline uint16_t pt(int x, int y) { return static_cast<uint16_t>(((x & 0xFF) << 8) | (y & 0xFF)); }

struct FontSpec {
    uint16_t count_word = 10;  // 20 or less: a 128-character font
    int count = 128;           // the count the file's layout follows
    std::map<int, std::vector<uint16_t>> glyphs;  // code -> header, points (no end mark)
    int extra_words = 0;        // filler stroke words after the glyphs
    int n_adjust = 0;           // added to the n + 1 word
};

// The test font: "A" 40 units wide, 60 high (rows 40-100: baseline value 36), "I" a
// single stroke at 64, "-", "~", "?", and an inkless space; every other code shows the
// empty glyph at offset 0.
inline FontSpec test_font() {
    FontSpec f;
    f.glyphs['A'] = {pt(44, 84), pt(44, 100), pt(64, 40), pt(84, 100), kStrokePenUp,
                     pt(52, 80), pt(76, 80)};
    f.glyphs['I'] = {pt(56, 72), pt(64, 40), pt(64, 100)};
    f.glyphs['-'] = {pt(50, 78), pt(54, 70), pt(74, 70)};
    f.glyphs['~'] = {pt(50, 78), pt(54, 60), pt(74, 60)};
    f.glyphs['?'] = {pt(50, 78), pt(64, 40), pt(64, 90)};
    f.glyphs[' '] = {pt(48, 80)};
    return f;
}

inline std::vector<uint8_t> font_bytes(const FontSpec& f) {
    std::vector<uint16_t> strokes = {pt(64, 64), kStrokeEnd};
    std::vector<uint16_t> offsets(f.count - 1, 0);
    for (const auto& [code, words] : f.glyphs) {
        offsets[code - 1] = static_cast<uint16_t>(strokes.size());
        strokes.insert(strokes.end(), words.begin(), words.end());
        strokes.push_back(kStrokeEnd);
    }
    for (int i = 0; i < f.extra_words; ++i) strokes.push_back(pt(64, 64));
    std::vector<uint16_t> words = {f.count_word,
                                   static_cast<uint16_t>(strokes.size() + 1 + f.n_adjust)};
    words.insert(words.end(), offsets.begin(), offsets.end());
    words.insert(words.end(), strokes.begin(), strokes.end());
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

// Word index of the first stroke word in a file built from f.
inline size_t first_stroke_word(const FontSpec& f) { return static_cast<size_t>(f.count) + 1; }

inline void put_word(std::vector<uint8_t>& bytes, size_t index, uint16_t w) {
    bytes[2 * index] = static_cast<uint8_t>(w & 0xFF);
    bytes[2 * index + 1] = static_cast<uint8_t>(w >> 8);
}

class StrokeFontTest : public ::testing::Test {
protected:
    std::filesystem::path folder;

    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("kr_strokefont_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "FONTS");
        ctx_set_fonts_folder((folder / "FONTS").c_str());
        for (int i = 0; i < kStrokeFontSlots; ++i) ctx_set_font_name(i, "TEST.FNT");
        ctx_set_view_scale(1, 1.0, 0);
        ctx_set_units(1024, 1.0);
        std::memset(ctx_stroke_fonts(), 0, sizeof(stroke_font_state));
        write_font("TEST.FNT", font_bytes(test_font()));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void write_font(const std::string& name, const std::vector<uint8_t>& bytes,
                    const std::filesystem::path& where = {}) {
        std::filesystem::path p = (where.empty() ? folder / "FONTS" : where) / name;
        std::FILE* f = std::fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    static stroke_font_state* state() { return ctx_stroke_fonts(); }
    // The next box (a font that cannot be loaded) is answered OK.
    static void answer_next_box() {
        kr::ScriptCommand ok;
        ok.op = kr::ScriptOp::Answer;
        ok.number = IDOK;
        kr::script_queue_answer(ok);
    }
};
