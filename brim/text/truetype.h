// TrueType (outline) text objects: their stored record, layout with the program's
// settings, drawing in the views, measures and text formats.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kro_records.h"
#include "store/osl.h"
#include "win32.h"

// The stored record of a TrueType text (the data of its CADAUX aux object, subtype 5).
inline constexpr int kTtextHead = 28;
inline constexpr int kTtextSubtype = 5;
inline constexpr int kTtextWidth = 4;
inline constexpr int kTtextHeight = 8;
inline constexpr int kTtextUnitsPerInch = 12;
inline constexpr int kTtextHJus = 20;
inline constexpr int kTtextVJus = 22;
inline constexpr int kTtextLength = 24;

// The Rich Text Format and the plain text of a text frame's data (CADAUX subtype 5) as
// two global memory blocks: 0, or -99 with both null.
int32_t ttext_rtf_and_plain(const uint8_t* frame, int32_t length, HGLOBAL* rtf, HGLOBAL* text);
// Lays out a text of a type (KRO_TRUETYPE_RTF, or KRO_TRUETYPE_TEXT in the given font)
// and gives its width and height in drawing units: 0, or -99 with the error shown.
int32_t ttext_layout(int16_t type, const char* text, size_t length, const KRO_TRUETYPE_INFO* font, double size[2]);

// The world units per inch the layout uses instead of the settings' (0: the settings').
void ttext_scale_override(double units_per_inch);
// The drawing units per inch a text is laid out with now: the override, else the current
// drawing's units per inch times its drawing scale (0 without a drawing).
double ttext_units_per_inch();

// Measures a definition with the program's screen and settings (size set when it was
// not yet positive): 0, or the layout's error.
int32_t ttext_layout_program(KRO_TRUETYPE_DEFN* defn);

// The stored record of a definition (measured first when needed): the 28-byte head and
// the RTF (a plain text written as RTF in the definition's font; texttype becomes
// KRO_TRUETYPE_RTF): 0, 2 out of memory, or the layout's error.
int32_t ttext_build_rtf(KRO_TRUETYPE_DEFN* defn, std::vector<uint8_t>& record);

// Makes the aux data object and the aux instance of a definition on the current layer in
// the current colour: the instance's id, or KRO_ERROR with nothing left made.
int32_t ttext_create(KRO_TRUETYPE_DEFN* defn);

// The RTF of a stored record (its length word bounded by `length`).
std::string ttext_record_rtf(const uint8_t* record, int32_t length);

// Draws a stored record in the current view (every view with the drawing's all-views
// switch): `at` is the world point of the first line's top-left corner. 0, 2 out of
// memory, or the reader's result. `kept_as` (not 0: the id of the text's aux data object)
// keeps the text's layout with that object for the next drawing (text/ttext_kept.h).
int32_t ttext_draw(const uint8_t* record, int32_t length, const double at[2], double scale_x, double scale_y,
                   double rotation, int16_t colour, int32_t kept_as = 0);

// The RTF of a record in a global memory block and its first format in `info`; 1 on
// success.
int32_t ttext_from_rtf(const uint8_t* record, int32_t length, HGLOBAL* rtf, KRO_TRUETYPE_INFO* info);

// The width factor that makes the stroke text of `text` as wide as the TrueType text of
// the face, style and size (world units): 1.0 when either cannot be measured.
double ttext_measure_string(const char* text, const char* face, int16_t style, int16_t slot, int32_t size,
                            int16_t spacing);

// The first format of an RTF text into the info's font fields: face, size, style, line
// width and justification. False when the text cannot be read.
bool ttext_info_from_rtf(const std::string& rtf, KRO_TRUETYPE_INFO* info);
// The plain text of an RTF text, paragraphs ended by CR LF.
std::string ttext_plain_of_rtf(const std::string& rtf);
// Whether a plain text shows nothing (blanks, tabs and line ends only).
bool ttext_blank(const std::string& plain);
// The RTF of a plain text in the definition's font (fontname, fontsize, fontstyle):
// kRtfOk or the writer's error.
int32_t ttext_write_rtf(const std::string& text, const KRO_TRUETYPE_DEFN& defn, std::string& out);

// One run of a TrueType text where it stands: the start of its baseline (world), the em
// of its font (world units), the text's rotation.
struct ttext_placed_run {
    std::string text;
    double x = 0, y = 0;
    double height = 0;
    double rotation = 0;
    std::string face;  // the run's font
    bool bold = false, italic = false;
};
// The runs of a TrueType text object as it is drawn, one for each stretch of a line in
// one format, cut after a blank where `fits` does not take the stretch whole (a word that
// alone does not fit, where it must): kRtfOk, or an error (nothing for an object that is
// not a TrueType text).
int32_t ttext_placed_runs(int32_t id, std::vector<ttext_placed_run>& out,
                          const std::function<bool(std::string_view)>& fits = [](std::string_view) { return true; });

extern "C" {
// A stroke-font text for each run of a TrueType text, added to the list (NULL: the
// current selection); the TrueType text stays. KRO_OK or KRO_ERROR.
int16_t KroTrueType2CadText(int32_t id, osl* list, int16_t layer, int16_t colour);
}
