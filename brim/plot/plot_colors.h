// The pen colour dialog: three pages over a work copy of the working pens. The work
// functions below act as the dialog's controls do, so they can be driven without it.
#pragma once
#include <cstdint>

#include "plot/plot_state.h"
#include "win32.h"

struct plot_colors_work {
    int16_t rgb[3];               // the swatch radio's colour being edited
    HBRUSH printed_brush[16];     // printed colours 0-15
    HBRUSH screen_brush[16];      // screen colours 0-15
    plot_pen pens[256];           // the copy being edited
    COLORREF color[256];          // RGB value of each copy entry
    COLORREF screen[256];         // the display's nearest colour of each palette entry
    int16_t radio;                // 1-15
    HBRUSH swatch_brush[120];     // the clickable swatches of the page shown (pages 1 and 2)
    HBRUSH current_brush;         // the large swatch of the current colour
};

// Control ids of the templates PLOT_COLORS, PLOT_COLORS2 and PLOT_COLORS3.
inline constexpr int kPlotColorsNext = 10, kPlotColorsBack = 11;
inline constexpr int kPlotColorsScroll = 100;   // 100-102 red, green, blue
inline constexpr int kPlotColorsPrinted = 106;  // 106-121 printed colours 0-15
inline constexpr int kPlotColorsSwatch = 106;   // 122-361: colour = id - 106
inline constexpr int kPlotColorsScreen = 123;   // 124-138 screen colours 1-15
inline constexpr int kPlotColorsRadio = 141;    // 142-156 colours 1-15
inline constexpr int kPlotColorsReset = 157;
inline constexpr int kPlotColorsEdit = 158;     // 158-160 red, green, blue
inline constexpr int kPlotColorsScreenButton = 162;
inline constexpr int kPlotColorsBlack = 163;
inline constexpr int kPlotColorsShown = 362;    // 362-364 red, green, blue of the current colour
inline constexpr int kPlotColorsLarge = 499;
inline constexpr int kPlotColorsNumber = 516;
inline constexpr int kPlotColorsWeight = 1000;  // 1001-1255: weight of colour id - 1000

// The dialog run from the plot dialog's Colours button: 1 after OK, 0 after Cancel or
// when the work record cannot be had.
int32_t plot_colors_run(HWND owner);
INT_PTR CALLBACK plot_colors_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// ---- The work, control by control -----------------------------------------------------
// Takes the work record and fills it from the working pens (the first showing of page 0).
plot_colors_work* plot_colors_begin(HDC screen_dc);
void plot_colors_end(plot_colors_work* w);  // brushes deleted, record freed
// The swatch radio (1-15) whose RGB the scroll bars and fields edit.
void plot_colors_radio(plot_colors_work* w, int16_t colour);
// One component typed (0 red, 1 green, 2 blue): held within 0-255 and applied at once.
void plot_colors_set_component(plot_colors_work* w, int component, int32_t value);
// A scroll bar's code and thumb: true when the value moved.
bool plot_colors_scroll(plot_colors_work* w, int component, int16_t code, int32_t thumb);
// The buttons reset (157), screen colours (162) and all black (163).
void plot_colors_button(plot_colors_work* w, int id);
// A weight typed for a colour, held within 0-128.
void plot_colors_set_weight(plot_colors_work* w, int colour, int32_t weight);
// The current colour (a static that stays between runs) and the page shown.
int16_t& plot_colors_current();
int16_t plot_colors_page();
// Next (+1) or Back (-1): the page moves and the current colour moves into its range.
void plot_colors_turn(int step);
// OK: 0 with the working pens taken from the copy and the custom mark set or cleared, or
// -1 when the current colour is outside 1-255 (nothing changes).
int32_t plot_colors_ok(plot_colors_work* w);
// Cancel: the device colours from the unchanged working pens, the printer flags restored.
void plot_colors_cancel();
