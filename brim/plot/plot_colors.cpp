// The pen colour dialog. Page 0 edits the printed colours 1-15 with scroll bars and
// fields; pages 1 and 2 show colours 16-255 as swatches with their weights. All pages
// edit one work copy of the working pens, which OK takes and Cancel drops.
#include "plot/plot_colors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "lumerk.h"

namespace {

// Lets the user change printed colours and weights in a modal dialog made of three templates, of
// which one is open at a time. plot_colors_run makes the work copy and reopens the dialog in a
// loop: Next and Back change g_page and close the template, while OK and Cancel also set g_done,
// which ends the loop. Control messages go through command to the plot_colors_ functions, which
// change the work copy, and the show_ functions then write the result back into the fields. Device
// colours in plot_state are updated during editing, so both OK and Cancel recompute them.
// plot_colors_begin must come before any page and plot_colors_end after the last.
constexpr int kMsgNoWorkArea = 8702;  // "Print Colors: Unable to malloc static area"
constexpr int kMsgOutOfRange = 9060;
constexpr int kMsgColor = 3336;
constexpr int kMsgLineWeight = 2205;
constexpr const char* kTemplates[3] = {"PLOT_COLORS", "PLOT_COLORS2", "PLOT_COLORS3"};

// Set just while plot_colors_run is showing pages; the dialog procedure answers FALSE to every
// message when it is null.
plot_colors_work* g_work;
HBRUSH g_channel_brush[3];
int16_t g_page;
// Tells the loop in plot_colors_run whether a closed template means the end (true) or a turn to
// another page (false).
bool g_done;
uint16_t g_saved_flags;
// Set by the Reset and Black buttons and cleared by the Screen button. When set, OK marks the pens
// as custom without comparing them with the palette.
bool g_reset;
// The colour whose number, RGB and weight are shown. It survives from one run to the next, and can
// lie outside 1-255 while a number is being typed, so it must be checked before it is used as an
// index.
int16_t g_current = 16;
bool g_showing;  // the dialog is writing its own fields: their changes are not typing

int clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

COLORREF rgb_of(const plot_pen& p) { return RGB(p.red, p.green, p.blue); }

// Without a current drawing each palette colour reads as black.
COLORREF palette_rgb(int i) { return cur_krd ? cur_krd->colors[i] : 0; }

void free_brush(HBRUSH& b) {
    if (b) DeleteObject(b);
    // Clearing the handle makes a second call on the same brush do nothing, which the repeated
    // clean-up of pages and work relies on.
    b = HBRUSH();
}

// The entry's RGB changed: its value, device colour and (below 16) printed brush follow.
void entry_changed(plot_colors_work* w, int i) {
    w->color[i] = rgb_of(w->pens[i]);
    // This goes straight into the shared plot state, not into the work copy, which is why Cancel
    // has to compute the device colours again.
    plot_state.device_colors[i] = plot_device_color(w->color[i]);
    if (i < 16) {
        free_brush(w->printed_brush[i]);
        w->printed_brush[i] = CreateSolidBrush(w->color[i]);
    }
}

void radio_rgb(plot_colors_work* w) {
    const plot_pen& p = w->pens[w->radio];
    w->rgb[0] = p.red;
    w->rgb[1] = p.green;
    w->rgb[2] = p.blue;
}

// The current RGB into the radio's entry.
void apply_rgb(plot_colors_work* w) {
    plot_pen& p = w->pens[w->radio];
    // The casts lose nothing: the three values come either from a pen's bytes or from
    // plot_colors_set_component, which holds them within 0-255.
    p.red = static_cast<uint8_t>(w->rgb[0]);
    p.green = static_cast<uint8_t>(w->rgb[1]);
    p.blue = static_cast<uint8_t>(w->rgb[2]);
    entry_changed(w, w->radio);
}

// ---- The dialog's fields -------------------------------------------------------------

void repaint(HWND dialog, int id) {
    if (HWND c = GetDlgItem(dialog, id)) InvalidateRect(c, nullptr, TRUE);
}

void show_rgb(HWND dialog, const plot_colors_work* w) {
    g_showing = true;
    for (int c = 0; c < 3; ++c) {
        // The bar runs from -255 at its top to 0 at its bottom, so the position is the negated
        // value: a red of 200 stands at -200, nearer the top.
        if (HWND bar = GetDlgItem(dialog, kPlotColorsScroll + c)) SetScrollPos(bar, SB_CTL, -w->rgb[c], TRUE);
        if (GetDlgItem(dialog, kPlotColorsEdit + c)) SetDlgItemInt(dialog, kPlotColorsEdit + c, w->rgb[c], FALSE);
    }
    g_showing = false;
}

// The number, RGB, weight and large swatch of the current colour.
void show_current(HWND dialog, plot_colors_work* w, bool number_too) {
    const int c = g_current;
    g_showing = true;
    if (number_too) SetDlgItemInt(dialog, kPlotColorsNumber, static_cast<UINT>(c), TRUE);
    // For a number outside 1-255 the RGB, weight and swatch keep showing the last valid colour,
    // and the pens are not indexed.
    if (c >= 1 && c <= 255) {
        const plot_pen& p = w->pens[c];
        SetDlgItemInt(dialog, kPlotColorsShown, p.red, FALSE);
        SetDlgItemInt(dialog, kPlotColorsShown + 1, p.green, FALSE);
        SetDlgItemInt(dialog, kPlotColorsShown + 2, p.blue, FALSE);
        SetDlgItemInt(dialog, kPlotColorsWeight, p.weight, FALSE);
        free_brush(w->current_brush);
        w->current_brush = CreateSolidBrush(w->color[c]);
        repaint(dialog, kPlotColorsLarge);
    }
    g_showing = false;
}

// The pages hold colours 1-15, 16-135 and 136-255. The last two have 120 colours each, which is
// the count the swatch loops use.
int16_t first_colour(int16_t page) { return page == 0 ? 1 : page == 1 ? 16 : 136; }
int16_t last_colour(int16_t page) { return page == 0 ? 15 : page == 1 ? 135 : 255; }

void show_weights(HWND dialog, const plot_colors_work* w) {
    g_showing = true;
    for (int c = first_colour(g_page); c <= last_colour(g_page); ++c) {
        SendDlgItemMessage(dialog, kPlotColorsWeight + c, EM_LIMITTEXT, 3, 0);
        SetDlgItemInt(dialog, kPlotColorsWeight + c, w->pens[c].weight, FALSE);
    }
    g_showing = false;
}

INT_PTR init_page(HWND dialog, plot_colors_work* w) {
    for (int id : {kPlotColorsEdit, kPlotColorsEdit + 1, kPlotColorsEdit + 2, kPlotColorsWeight, kPlotColorsNumber})
        SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 3, 0);
    show_weights(dialog, w);
    if (g_page == 0) {
        for (int c = 0; c < 3; ++c) SetScrollRange(GetDlgItem(dialog, kPlotColorsScroll + c), SB_CTL, -255, 0, FALSE);
        // Page 0 opens with radio 1 each time, also after Back, so the work's radio and RGB are
        // set to match the button checked below.
        w->radio = 1;
        radio_rgb(w);
        show_rgb(dialog, w);
        CheckRadioButton(dialog, kPlotColorsRadio + 1, kPlotColorsRadio + 15, kPlotColorsRadio + 1);
        // Reset copies the default pens, so its button is enabled only when the printer flags say
        // that the printer has pens.
        EnableWindow(GetDlgItem(dialog, kPlotColorsReset), (plot_state.printer_flags & kPrinterHasPens) != 0);
    } else {
        const int first = first_colour(g_page);
        for (int i = 0; i < 120; ++i) {
            // Swatch brushes are indexed from the page's first colour: index 4 is colour 20 on
            // page 1 and colour 140 on page 2.
            free_brush(w->swatch_brush[i]);
            w->swatch_brush[i] = CreateSolidBrush(w->color[first + i]);
        }
    }
    show_current(dialog, w, true);
    center_dialog(dialog);
    SetFocus(GetDlgItem(dialog, g_page == 0 ? kPlotColorsRadio + 1 : kPlotColorsNumber));
    return FALSE;  // the focus is set
}

