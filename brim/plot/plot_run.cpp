// The print job: page count and mosaic tiles, the temporary print view on the printer's
// device context, one redraw of the drawing per page, the abort dialog, the plot log.
#include <algorithm>
#include <string>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/gdi_layer.h"
#include "core/dialog_centre.h"
#include "core/key_poll.h"
#include "display/redraw.h"
#include "display/view_picture.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "input/input_loop.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "core/number_entry.h"
#include "lumerk.h"
#include "plot/plot_state.h"

// Runs one print job from the plot window and the geometry in plot_state. plot_run settles the
// number of pages, puts a copy of the current view on the printer's context, redraws the drawing
// once per page copy, and brings the log to a close with the document. The abort dialog and the
// abort procedure talk to it through plot_abort_flag, which the page loops test. View, palette and
// pen are shared with the screen, so what the job changes in them is saved first and put back on
// the way out.
void (*plot_page_hook)(int page) = nullptr;

namespace {

// The dialog reads this while CreateDialog is still running, so it must be filled before that
// call.
char g_doc_name[64] = "";

// Call it directly after the failed spooler call, before anything else can change GetLastError.
void spool_error(const char* what, int result) {
    char text[128];
    std::snprintf(text, sizeof text, "%s Error:%d status:%d", what, static_cast<int>(GetLastError()), result);
    error_box(text);
}

// The buttons only raise the flags; the window stays until abort_dlg_close destroys it, so that
// the job can first stop in an orderly way.
INT_PTR CALLBACK abortproc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, 412, plot_printer.device);
            SetDlgItemText(dialog, 413, plot_printer.port);
            SetDlgItemText(dialog, 400, g_doc_name);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == 1 || LOWORD(wparam) == 2) {
                plot_abort_flag = 1;
                key_poll_set_abort_cancel(1);
            }
            return TRUE;
        default: return FALSE;
    }
}

// GDI calls this during the job. It handles waiting messages so that the cancel button responds,
// and returns FALSE once the flag is set, which tells GDI to cancel.
BOOL abort_pro(HDC, int) {
    MSG msg;
    while (!plot_abort_flag && PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
        // Dialog keys go through IsDialogMessage; until the window exists, messages are dispatched
        // normally.
        if (!plot_abort_window || !IsDialogMessage(plot_abort_window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return plot_abort_flag ? FALSE : TRUE;
}

}  // namespace

// Needs an open plot_printer.dc, and must come before StartDoc so that the abort procedure is in
// force for the whole document. Returns null if the dialog cannot be created.
HWND abort_dlg_create(const char* doc) {
    str_copy_n(g_doc_name, doc, sizeof g_doc_name);
    SetAbortProc(plot_printer.dc, abort_pro);
    HWND owner = cur_krv ? cur_krv->window : app->frame_window;
    plot_abort_window = CreateDialog(app->host_instance, "AborDlg", owner, abortproc);
    if (plot_abort_window) key_poll_set_abort_dialog(plot_abort_window);
    return plot_abort_window;
}

// Can also be called with no dialog open: only the destruction depends on the window, while the
// key poll state is reset either way.
void abort_dlg_close() {
    if (plot_abort_window) DestroyWindow(plot_abort_window);
    plot_abort_window = HWND();
    key_poll_set_abort_dialog(HWND());
    key_poll_set_abort_cancel(0);
}

namespace {

// Serves both questions. The result is 0 for cancel, 1 for a single page and 2 for tiles. Item
// 131, the page count, tells the two apart: where it exists, OK means tiles and button 128 means a
// single page.
INT_PTR CALLBACK size_question_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            char text[128];
            const plot_state_rec& p = plot_state;
            std::snprintf(text, sizeof text, "%g%.3s x %g%.3s", p.window_width, p.unit_text, p.window_height, p.unit_text);
            SetDlgItemText(dialog, 129, text);
            std::snprintf(text, sizeof text, "%g%.3s x %g%.3s", p.printable_width, p.unit_text, p.printable_height,
                          p.unit_text);
            SetDlgItemText(dialog, 130, text);
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(lparam));
            SetDlgItemText(dialog, 131, text);
            center_dialog(dialog);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            const bool large = GetDlgItem(dialog, 131) != HWND();
            if (id == 1) EndDialog(dialog, large ? 2 : 1);
            if (id == 128) EndDialog(dialog, 1);
            if (id == 2) EndDialog(dialog, 0);
            return TRUE;
        }
        default: return FALSE;
    }
}

}  // namespace

