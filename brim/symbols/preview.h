// Drawing previews: a 228 x 170 picture of the whole drawing written as an 8-bit BMP file
// beside the drawing whenever it is saved, and shown by the Load File dialog when a
// drawing is selected in it.
//
// A preview is named after the drawing's whole file name, so that drawings of one name
// with different extensions (plan.zrd, plan.dwg) each keep their own: "plan.zrd.dib" in
// 2D mode, "plan.zrd.d3b" in 3D mode.
//
// Symbol previews: the symbol selected in a symbol dialog, placed in the drawing only for
// the moment it takes to draw it into the dialog's control.
#pragma once
#include <cstdint>

#include "win32.h"

inline constexpr int kPreviewWidth = 228;
inline constexpr int kPreviewHeight = 170;

// The preview file of a drawing ("" when the name is not a drawing that gets one: the name
// part must be longer than four characters and end in ".zrd" or ".dwg", in any case). An
// existing drawing's preview takes the name as the disk spells it.
void preview_file_name(const char* drawing, int16_t mode_3d, char* out, int size);
// The preview a drawing shows in the Load File dialog: its own preview file, or for a
// ".zrd" drawing saved before previews were named after the whole name, the file of its
// name with the extension replaced. "" when there is none.
void preview_file_to_show(const char* drawing, int16_t mode_3d, char* out, int size);

// Writes the current drawing's preview beside the saved drawing `path`, drawn through the
// current view fitted to the drawing's extents. 0; -99 when the name gets no preview or it
// cannot be written, with the system's code of the cause as the last error (the caller
// says what failed). The view, its pens and the drawing are left as they were.
int32_t preview_save_for_drawing(const char* path);
// The current drawing fitted (with a small margin) into a picture of width x height
// pixels, written as an 8-bit BMP file `target` (taking the mode of `mode_of`, when
// given): 0, or -99 with the system's code of the cause as the last error, after the
// warning "Unable to save the specified file" with the cause and the file (unless the
// caller says the failure itself: say_failure false).
int32_t drawing_picture_write(const char* target, int width, int height, const char* mode_of,
                              bool say_failure = true);

// Shows a preview file in a dialog's control (a static), scaled to the control and kept
// there until replaced: 0, or -99 when the file cannot be read (the control is then
// emptied). An empty name empties the control.
int32_t preview_file_in_dialog(HWND dialog, int control, const char* file);

// Shows a picture made by the caller in a dialog's control (a static), which keeps it and
// paints it until it is replaced; the control owns the bitmap from then on. A null bitmap
// empties the control.
void preview_bitmap_in_dialog(HWND dialog, int control, HBITMAP picture);

// Draws a symbol into a dialog's control, scaled to three quarters of it and centred, with
// its insertion point marked. `symbol` is a symbol file path, or a bare name looked for in
// the current folder. The symbol is placed in the drawing only for the picture: what the
// load and the placement made is removed again, and the object id counter, the modified
// flag, the extents and the undo and redo logs are left as they were (a master the
// drawing already held stays). 0; -99 when the symbol cannot be loaded or placed (the
// control is then painted empty).
int32_t preview_symbol_2d(HWND dialog, int control, const char* symbol);

// A line texture's symbol previewed as a row of copies along the control's middle line,
// at its own size where they fit (the drawing is left as preview_symbol_2d leaves it).
// 0; -99 as for preview_symbol_2d.
int32_t preview_symbol_2d_row(HWND dialog, int control, const char* symbol);

// How that row is laid out in a control of width x height world units for a symbol of
// w x h (its extents joined with its insertion point, at scale 1): the scale of the
// copies, the step from one copy to the next, the left extent of the first and how many
// there are (at most 100), the row being centred across the control.
struct symbol_row {
    double scale;
    int32_t step, first_left, count;
};
symbol_row symbol_row_layout(int32_t width, int32_t height, int32_t w, int32_t h);

// The same for a 3D symbol file, drawn as the current view looks at the drawing (its
// edges, as the view draws them), scaled by preview_symbol_3d_scale and centred, with its
// insertion point marked. 0; -99 as for 2D, and when nothing of it lies in front of the
// eye of a perspective view.
int32_t preview_symbol_3d(HWND dialog, int control, const char* symbol);

// The one scale on every axis that fits a 3D symbol of the size (x, y, z extents, each
// taken as at least 1) into half a picture of width x height world units. Its depth may
// run across or up the picture, whichever way the view looks, so it bounds both; one
// scale keeps the symbol's proportions.
double preview_symbol_3d_scale(int32_t width, int32_t height, const double size[3]);
