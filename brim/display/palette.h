// The colour palette: every drawing's 256 colours (red, green, blue) and their Windows
// colour values for pens and brushes. Colours 0-15 are the program's base colours
// (colour 0 is the background of every view); 16-255 come from the colour file "CAD.COL"
// when a drawing is created.
//
// "CAD.COL" is a profile file with one section [Colors] and the keys "16" to "255", each
// value three integers separated by blanks (red, green, blue; only their low bytes are
// used). A key that is missing or does not hold exactly three integers leaves its colour
// as it was. The file is looked for in the current folder, else in the program folder.
#pragma once
#include "core/color_file.h"
#include <cstdint>

#include "win32.h"

struct krd;

// The program's default base colours 0-15.
extern const uint8_t kDefaultBaseColors[16][3];

// Installs the sixteen base colours as colours 0-15 of the current drawing, rebuilds all
// 256 Windows colour values and puts the pen and background colour back into every view.
void apply_color_table(const uint8_t base[16][3]);

// ---- The COLORS dialog ------------------------------------------------------------------
// Its work area: allocated when the command starts, freed when it ends.
struct colors_work {
    int16_t rgb[3];                 // red, green, blue of the colour being edited
    HBRUSH exact_brush[16];         // swatches of colours 0-15
    HBRUSH nearest_brush[16];       // the nearest colours the display shows
    uint8_t colors[256][3];         // the working copy of the palette
    COLORREF exact[256];
    COLORREF nearest[256];
    int16_t selected;               // the colour being edited
    uint8_t highlight;              // the highlight colour
    HBRUSH channel_brush[3];        // the red, green and blue of the scroll bars
};

// Runs the COLORS dialog for the current drawing (command COLORS); on OK updates the
// colour pane and redraws every view of the drawing.
void colors_command();
// The work area of the COLORS dialog while it runs.
extern colors_work* colors_dialog_work;
// The dialog procedure (template "COLORS").
extern "C" INT_PTR CALLBACK info_colors_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// What the dialog does to its work area, control by control.
// WM_INITDIALOG: the working copy and the exact and nearest values of all 256 colours
// from the current drawing (nearest through GetNearestColor on `dc`), the highlight
// colour, swatch brushes for 0-15, colour 1 selected.
void colors_work_init(colors_work* work, HDC dc);
void colors_work_select(colors_work* work, int16_t index);
// A number typed into the red, green or blue field: its low byte.
void colors_work_set_component(colors_work* work, int component, const char* text);
// A scroll bar's message (SB_ code, thumb position as the control holds it: -255..0).
// Returns false for a code the dialog does not handle.
bool colors_work_scroll(colors_work* work, int component, int16_t code, int32_t thumb);
// The buttons that change all sixteen base colours: 157 defaults, 163 black background
// and white colours, 164 white background and black colours, 165 the program INI file's
// section [Colors] (keys "0" to "15", exactly three integers each).
void colors_work_button(colors_work* work, int control, const char* ini_path);
void colors_work_set_highlight(colors_work* work, const char* text);
// OK: the working copy becomes the drawing's palette, the highlight colour is stored,
// the base colours installed, and the current colour follows the current layer's colour.
void colors_work_apply(const colors_work* work);
void colors_work_free_brushes(colors_work* work);