void end_page(HWND dialog, INT_PTR result) {
    // The same 120 slots serve both swatch pages, so they are emptied before another page fills
    // them with its own colours.
    for (HBRUSH& b : g_work->swatch_brush) free_brush(b);
    EndDialog(dialog, result);
}

// The weight of colour field - 1000 read from its field: held within 0-128.
void weight_field(HWND dialog, plot_colors_work* w, int field) {
    char text[16] = "";
    GetDlgItemText(dialog, field, text, sizeof text);
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return;  // nothing readable: the stored weight stays
    // The first clamp keeps the number small, and plot_colors_set_weight then holds it within
    // 0-128. A typed 200 is stored as 128, and the field is rewritten below to show that.
    plot_colors_set_weight(w, field - kPlotColorsWeight, static_cast<int32_t>(clamp(static_cast<int>(v), -1000, 1000)));
    g_showing = true;
    SetDlgItemInt(dialog, field, w->pens[field - kPlotColorsWeight].weight, FALSE);
    g_showing = false;
    if (field - kPlotColorsWeight == g_current) show_current(dialog, w, false);
}

INT_PTR command(HWND dialog, plot_colors_work* w, int id, int code) {
    // The swatches of pages 2 and 3 share their ids with the radio buttons, the fields
    // and the buttons of the first page: an id means what the page shown has there.
    const bool first_page = g_page == 0;
    if (!first_page && id > kPlotColorsSwatch + 15 && id <= kPlotColorsSwatch + 255 && code == BN_CLICKED) {
        g_current = static_cast<int16_t>(id - kPlotColorsSwatch);
        show_current(dialog, w, true);
        return TRUE;
    }
    if (first_page && id > kPlotColorsRadio && id <= kPlotColorsRadio + 15 && code == BN_CLICKED) {
        plot_colors_radio(w, static_cast<int16_t>(id - kPlotColorsRadio));
        show_rgb(dialog, w);
        // Choosing a radio button also makes its colour the current one, so the number, weight and
        // large swatch follow the scroll bars.
        g_current = w->radio;
        show_current(dialog, w, true);
        return TRUE;
    }
    if (first_page && id >= kPlotColorsEdit && id <= kPlotColorsEdit + 2) {
        if (code == EN_SETFOCUS) {
            SendDlgItemMessage(dialog, id, EM_SETSEL, 0, -1);
        } else if (code == EN_KILLFOCUS) {
            char text[16] = "";
            GetDlgItemText(dialog, id, text, sizeof text);
            // Text without a number counts as 0 here, and a value such as 300 is held at 255;
            // show_rgb then writes the stored value back.
            plot_colors_set_component(w, id - kPlotColorsEdit, static_cast<int32_t>(std::strtol(text, nullptr, 10)));
            show_rgb(dialog, w);
            repaint(dialog, kPlotColorsPrinted + w->radio);
            if (g_current == w->radio) show_current(dialog, w, false);
        }
        return TRUE;
    }
    if (id == kPlotColorsNumber) {
        // Writing the number field from code also sends EN_CHANGE. Without the g_showing test,
        // show_current would be answered as if the user had typed.
        if (code == EN_CHANGE && !g_showing) {
            BOOL read = FALSE;
            const int v = static_cast<int>(GetDlgItemInt(dialog, id, &read, TRUE));
            // Out-of-range numbers are kept, not corrected, so that OK can refuse them; unreadable
            // text becomes -1. The clamp makes the value fit int16_t. The number field itself is
            // not rewritten, which would disturb the typing.
            g_current = static_cast<int16_t>(read ? clamp(v, -999, 999) : -1);
            show_current(dialog, w, false);
        }
        return TRUE;
    }
    if (id == kPlotColorsWeight) {
        if (code == EN_KILLFOCUS && !g_showing && g_current >= 1 && g_current <= 255) {
            int16_t v = 0;
            if (dlg_get_short(dialog, id, 0, 128, &v, get_string(kMsgLineWeight))) {
                plot_colors_set_weight(w, g_current, v);
                g_showing = true;
                // The same weight also goes into the colour's own field, whose id is the base plus
                // the colour number.
                SetDlgItemInt(dialog, kPlotColorsWeight + g_current, static_cast<UINT>(v), FALSE);
                g_showing = false;
            } else {
                // When the entry is not accepted, the stored weight is shown again.
                show_current(dialog, w, false);
            }
        }
        return TRUE;
    }
    if (id > kPlotColorsWeight && id <= kPlotColorsWeight + 255) {
        if (code == EN_SETFOCUS) {
            SendDlgItemMessage(dialog, id, EM_SETSEL, 0, -1);
            // On the swatch pages, entering a colour's weight field makes that colour current; on
            // page 0 the radio buttons and the number field choose it.
            if (g_page != 0) {
                g_current = static_cast<int16_t>(id - kPlotColorsWeight);
                show_current(dialog, w, true);
            }
        } else if (code == EN_KILLFOCUS && !g_showing) {
            weight_field(dialog, w, id);
        }
        return TRUE;
    }
    if (first_page && (id == kPlotColorsReset || id == kPlotColorsScreenButton || id == kPlotColorsBlack) &&
        code == BN_CLICKED) {
        // These buttons change all of the colours 1-255, so the RGB, the weights, the current
        // colour and the 15 printed swatches are all refreshed.
        plot_colors_button(w, id);
        radio_rgb(w);
        show_rgb(dialog, w);
        show_weights(dialog, w);
        show_current(dialog, w, false);
        for (int i = 1; i < 16; ++i) repaint(dialog, kPlotColorsPrinted + i);
        return TRUE;
    }
    switch (id) {
        case kPlotColorsNext:
        case kPlotColorsBack:
            // The page number changes before the template closes and g_done stays false, so the
            // loop in plot_colors_run opens the new page on the same work copy.
            plot_colors_turn(id == kPlotColorsNext ? 1 : -1);
            end_page(dialog, 0);
            return TRUE;
        case IDOK:
            // A current number outside 1-255 is refused with nothing taken; the dialog stays open
            // and the focus returns to the number.
            if (plot_colors_ok(w) != 0) {
                char text[128];
                std::snprintf(text, sizeof text, "%s, 1 - %d", get_string(kMsgOutOfRange), 255);
                MessageBox(dialog, text, get_string(kMsgColor), MB_OK | MB_ICONEXCLAMATION);
                SetFocus(GetDlgItem(dialog, kPlotColorsNumber));
                return TRUE;
            }
            g_done = true;
            end_page(dialog, 1);
            return TRUE;
        case IDCANCEL:
            plot_colors_cancel();
            g_done = true;
            end_page(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// ---- The dialog ------------------------------------------------------------------------

int32_t plot_colors_run(HWND owner) {
    if (!plot_printer.dc) plot_create_dc();
    const HDC screen = GetDC(owner);
    plot_colors_work* w = plot_colors_begin(screen);
    if (w == nullptr) {
        if (screen) ReleaseDC(owner, screen);
        error_box(get_string(kMsgNoWorkArea));
        return 0;
    }
    g_work = w;
    for (int c = 0; c < 3; ++c) g_channel_brush[c] = CreateSolidBrush(RGB(c == 0 ? 255 : 0, c == 1 ? 255 : 0, c == 2 ? 255 : 0));
    INT_PTR result = 0;
    while (!g_done) {
        result = DialogBox(app->host_instance, kTemplates[g_page], owner, plot_colors_dlg);
        if (result < 0) {  // the template cannot be shown: nothing is taken
            plot_colors_cancel();
            result = 0;
            break;
        }
    }
    for (HBRUSH& b : g_channel_brush) free_brush(b);
    // Cleared before the work is released, so that the dialog procedure cannot reach freed memory
    // through it.
    g_work = nullptr;
    plot_colors_end(w);
    if (screen) ReleaseDC(owner, screen);
    // Only OK closes a page with 1; turning a page, Cancel and a template that failed to open give
    // 0.
    return result == 1 ? 1 : 0;
}

INT_PTR CALLBACK plot_colors_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    plot_colors_work* w = g_work;
    if (w == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG: return init_page(dialog, w);
        case WM_CTLCOLORSCROLLBAR: {
            const int c = GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam))) - kPlotColorsScroll;
            if (c < 0 || c > 2) return FALSE;
            // Windows paints the control's background with the returned brush but does not own it;
            // the brush is freed in plot_colors_run after the loop.
            return static_cast<INT_PTR>(g_channel_brush[c].v);
        }
        case WM_CTLCOLORSTATIC: {
            const int id = GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam)));
            if (id > kPlotColorsPrinted && id < kPlotColorsPrinted + 16)
                return static_cast<INT_PTR>(w->printed_brush[id - kPlotColorsPrinted].v);
            if (id > kPlotColorsScreen && id <= kPlotColorsScreen + 15)
                return static_cast<INT_PTR>(w->screen_brush[id - kPlotColorsScreen].v);
            if (id == kPlotColorsLarge && w->current_brush) return static_cast<INT_PTR>(w->current_brush.v);
            return FALSE;
        }
        case WM_CTLCOLORBTN: {
            const int colour = GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam))) - kPlotColorsSwatch;
            const int i = colour - first_colour(g_page);
            // Page 0 is left out because its buttons share ids with the swatches. The range test
            // also turns away buttons such as Next and OK when their ids fall outside the page's
            // 120 colours.
            if (g_page == 0 || i < 0 || i >= 120 || !w->swatch_brush[i]) return FALSE;
            return static_cast<INT_PTR>(w->swatch_brush[i].v);
        }
        case WM_COMMAND: return command(dialog, w, LOWORD(wparam), HIWORD(wparam));
        case WM_VSCROLL: {
            const int c = GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam))) - kPlotColorsScroll;
            if (c < 0 || c > 2) return FALSE;
            // The thumb position arrives as an unsigned word and must be read as signed, since the
            // bar's range is negative: 65436 becomes -100, which stands for the value 100.
            if (plot_colors_scroll(w, c, static_cast<int16_t>(LOWORD(wparam)), static_cast<int16_t>(HIWORD(wparam)))) {
                show_rgb(dialog, w);
                repaint(dialog, kPlotColorsPrinted + w->radio);
                if (g_current == w->radio) show_current(dialog, w, false);
            }
            return TRUE;
        }
        case WM_CLOSE: return command(dialog, w, IDCANCEL, BN_CLICKED);
        default: return FALSE;
    }
}