int16_t plot_size_question(int32_t pages) {
    const char* name = pages > 0 ? "PLOT_LARGE_DRAWING" : "PLOT_SMALL_DRAWING";
    const INT_PTR r = DialogBoxParam(app->host_instance, name, app->frame_window, size_question_dlg, pages);
    // DialogBoxParam gives -1 on failure, which counts as a cancel.
    return r < 0 ? 0 : static_cast<int16_t>(r);
}

namespace {
int16_t g_copies = 1;
}
// The count is only remembered here; plot_run hands it on, and it holds for later jobs until it is
// set again.
void plot_copies_set(int16_t copies) { g_copies = copies; }

// Returns 0 when printed, kPlotAborted when the user stopped it, and -99 for a refusal or an
// error. A window larger than the page is changed in place: its size shrinks to the tile and, for
// a single page, its coordinates move to the centre.
int32_t plot_run(int16_t show_abort) {
    if (cur_krd == nullptr || cur_krv == nullptr || cur_settings == nullptr) return -99;
    plot_state_rec& ps = plot_state;
    int32_t* win = plot_window_coords();
    const double f = plot_unit_factor(), n = plot_scale_get(), upu = ps.units_per_unit;
    if (f == 0 || n <= 0 || upu <= 0) return -99;

    // 1. Pages.
    int16_t cols = 1, rows = 1;
    int32_t tw, th;
    if (ps.window_width > ps.printable_width || ps.window_height > ps.printable_height) {
        if (ps.mosaic_mode == 0) {
            // Nothing would be printed: say so rather than end in silence.
            error_box("The plot window is larger than the page and mosaic plotting is off "
                      "(MosaicPlotting=NO): nothing was printed.");
            return -99;
        }
        // Rounds up with a little tolerance: 20 on 8 gives 2.5 and so 3 columns, while 16.0004 on
        // 8 gives 2.00005 and still 2, which avoids an extra page for a sliver.
        cols = static_cast<int16_t>(std::trunc(ps.window_width / ps.printable_width + 0.9999));
        rows = static_cast<int16_t>(std::trunc(ps.window_height / ps.printable_height + 0.9999));
        // Mode 1 tiles and mode 3 prints a single page, both without asking; otherwise the user
        // chooses.
        int choice = ps.mosaic_mode == 1 ? 2 : ps.mosaic_mode == 3 ? 1 : plot_size_question(cols * rows);
        if (choice == 0) return -99;
        if (ps.window_width >= ps.printable_width) ps.window_width = ps.printable_width;
        if (ps.window_height >= ps.printable_height) ps.window_height = ps.printable_height;
        // Paper size to drawing units: with f 1, scale 48 and one unit per unit, a width of 8
        // covers 384.
        tw = static_cast<int32_t>(std::trunc(ps.window_width * n * upu / f));
        th = static_cast<int32_t>(std::trunc(ps.window_height * n * upu / f));
        if (choice == 1) {
            cols = rows = 1;
            // Centres the page on the window: 0 to 1000 with tw 400 becomes 300 to 700. The 64-bit
            // sum keeps large coordinates from overflowing, and win[2] may change only after
            // win[0] has used it.
            win[0] = static_cast<int32_t>((static_cast<int64_t>(win[2]) - tw + win[0]) / 2);
            win[2] = win[0] + tw;
            win[1] = static_cast<int32_t>((static_cast<int64_t>(win[3]) - th + win[1]) / 2);
            win[3] = win[1] + th;
        }
    } else {
        // A plot under a tenth of the page both ways, such as 0.5 x 0.7 on 8 x 10, is questioned,
        // but only in mode 2.
        if (ps.window_width < 0.1 * ps.printable_width && ps.window_height < 0.1 * ps.printable_height &&
            ps.mosaic_mode == 2 && plot_size_question(0) == 0)
            return -99;
        tw = win[2] - win[0];
        th = win[3] - win[1];
    }
    if (tw <= 0 || th <= 0) {
        // A window of no width or height (a drawing whose extents are one point) would
        // print an empty page: say so instead.
        error_box("The plot window has no width or height (the drawing's extents are a single point): "
                  "nothing was printed.");
        return -99;
    }

    // 2. The temporary print view.
    plot_abort_flag = 0;
    auto* view = static_cast<krv*>(mem_alloc(sizeof(krv)));
    if (view == nullptr) {
        MessageBox(HWND(), std::string(get_string(8914)).c_str(), std::string(get_string(1149)).c_str(), MB_OK | MB_ICONERROR);
        return -99;
    }
    krv* const old_view = cur_krv;
    // Drawing goes through cur_krv, so a copy is pointed at the printer and the screen view stays
    // as it is. From here on every return must go through restore, directly or by end_job.
    std::memcpy(view, old_view, sizeof(krv));
    cur_krv = view;
    auto restore = [&]() {
        cur_krv = old_view;
        mem_free(view);
    };

    // 4 (first, for the resolutions). The printer's device context.
    plot_set_copies(g_copies);
    HDC dc = plot_create_dc();
    if (!dc) {
        MessageBox(HWND(), std::string(get_string(8915)).c_str(), std::string(get_string(1149)).c_str(), MB_OK | MB_ICONERROR);
        restore();
        return -99;
    }
    const int lx = GetDeviceCaps(dc, LOGPIXELSX), ly = GetDeviceCaps(dc, LOGPIXELSY);
    const int horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
    // 3. Page geometry. With unequal resolutions the page is mapped isotropically, so that
    // one logical unit is a horizontal pixel both ways: vertical lengths of the drawing
    // area are then all in horizontal pixels.
    const double px = lx / ps.paper_unit, py = ly / ps.paper_unit, a = static_cast<double>(lx) / ly;
    const int32_t left = static_cast<int32_t>(std::trunc(ps.margin_left * px));
    const int32_t top = static_cast<int32_t>(std::trunc(ps.margin_top * (a == 1 ? py : px)));
    const int32_t w = static_cast<int32_t>(std::trunc(ps.window_width * px));
    // The height is the whole printable page less the margins, in horizontal pixels: 3000 rows
    // with a = 2 count as 6000.
    const int32_t h = static_cast<int32_t>(std::trunc(vert * a - (std::trunc(ps.margin_top * px) +
                                                                   std::trunc(ps.margin_bottom * px))));
    if (w <= 0 || h <= 0) {
        DeleteDC(dc);
        plot_printer.dc = HDC();
        restore();
        return -99;
    }
    view->scale = static_cast<double>(tw) / w;
    // The whole-number scale is kept at 1 or more, since the clip band divides by it.
    view->int_scale = std::max<int32_t>(1, static_cast<int32_t>(std::trunc(static_cast<double>(tw) / w)));
    // The view's sizes are 16-bit, so a very wide or long page is capped instead of wrapping to a
    // negative number.
    view->width = static_cast<int16_t>(std::min<int32_t>(w, INT16_MAX));
    view->height = static_cast<int16_t>(std::min<int32_t>(h, INT16_MAX));
    view->device_x = static_cast<int16_t>(left);
    view->device_y = static_cast<int16_t>(top);
    view->dc = dc;
    // The copy still holds the screen view's handles; clearing them leaves the printer context as
    // its only target.
    view->dc2 = HDC();
    view->offscreen = HBITMAP();
    view->rop_dc = view->rop_dc2 = HDC();
    if (a != 1) {
        SetMapMode(dc, MM_ISOTROPIC);
        // In isotropic mode the window extent must be set before the viewport extent, because
        // Windows adjusts the viewport to fit it.
        SetWindowExtEx(dc, horz, static_cast<int>(vert * a), nullptr);
        SetViewportExtEx(dc, horz, vert, nullptr);
    }
    // 5. The clip band: the tile sits at the bottom left of the printable area.
    const double tw1 = std::trunc(static_cast<double>(tw) / view->int_scale);
    const double th1 = std::trunc(static_cast<double>(th) / view->int_scale);
    // The tile's height in pixels: w 4800, tw 96000 and th 48000 at scale 20 give 4800 / 4800 *
    // 2400 = 2400, so the band is the lowest 2400 pixels.
    const double band = w / tw1 * th1;
    int32_t clip_top;
    int32_t clip_bottom;
    if (a == 1) {
        clip_top = static_cast<int32_t>(std::trunc(h - band));
        clip_bottom = h + top;
    } else {
        const int32_t bottom_margin = static_cast<int32_t>(std::trunc(ps.margin_bottom * py));
        // Clip regions use device pixels, not logical units, so the height worked out in
        // horizontal pixels is divided by a again.
        clip_top = static_cast<int32_t>(std::trunc(std::trunc((vert - bottom_margin - top) * a - band) / a));
        clip_bottom = vert - bottom_margin;
    }
    clip_top = std::max(clip_top, 0) + top;
    // One pixel wider on each side, so that lines lying on the edge are not cut off.
    const RECT clip{left - 1, clip_top - 1, left + w + 1, clip_bottom + 1};

    auto close_dc = [&]() {
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        DeleteDC(dc);
        // Cleared so that plot_free_printer or the next plot_create_dc does not delete the same
        // context twice.
        plot_printer.dc = HDC();
    };
    // 6. The abort dialog.
    char doc[80];
    std::snprintf(doc, sizeof doc, "%s #%s", plot_job.name, plot_job.number_text);
    // Without show_abort there is no abort procedure either, as abort_dlg_create is what installs
    // it.
    if (show_abort && !abort_dlg_create(doc)) {
        MessageBox(HWND(), std::string(get_string(8866)).c_str(), std::string(get_string(1149)).c_str(), MB_OK | MB_ICONERROR);
        close_dc();
        restore();
        return -99;
    }
    // The common way out once the dialog is up. It clears plot_abort_flag, so the outcome must be
    // read before this call.
    auto end_job = [&]() {
        if (show_abort) abort_dlg_close();
        plot_abort_flag = 0;
        close_dc();
        restore();
    };
    // 7. The log; the job number is spent whatever happens next.
    if (plot_job.number == 0) plot_log_next_number();
    if (!plot_abort_flag && plot_log_begin() != 0) {
        // No is the default button, so a stray Enter does not print an unlogged job.
        if (MessageBox(HWND(), "Error Starting Plot Logging. Cannot log this Plot.\n\nContinue anyway?",
                       get_string(1149), MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2) != IDYES) {
            end_job();
            return -99;
        }
    }
    char ini[260];
    if (ini_path_get(ini) == 0) {
        char number[32];
        std::snprintf(number, sizeof number, "%" PRId64, plot_job.number);
        WritePrivateProfileString("Printer Defaults", "UnLoggedJobNumber", number, ini);
    }
    // 8. The document. A document that cannot be started ends the job: no page and no
    // log record follows it.
    std::snprintf(doc, sizeof doc, "%s #%s", plot_job.name, plot_job.number_text);
    // The port name "FILE:" makes Windows ask for a file and print into it.
    DOCINFOA info{sizeof(DOCINFOA), doc, (ps.printer_flags & kPrinterToFile) ? "FILE:" : nullptr, nullptr, 0};
    int spool = StartDocA(dc, &info);
    if (spool < 1) {
        spool_error("StartDoc", spool);
        plot_log_truncate();
        end_job();
        return -99;
    }

    // 9. Print mode.
    krd* d = cur_krd;
    // The pen unit goes over in inches: 0.04318 mm / 25.4 = 0.0017.
    const double step = ps.pen_width_unit / ps.paper_unit;
    gdi_set_output_resolution(static_cast<int16_t>(lx), step);
    const int16_t saved_colour = d->pen_color, saved_style = d->pen_style, saved_all = d->draw_all_views;
    const HPEN saved_pen = d->pen;
    const int16_t saved_kept = d->pen_kept;
    COLORREF saved_colours[256];
    // Each page overwrites the palette with the printer's colours, so the screen's colours are set
    // aside here.
    std::memcpy(saved_colours, d->colors, sizeof saved_colours);
    // The screen's pen is taken out of the record, or the clean-up after the first page would
    // delete it.
    d->pen = HPEN();
    d->pen_kept = 0;
    d->output_mode = 1;
    gdi_output_pens_keep(true);

    // 10. Tiles, column by column, each bottom to top. A copy count below one still sends
    // each page once, so that the log never records a page that was not printed.
    const int copies = std::max<int>(1, ps.copies);
    const char* failure = nullptr;
    char failure_text[160];
    int page_no = 0;
    for (int c = 0; c < cols && !failure && !plot_abort_flag; ++c) {
        for (int r = 0; r < rows && !failure && !plot_abort_flag; ++r) {
            // Each tile starts where the last one ended, counted from the window's lower left
            // corner.
            const int32_t x0 = win[0] + c * tw, y0 = win[1] + r * th;
            view->world[kWorldLeft] = x0;
            view->world[kWorldBottom] = y0;
            view->world[kWorldRight] = x0 + tw;
            view->world[kWorldTop] = y0 + th;
            view->centre_x = x0 + tw / 2;
            view->centre_y = y0 + th / 2;
            for (int k = 0; k < copies && !failure && !plot_abort_flag; ++k) {
                spool = StartPage(dc);
                if (spool < 1) {
                    spool_error("StartPage", spool);
                    failure = "StartPage";
                    break;
                }
                HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
                if (region) SelectClipRgn(dc, region);
                d->draw_all_views = 0;
                // Entry 0 is left alone; only colours 1 to 255 take their printed values.
                std::memcpy(d->colors + 1, ps.device_colors + 1, sizeof(COLORREF) * 255);
                const HPEN pen = CreatePen(PS_SOLID, 1, d->colors[1]);
                SelectObject(dc, pen);
                SelectObject(dc, GetStockObject(NULL_BRUSH));
                SetBkMode(dc, TRANSPARENT);
                // -1 is no valid index or style, so a setting left from the screen or the page
                // before cannot pass for the current one.
                d->pen_color = -1;
                d->pen_style = -1;
                d->pen_made_width = -1;
                set_line_weight_pen(-1);
                set_line_style_pen(0);
                set_draw_color(0);
                // A view showing a picture of its own (hidden lines) prints that picture.
                if (view_picture_shown(old_view))
                    view_picture_draw(old_view);
                else
                    redraw_views(0);
                // A pen must not be deleted while it is selected, so a stock pen takes its place
                // first.
                SelectObject(dc, GetStockObject(NULL_PEN));
                // A kept output pen goes with the others when the job ends.
                if (d->pen && d->pen != pen && !d->pen_kept) DeleteObject(d->pen);
                d->pen = HPEN();
                d->pen_kept = 0;
                DeleteObject(pen);
                if (region) {
                    // A null region removes the clipping. The context works with its own copy of a
                    // region, so ours can be deleted.
                    SelectClipRgn(dc, HRGN());
                    DeleteObject(region);
                }
                spool = EndPage(dc);
                ++page_no;
                if (plot_page_hook) plot_page_hook(page_no);
                // A failure that follows the user's abort is not reported as a printer error.
                if (spool < 1 && !plot_abort_flag) {
                    spool_error("EndPage", spool);
                    failure = "EndPage";
                }
            }
            // Logged once per tile, after all its copies. Pages count up the columns: with 3 rows,
            // the lowest tile of the second column is 1 * 3 + 0 + 1 = 4.
            if (!failure && !plot_abort_flag)
                plot_log_append_page(static_cast<int16_t>(c * rows + r + 1), static_cast<int16_t>(cols * rows), x0,
                                     y0, x0 + tw, y0 + th);
        }
    }

    // 11. Leave print mode.
    gdi_output_pens_keep(false);
    gdi_set_output_resolution(0, 0);
    // Undoes the changes of print mode for every outcome, before the document is closed, so the
    // screen has its own colours and pen back.
    std::memcpy(d->colors, saved_colours, sizeof saved_colours);
    d->pen = saved_pen;
    d->pen_kept = saved_kept;
    d->draw_all_views = saved_all;
    d->output_mode = 0;

    // 12. End or abort the document.
    const bool aborted = plot_abort_flag != 0;
    if (aborted || failure) {
        AbortDoc(dc);
        if (aborted) {
            // A user's abort truncates the log, while a printer error finishes the record with a
            // text that names the failed step.
            plot_log_truncate();
        } else {
            std::snprintf(failure_text, sizeof failure_text, "Job%s ended by a printer error (%s) after %d page(s).",
                          plot_job.number_text, failure, page_no - 1);
            plot_log_finish(failure_text);
        }
    } else {
        spool = EndDoc(dc);
        if (spool < 1) {
            spool_error("EndDoc", spool);
            std::snprintf(failure_text, sizeof failure_text, "Job%s ended by a printer error (EndDoc).",
                          plot_job.number_text);
            plot_log_finish(failure_text);
            // Makes the final return report -99, although every page was sent.
            failure = "EndDoc";
        } else {
            plot_log_finish(nullptr);
        }
    }

    // 13. Clean up; the saved colour and style become current again.
    end_job();
    d->pen_color = -1;
    d->pen_style = -1;
    d->pen_made_width = -1;
    // A saved value below zero means none was current; colour 1 and style 0 are used then.
    set_draw_color(saved_colour < 0 ? 1 : saved_colour);
    set_line_style_pen(saved_style < 0 ? 0 : saved_style);
    if (aborted) return kPlotAborted;
    return failure ? -99 : 0;
}
