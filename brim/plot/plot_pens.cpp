// The pen tables: the printed colour and default weight of every colour index.
#include <cstring>

#include "core/drawing_records.h"
#include "display/gdi_layer.h"
#include "plot/plot_state.h"

// Fills plot_state.pens from the current palette and derives device_colors from it, so a change to
// the pens needs plot_device_colors_compute again. Only a colour printer with an open device
// context and no ignore flag gets its nearest colours; otherwise the RGB value passes through
// unchanged.
COLORREF plot_device_color(COLORREF rgb) {
    const bool nearest = (plot_state.printer_flags & kPrinterColour) &&
                         !(plot_state.printer_flags & kPrinterIgnoreClosest) && plot_printer.dc;
    return nearest ? GetNearestColor(plot_printer.dc, rgb) : rgb;
}

void plot_device_colors_compute() {
    for (int i = 0; i < 256; ++i) {
        const plot_pen& p = plot_state.pens[i];
        plot_state.device_colors[i] = plot_device_color(RGB(p.red, p.green, p.blue));
    }
}

int32_t plot_pens_from_palette() {
    // The context must exist before the colours are computed, or they would go unmatched.
    if (!plot_printer.dc) plot_create_dc();
    for (int i = 0; i < 256; ++i) {
        const COLORREF rgb = cur_krd ? cur_krd->colors[i] : 0;
        // Only the colour is replaced; the pen keeps its weight.
        plot_state.pens[i].red = GetRValue(rgb);
        plot_state.pens[i].green = GetGValue(rgb);
        plot_state.pens[i].blue = GetBValue(rgb);
    }
    plot_device_colors_compute();
    return 0;
}

int16_t plot_pen_default_weight(int16_t colour) {
    if (colour < 0 || colour > 255) return 0;
    return plot_state.pens[colour].weight;
}

int16_t plot_endpoint_option() { return 0; }

namespace {
const question_fill<int16_t, int16_t> pen_weight_fill{output_pen_weight, plot_pen_default_weight};
const question_fill<int16_t> endpoint_fill{output_endpoint_option, plot_endpoint_option};
}  // namespace