// ---- The work ------------------------------------------------------------------------------

plot_colors_work* plot_colors_begin(HDC screen_dc) {
    auto* w = static_cast<plot_colors_work*>(mem_alloc(sizeof(plot_colors_work)));
    if (w == nullptr) return nullptr;
    // Zeroing must come before the loop: entry_changed frees the old printed brush first, and so
    // needs each handle to start as null.
    std::memset(static_cast<void*>(w), 0, sizeof *w);
    for (int i = 0; i < 256; ++i) {
        w->pens[i] = plot_state.pens[i];
        const COLORREF screen = palette_rgb(i);
        // The screen swatches use the colour the display can actually show; without a screen
        // device the palette colour is taken as it is.
        w->screen[i] = screen_dc ? GetNearestColor(screen_dc, screen) : screen;
        entry_changed(w, i);
        if (i < 16) w->screen_brush[i] = CreateSolidBrush(w->screen[i]);
    }
    w->radio = 1;
    radio_rgb(w);
    g_page = 0;
    g_done = false;
    g_reset = false;
    // Kept so that plot_colors_cancel can put the flags back.
    g_saved_flags = plot_state.printer_flags;
    return w;
}

// Frees the brushes along with the memory. Those already freed by end_page are null and are passed
// over, so this also works after a page that never opened.
void plot_colors_end(plot_colors_work* w) {
    if (w == nullptr) return;
    for (int i = 0; i < 16; ++i) {
        free_brush(w->printed_brush[i]);
        free_brush(w->screen_brush[i]);
    }
    for (HBRUSH& b : w->swatch_brush) free_brush(b);
    free_brush(w->current_brush);
    mem_free(w);
}

