// Plotting from macros and libraries: the same print job as the plot dialog, driven by
// the interface's calls.
#include "plot/plot_interface.h"

#include <cstring>

#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "plot/plot_state.h"

namespace {

// Paper units and capabilities of the printer, and the drawing's units: 0, or KRO_ERROR.
int16_t printer_ready() {
    // Both the paper units and the drawing's units come from the current settings, so nothing can
    // be prepared without them. The drawing's units are copied last, and a failed capabilities
    // read leaves the earlier value in place.
    if (cur_settings == nullptr) return KRO_ERROR;
    plot_set_paper_units(cur_settings->unit_type);
    if (plot_read_printer_caps() != 0) return KRO_ERROR;
    plot_state.units_per_unit = cur_settings->points_per_unit;
    return 0;
}

}  // namespace

// A null or empty driver keeps the printer already in plot_printer, and device, port and mode are
// then ignored. The capabilities are read again in either case.
extern "C" int16_t KroOpenPlotter(const char* device, const char* driver, const char* port, const DEVMODEA* mode) {
    if (driver != nullptr && driver[0] != '\0') {
        str_copy_n(plot_printer.device, device ? device : "", sizeof plot_printer.device);
        str_copy_n(plot_printer.driver, driver, sizeof plot_printer.driver);
        str_copy_n(plot_printer.port, port ? port : "", sizeof plot_printer.port);
        // The copy takes no more than the record this system knows, whatever size the
        // caller's record claims.
        if (mode != nullptr && plot_copy_devmode(mode) == nullptr) return KRO_ERROR;
    }
    if (printer_ready() != 0) return KRO_ERROR;
    plot_state.flags = 0;
    return KRO_OK;
}

extern "C" int16_t KroPlotDrawing(int16_t flags) {
    if (cur_settings == nullptr) return KRO_ERROR;
    // A window of zeros is how KroSetPlotWindow is asked for the extents of the drawing.
    if (flags & KRO_PLOT_ALLDRAWING) {
        const KRO_PLOT_INFO all{0, 0, 0, 0};
        if (KroSetPlotWindow(&all) != KRO_OK) return KRO_ERROR;
    }
    if (!(plot_state.printer_flags & kPrinterCapsRead) && printer_ready() != 0) return KRO_ERROR;
    // Set again here because printer_ready is skipped once the capabilities are read, and the
    // current settings may have changed since.
    plot_state.units_per_unit = cur_settings->points_per_unit;
    plot_window_size();
    // The fit runs between two calls of plot_window_size, so the size is worked out again after
    // the scale has been fitted.
    if (flags & KRO_PLOT_FIT) {
        plot_scale_to_fit();
        plot_window_size();
    }
    // The one-page flag is tested last and wins when both flags are given: the mode is then 3, not
    // 1.
    plot_state.mosaic_mode = 0;
    if (flags & KRO_PLOT_MOSAIC) plot_state.mosaic_mode = 1;
    if (flags & KRO_PLOT_ONEPAGE) plot_state.mosaic_mode = 3;
    const int32_t r = plot_run(0);
    if (r == kPlotAborted) return KRO_ABORT;
    return r == 0 ? KRO_OK : KRO_ERROR;
}

extern "C" void KroGetPlotWindow(KRO_PLOT_INFO* window) {
    if (window == nullptr) return;
    const int32_t* w = plot_window_coords();
    *window = KRO_PLOT_INFO{w[0], w[1], w[2], w[3]};
}

extern "C" int16_t KroSetPlotWindow(const KRO_PLOT_INFO* window) {
    if (window == nullptr) return KRO_ERROR;
    int32_t* w = plot_window_coords();
    // Only the x values decide: {0, 10, 0, 50} also selects the extents.
    if (window->x1 != 0 || window->x2 != 0) {
        w[0] = window->x1;
        w[1] = window->y1;
        w[2] = window->x2;
        w[3] = window->y2;
        return KRO_OK;
    }
    // The extents go to a local array first, so a failure leaves the current window unchanged.
    int32_t e[4];
    if (plot_extents_window(e) != 0) return KRO_ERROR;
    std::memcpy(w, e, sizeof e);
    return KRO_OK;
}

// Margins are reported from the paper's edge, as the stored margin plus the printer's hard margin:
// 0.25 and 0.25 give 0.5. Null pointers are skipped.
extern "C" void KroGetPlotMargins(double* left, double* top, double* right, double* bottom) {
    const plot_state_rec& p = plot_state;
    if (left) *left = p.margin_left + p.hard_left;
    if (top) *top = p.margin_top + p.hard_top;
    if (right) *right = p.margin_right + p.hard_right;
    if (bottom) *bottom = p.margin_bottom + p.hard_bottom;
}

// The reverse of KroGetPlotMargins: 0.5 with a hard margin of 0.25 is stored as 0.25, and 0 is
// stored as 0, which leaves just the hard margin. On paper 8.5 wide, 0.5 on both sides gives a
// printable width of 7.5.
extern "C" void KroSetPlotMargins(double left, double top, double right, double bottom) {
    plot_state_rec& p = plot_state;
    p.margin_left = left != 0 ? left - p.hard_left : 0;
    p.margin_top = top != 0 ? top - p.hard_top : 0;
    p.margin_right = right != 0 ? right - p.hard_right : 0;
    p.margin_bottom = bottom != 0 ? bottom - p.hard_bottom : 0;
    p.printable_width = p.paper_width - (p.margin_left + p.hard_left + p.margin_right + p.hard_right);
    p.printable_height = p.paper_height - (p.margin_top + p.hard_top + p.margin_bottom + p.hard_bottom);
}

// The caller's buffer must hold kPlotScaleTextSize characters.
extern "C" void KroGetPlotScaleString(char* text) {
    if (text) str_copy_n(text, plot_scale_text(), static_cast<int>(kPlotScaleTextSize));
}

extern "C" int16_t KroSetPlotScaleString(const char* text) {
    if (text == nullptr) return KRO_ERROR;
    // The text has to be stored first, because plot_scale_from_string takes no argument.
    str_copy_n(plot_scale_text(), text, static_cast<int>(kPlotScaleTextSize));
    plot_scale_from_string();
    return KRO_OK;
}

extern "C" void KroGetPlotScale(double* scale) {
    if (scale) *scale = plot_scale_get();
}

extern "C" void KroSetPlotScale(const double* scale) {
    if (scale == nullptr) return;
    plot_scale_set(*scale);
    plot_scale_format();
}
