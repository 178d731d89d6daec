// Line styles: the sixteen line-style slots of a drawing and the drawing of screen
// segments with a slot's pattern.
//
// A slot is SOLID, DOT or DASH (drawn by the graphics interface's own pens) or a pattern
// from the line-style file "CAD.LNS", drawn by splitting each segment into pieces: '-' a
// dash of one element, ' ' a gap of one element, '.' a dot of one pixel; other
// characters are skipped. A continued pattern (type 5) runs on from one segment to the
// next of the same object; a fitted pattern (type 6) puts a whole number of repeats on
// each segment, or on a whole arc.
//
// "CAD.LNS" (the current folder first, then the program folder) is a text file of lines:
//   | comment
//   NAME|T(PATTERN)PIXELS,INCHES
// NAME counts with its first 8 characters, without regard to case; T is A (continued) or
// F (fitted); PATTERN holds at most 20 characters; PIXELS is the element length on the
// screen and INCHES in output (missing: 0 pixels, read as 4, and 0.125 inch; in metric
// drawings lengths are millimetres, 3.0 when missing). Lines are numbered from 3: the
// line at position 3 to 15 fills slot 3 to 15 when no slot asked for it by name.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/view_map_inline.h"

inline constexpr int kLineStyleSlots = 16;
inline constexpr int kLineStyleNameCount = 8;  // characters of a name that count
inline constexpr int kLineStylePatternMax = 20;
inline constexpr int16_t kStyleSolid = 0, kStyleDot = 1, kStyleDash = 2, kStyleContinued = 5, kStyleFitted = 6;

// Fills all sixteen slots of the current drawing from the slot names in its settings.
void load_line_styles_all();
// Loads one named style into one slot and stores the name in the settings: 0, -98 when
// the line-style file cannot be opened, -99 when the name is not found, a line used does
// not parse, or the slot is outside 0-15.
int16_t load_line_style(const char* name, int16_t slot);
// One line of the file: 0 with its definition, or -1 for a line that is not a style
// line. `name` receives at most 8 characters, upper-cased (9 bytes); `pattern` 21 bytes.
// `metric` reads the lengths as millimetres.
int16_t parse_line_style(const char* line, char* name, int16_t* type, char* pattern, int16_t* pixel_size,
                         double* print_length, bool metric);

// The same two readers over the contents of a line-style file.
void line_styles_fill_from(const char* text, size_t size);
int16_t line_style_load_from(const char* name, int16_t slot, const char* text, size_t size);

// Selects the GDI pen style of a slot: DOT and DASH their own, anything else solid.
void set_style_pen_for_slot(int16_t slot);
// Draws one screen segment with the slot's pattern (or a plain line for the built-in
// styles, whose pen carries the GDI style).
void draw_styled_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t slot);
// Whether draw_styled_segment in the slot is one plain gdi_line (no pattern of its own).
bool styled_segment_is_plain(int16_t slot);
// Prepares the fitted element length for the chords of one arc (sweep in whole degrees,
// radius in world units); a sweep of 0 ends the arc fitting.
void fit_pattern_to_arc(int16_t sweep, int32_t radius, int16_t slot);
// The end point of the last patterned segment: a segment starting elsewhere starts the
// pattern afresh.
extern int32_t lstyle_last_x, lstyle_last_y;
// Starts the pattern afresh (the object drawers call it before each object, so it is
// inline).
inline void lstyle_reset_continuation() {
    krd* d = display::map_drawing();
    d->lstyle_position = 0;
    d->lstyle_remaining = 0.0;
    lstyle_last_x = lstyle_last_y = INT32_MIN;
}
// A slot number reduced to 0-15.
inline int16_t line_style_slot(int16_t slot) { return static_cast<int16_t>(slot & 15); }