void plot_colors_radio(plot_colors_work* w, int16_t colour) {
    if (colour < 1 || colour > 15) return;
    w->radio = colour;
    radio_rgb(w);
}

void plot_colors_set_component(plot_colors_work* w, int component, int32_t value) {
    if (component < 0 || component > 2) return;
    w->rgb[component] = static_cast<int16_t>(clamp(value, 0, 255));
    apply_rgb(w);
}

bool plot_colors_scroll(plot_colors_work* w, int component, int16_t code, int32_t thumb) {
    if (component < 0 || component > 2) return false;
    int v = w->rgb[component];
    switch (code) {
        // Upward moves raise the value, in keeping with the negated scroll position.
        case SB_LINEUP: v += 1; break;
        case SB_LINEDOWN: v -= 1; break;
        case SB_PAGEUP: v += 16; break;
        case SB_PAGEDOWN: v -= 16; break;
        case SB_TOP: v = 0; break;
        case SB_BOTTOM: v = 255; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: v = -thumb; break;
        default: return false;
    }
    // The steps may leave the range, and the clamp happens in the call: 250 plus a page of 16
    // gives 266, which is stored as 255.
    plot_colors_set_component(w, component, v);
    return true;
}

void plot_colors_button(plot_colors_work* w, int id) {
    for (int i = 1; i < 256; ++i) {
        plot_pen& p = w->pens[i];
        if (id == kPlotColorsReset) {
            // Reset replaces colour and weight together, the Screen button sets the weight to 0,
            // and Black leaves the weight alone. Entry 0 is not touched by any of them.
            p = plot_state.default_pens[i];
        } else if (id == kPlotColorsScreenButton) {
            const COLORREF rgb = palette_rgb(i);
            p = plot_pen{GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), 0};
        } else if (id == kPlotColorsBlack) {
            p.red = p.green = p.blue = 0;
        } else {
            // An unknown id leaves on the first pass, before any pen or g_reset has changed.
            return;
        }
        entry_changed(w, i);
    }
    g_reset = id != kPlotColorsScreenButton;
    radio_rgb(w);
}

