// The stroke-font text engine: font files, the five font slots of a drawing, and the
// preparation and measuring of one text at a time.
//
// Font file (little-endian 16-bit words, in the fonts folder):
//   word 0        character count c (20 or less means 128; more than 257 is refused)
//   word 1        n + 1, n being the number of stroke words after the offsets
//   words 2 .. c  the glyph offsets of codes 1 .. c - 1 into the stroke words (each <= n)
//   then          n stroke words (at most 7000 are read)
// A glyph starts at its offset with a header word (high byte left bound, low byte right
// bound) followed by points (high byte x, signed; low byte y, unsigned) up to the end mark
// 0xFFFF; 0xFFFE lifts the pen. Font units form a 128 x 128 cell with its origin at
// (64, 64) and y growing downwards. The glyph of "A" sets the scale: its height is the
// cap height and its lowest point lies on the baseline.
//
// On the screen a glyph point (x, y) lands at the pen plus
//   (X1[x] + Y1[y], -X2[x] - Y2[y])
// (screen y grows downwards while the text angle turns counter-clockwise), and the pen
// starts at the reference point plus the justification offset, less the baseline value in
// the across direction, so that the reference point lies on the baseline.
#pragma once
#include <cstddef>
#include <cstdint>

#include "win32.h"

inline constexpr int kStrokeFontSlots = 5;
inline constexpr int kStrokeSlotWords = 7002;  // 7000 stroke words and two end marks
inline constexpr int kStrokeWordsRead = 7000;
inline constexpr int kStrokeTextMax = 256;
inline constexpr int kStrokeFontNameSize = 260;
inline constexpr uint16_t kStrokeEnd = 0xFFFF;
inline constexpr uint16_t kStrokePenUp = 0xFFFE;

// Horizontal and vertical justification codes of a prepared text.
inline constexpr int16_t kJustCentre = 3;
inline constexpr int16_t kJustLeft = 4;
inline constexpr int16_t kJustRight = 5;
inline constexpr int16_t kJustTop = 1;
inline constexpr int16_t kJustBottom = 2;
inline constexpr int16_t kJustMiddle = 3;

// The extent of a glyph's points in font units (ink 0: a glyph without points).
struct stroke_glyph_ink {
    int16_t ink;
    int16_t min_x, max_x, min_y, max_y;
};

struct stroke_font_slot {
    char loaded_name[kStrokeFontNameSize];  // the name last loaded (or tried)
    int16_t char_count;                     // 0 while the slot holds no usable font
    uint16_t offsets[256];                  // the glyph of code k starts at offsets[k - 1]
    // The ink of code k's glyph at inks[k - 1], found when the font is read: measuring a
    // text looks at every glyph, and texts are measured far more often than fonts read.
    stroke_glyph_ink inks[256];
};

// Everything the engine keeps for one drawing: the font slots and the prepared text.
struct stroke_font_state {
    stroke_font_slot slots[kStrokeFontSlots];
    uint16_t words[kStrokeFontSlots * kStrokeSlotWords];  // the stroke words of every slot
    int16_t current_slot;
    int32_t stroke_start;  // current slot x 7002
    int16_t baseline;      // largest y of "A" less 64
    int16_t cap_height;    // largest less smallest y of "A"
    int16_t error_shown;   // the font error box is shown once per drawing

    // The prepared text (its characters live in the engine's one buffer).
    int16_t prepared;  // 1 while a text is prepared with a usable font
    int16_t length;
    int16_t hjust;
    int16_t vjust;
    int16_t tables_valid;  // the parameters below (and table_cap) belong to the tables
    int16_t table_cap;     // the cap height the tables were made with
    double width;          // width factor
    double size;           // world units
    double slant;          // degrees
    double angle;          // degrees
    double unit;           // world units per pixel the tables were made for
    double cos_a, sin_a, cos_at, sin_at, cos_t;
    int16_t fixed_pitch;
    double pitch_x, pitch_y;  // (p cos a, p sin a), pixels
    double just_x, just_y;    // added to the reference point, screen units
    double ink_start_x, ink_start_y, ink_end_x, ink_end_y;  // where its ink starts and ends,
    int16_t ink_slot;                                       // measured in this slot
    int16_t tables_filled;  // x1 to y2 hold the values of the parameters above
    double table_px;        // pixels per font unit of those parameters
    int32_t x1[129], x2[129], y1[129], y2[129];
    double unit_x1, unit_x2, unit_y1, unit_y2;  // the tables' values for one font unit

    int32_t text_box[4];  // world box of the text object being drawn
};
static_assert(sizeof(stroke_font_state{}.words) == 70020);

extern "C" {

// A zero-filled state with no font loaded (NULL when memory is short), and its release.
stroke_font_state* stroke_font_state_new(void);
void stroke_font_state_free(stroke_font_state* state);

// Reads a font file's bytes into a slot's table and stroke words (kStrokeSlotWords).
// Checks the count, every offset and every glyph point against the cell, and that "A"
// exists with a height. 0, or -99 with the slot and words untouched.
int16_t stroke_font_parse(const uint8_t* bytes, size_t size, stroke_font_slot* slot,
                          uint16_t* words);

// Makes slot 0-4 of the current drawing current and, when its loaded name differs from
// the settings' name for it, loads that file from the fonts folder. 0, or -99 for a bad
// slot, a name that is not a plain file name, a missing or unreadable file or bad data.
int16_t stroke_font_load(int16_t slot);

// Prepares a text: size in world units, slant in degrees (-45 to 45), angle in degrees,
// spacing 0 for proportional text or 1000 and more for a fixed pitch of spacing / 10000
// of the size. 0, or -99 when the text has 257 characters or more (the previous text
// stays prepared) or no font could be loaded.
int16_t stroke_text_setup(const char* text, double width, double size, double slant,
                          int16_t hjust, int16_t vjust, double angle, int16_t slot,
                          int16_t spacing);
// The engine's copy of the prepared text (characters beyond the font already replaced).
const char* stroke_text_prepared(void);

// The length of the prepared text's advance in world units.
int32_t stroke_text_extents(void);
// The prepared text's ink box in screen units relative to its reference point.
void stroke_text_box(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// Converts a text size: direction not 0 from the stored form (hundredths) to world
// units, 0 from world units to the stored form.
void text_size_to_world(int16_t direction, int32_t* world_size, int16_t* stored_size);
// Reads (set 0) or stores (set 1) the text box of the current drawing.
void text_box_get_set(int16_t set, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

// Fills the screen tables (x1 to y2) for the prepared text's size, angle and scale when
// they do not hold them yet; only drawing reads them, so a text that is only measured at
// an angle never pays for them.
void stroke_text_fill_tables(stroke_font_state* s);

// Draw the prepared text at a world point in the current view, or at a screen point into
// a device context.
void stroke_text_draw_glyphs(int32_t x, int32_t y, int16_t colour, int16_t style);
void stroke_text_draw_dc(HDC dc, int32_t x, int32_t y);

}  // extern "C"

// The current drawing's stroke-font state (kept by the drawing record, made on first use).
stroke_font_state* ctx_stroke_fonts();

// The world rectangle covered by a stroke-font text (width in hundredths, slant 45
// upright, font slot 0-4 (others 0), angle in tenths of a degree), held inside the
// drawing's world limits.
void text_extents_world(int32_t x, int32_t y, const char* text, int32_t height, int16_t width, int16_t slant,
                        int16_t slot, int16_t hjust, int16_t vjust, int16_t angle, int16_t spacing, int32_t* x1,
                        int32_t* y1, int32_t* x2, int32_t* y2);
