// The line layout of TrueType texts: the runs of a text (from the RTF reader, or from a
// plain text in one font) fitted word by word into lines of the paragraph's width, with
// tab stops, measured in the system's TrueType fonts on a screen device context. The
// layout gives a text's size in world units and hands each finished line to a drawer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kro_records.h"
#include "rtf.h"
#include "win32.h"

inline constexpr int kTtextRuns = 64;      // runs on one line; a 65th is kRtfStackOverflow
inline constexpr int kTtextRunText = 130;  // characters of one run

// One run of a line: text in one format.
struct ttext_run {
    char face[32];   // terminated
    int16_t family;  // the font table's family code
    int16_t size;    // half-points
    uint8_t bold;
    uint8_t underline;
    uint8_t italic;
    uint8_t strike;
    int16_t length;
    char text[kTtextRunText];  // `length` characters, not terminated
};
static_assert(sizeof(ttext_run) == 172);

// A finished line, handed to the drawer.
struct ttext_line {
    const ttext_run* runs;
    int32_t count;
    int32_t width;       // pixels of the screen
    int32_t ascent;      // the largest of the line's fonts, pixels
    int32_t descent;
    int32_t alignment;   // 0 left, 1 right, 2 centre
    int32_t line_width;  // the paragraph's width, pixels
};
typedef int32_t (*ttext_line_fn)(void* context, const ttext_line& line);

// What a layout takes from the running program.
struct ttext_env {
    HDC dc = HDC();            // measures: a screen device context
    int32_t logpixelsx = 96;   // of the screen
    int32_t logpixelsy = 96;
    double units_per_inch = 0; // world units per inch; the size is given in them
    rtf_start_format start{};  // the drawing's TrueType settings
    int32_t (*abort)(void* context) = nullptr;  // polled between tokens (Esc)
    void* abort_context = nullptr;
    ttext_line_fn line = nullptr;  // each finished line, in order
    void* line_context = nullptr;
};

// The font a run is measured and drawn in, at `pixels` of height (the em, as CreateFont's
// negative height), rotated by `escapement` tenths of a degree; the caller deletes it.
HFONT ttext_run_font(const ttext_run& run, int32_t pixels, int32_t escapement, int32_t width = 0);

// The paper width (twips) the writer writes a plain text in, and the plain layout lays it
// out in: 21 inches, or wider where a word of the text is wider than that in `format`'s
// font (a text of a large size), so that lines wrap between words and never inside one.
int32_t rtf_writer_paper_width(const char* text, size_t length, const ttext_run& format, const ttext_env& env);

// Lays out `length` bytes of RTF for `purpose` (kRtfDraw or kRtfLayout). size (when not
// NULL) receives the width of the widest line and the height of all lines, world units;
// first (when not NULL) the format of the first run. kRtfOk or the reader's result.
int32_t ttext_layout_rtf(int32_t purpose, const char* rtf, size_t length, const ttext_env& env, double size[2],
                         rtf_first_format* first);

// The same for a plain text in one font: lines end at CR, LF or CR LF; the paragraph's
// width is the settings' line width.
int32_t ttext_layout_plain(const char* text, size_t length, const char* face, int16_t points, int16_t style,
                           const ttext_env& env, double size[2]);

// Measures a definition's text (KRO_TRUETYPE_RTF in strhdl or string, or
// KRO_TRUETYPE_TEXT in its font) when its size is not yet positive, and sets the size
// (world units, rounded): kRtfOk, kRtfNoMemory, 11 for another text type, or the
// reader's result.
int32_t ttext_layout(KRO_TRUETYPE_DEFN* defn, const ttext_env& env);

// How many of the `length` characters of `text` fit on a line at x (pixels) within
// `line_width`, in the font selected into `dc`: whole words (a word ends after the blanks
// that follow it) as long as they fit; at the start of a line, when not even one word
// fits, as many characters as fit, at least one. `advance` receives their width.
int32_t ttext_fit(HDC dc, const char* text, int32_t length, int32_t x, int32_t line_width, bool line_start,
                  int32_t* advance);

// Shows "Invalid text format" for a layout or reading error other than kRtfAborted.
void ttext_format_error(int32_t code);