void plot_colors_set_weight(plot_colors_work* w, int colour, int32_t weight) {
    if (colour < 0 || colour > 255) return;
    w->pens[colour].weight = static_cast<uint8_t>(clamp(weight, 0, 128));
}

int16_t& plot_colors_current() { return g_current; }
int16_t plot_colors_page() { return g_page; }

void plot_colors_turn(int step) {
    g_page = static_cast<int16_t>(clamp(g_page + step, 0, 2));
    // The current colour must lie on the page shown: going from page 0 to page 1 with colour 3
    // selects 16, and going back with colour 40 selects 1.
    if (g_current < first_colour(g_page) || g_current > last_colour(g_page)) g_current = first_colour(g_page);
}

int32_t plot_colors_ok(plot_colors_work* w) {
    if (g_current < 1 || g_current > 255) return -1;
    std::memcpy(plot_state.pens, w->pens, sizeof plot_state.pens);
    bool custom = g_reset;
    // Without g_reset, one colour whose RGB differs from the drawing's palette is enough to mark
    // the pens as custom; the loop stops at the first.
    for (int i = 1; i < 256 && !custom; ++i) custom = w->color[i] != palette_rgb(i);
    if (custom) plot_state.printer_flags |= kPrinterCustomPens;
    else plot_state.printer_flags &= static_cast<uint16_t>(~kPrinterCustomPens);
    // Runs after the copy, so the device colours are computed with the new pens in place.
    plot_device_colors_compute();
    return 0;
}

void plot_colors_cancel() {
    // The shared pens were not touched by the editing, so only the device colours and the printer
    // flags need to be brought back.
    plot_device_colors_compute();
    plot_state.printer_flags = g_saved_flags;
}
