// The COLORS dialog: the sixteen base colours of the current drawing and the highlight
// colour, edited in a work area and written back on OK.
#include <cstdio>
#include <cstring>

#include "store/osl_interface.h"
#include "core/dialog_numbers.h"
#include "macro/dialog_launcher.h"
#include "store/object_queries.h"
#include "kro_records.h"
#include "store/osl.h"
#include "win32.h"
#include "core/dialog_centre.h"
#include "display/gdi_layer.h"
#include "display/drawers.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "render/render_records.h"
#include "display/palette.h"
#include "core/drawing_records.h"
#include "core/number_entry.h"
#include "core/status.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "lumerk.h"

namespace {

constexpr int kMsgNoWorkArea = 3599;  // "Colors: Unable to malloc static area"

// Control ids of the template "COLORS".
constexpr int kScrollRed = 100;       // 100-102: red, green, blue
constexpr int kExactSwatch = 106;     // 106-121: colours 0-15
// The base lies one below the first control, so that id minus base is the colour number here as it
// is for the exact swatches.
constexpr int kNearestSwatch = 123;   // 124-138: colours 1-15
constexpr int kRadio = 141;           // 141-156: colours 0-15
constexpr int kDefaults = 157;
constexpr int kEditRed = 158;         // 158-160: red, green, blue
constexpr int kBlackBackground = 163;
constexpr int kWhiteBackground = 164;
constexpr int kFromIni = 165;
constexpr int kHighlight = 166;

// Set by colors_work_init and cleared by colors_work_free_brushes. While it is null the nearest
// colour of an entry is simply its exact one.
HDC g_nearest_dc;     // the dialog's device context while it runs
// An edit control sends EN_CHANGE while SetDlgItemInt is still running, so without this flag
// show_controls would call itself again through command().
bool g_showing;       // the dialog is writing its own fields: their changes are not typing
// Decides who frees the work area: end_dialog when this is set, colors_command otherwise.
bool g_owned_work;    // the dialog made its work area itself (opened without the command)

// A COLORREF holds red in its lowest byte: {255, 128, 0} becomes 0x000080FF.
COLORREF value_of(const uint8_t rgb[3]) {
    return static_cast<COLORREF>(rgb[0]) | static_cast<COLORREF>(rgb[1]) << 8 | static_cast<COLORREF>(rgb[2]) << 16;
}

// Only for i below 16. The old brushes are deleted first, so each entry must hold either null or a
// brush that nothing else owns.
void make_swatch(colors_work* w, int i) {
    if (w->exact_brush[i]) DeleteObject(w->exact_brush[i]);
    if (w->nearest_brush[i]) DeleteObject(w->nearest_brush[i]);
    w->exact_brush[i] = CreateSolidBrush(w->exact[i]);
    w->nearest_brush[i] = CreateSolidBrush(w->nearest[i]);
}

// Must follow every change to colors[i]: the swatches are painted from the brushes made here, and
// colors_work_apply takes the drawing's colours from exact[], not from colors[].
void recompute(colors_work* w, int i) {
    w->exact[i] = value_of(w->colors[i]);
    w->nearest[i] = g_nearest_dc ? GetNearestColor(g_nearest_dc, w->exact[i]) : w->exact[i];
    if (i < 16) make_swatch(w, i);
}

// Copies the selected entry into rgb[], which is what show_controls reads. A change to the
// selected colour stays invisible until this has run.
void show_selected(colors_work* w) {
    for (int c = 0; c < 3; ++c) w->rgb[c] = w->colors[w->selected][c];
}

// The scroll bars and the edit fields show the selected colour; a field whose number
// already reads so is left as typed.
void show_controls(HWND dialog, const colors_work* w) {
    g_showing = true;
    for (int c = 0; c < 3; ++c) {
        // Scroll positions are negated because a bar's top is its lowest position: with a range of
        // -255 to 0 the full intensity is at the top, and a red of 200 stands at -200.
        SetScrollPos(GetDlgItem(dialog, kScrollRed + c), SB_CTL, -w->rgb[c], TRUE);
        BOOL read = FALSE;
        const UINT shown = GetDlgItemInt(dialog, kEditRed + c, &read, FALSE);
        if (!read || shown != static_cast<UINT>(w->rgb[c])) SetDlgItemInt(dialog, kEditRed + c, w->rgb[c], FALSE);
    }
    g_showing = false;
}

void end_dialog(HWND dialog, colors_work* w, INT_PTR result) {
    // Copied before the brushes are freed, because colors_work_free_brushes clears g_nearest_dc
    // and the context could then no longer be released.
    const HDC dc = g_nearest_dc;  // taken at the start for the nearest colours
    colors_work_free_brushes(w);
    if (dc) ReleaseDC(dialog, dc);
    // Setting the pointer to null makes info_colors_dlg turn away the messages that still arrive
    // while the window is being destroyed. A work area made by colors_command stays allocated
    // until the launch has returned.
    if (g_owned_work) {
        mem_free(w);
        colors_dialog_work = nullptr;
        g_owned_work = false;
    }
    EndDialog(dialog, result);
}

INT_PTR init_dialog(HWND dialog) {
    colors_work* w = colors_dialog_work;
    if (w == nullptr) {  // reached through the developer interface without the command
        w = static_cast<colors_work*>(mem_alloc(sizeof(colors_work)));
        if (w == nullptr) {
            error_box(get_string(kMsgNoWorkArea));
            EndDialog(dialog, 0);
            return TRUE;
        }
        colors_dialog_work = w;
        g_owned_work = true;
    }
    // This write is not covered by g_showing, so its EN_CHANGE already reaches the work area.
    // colors_work_init below sets the highlight again from the application's value, and therefore
    // has to come later.
    SetDlgItemInt(dialog, kHighlight, static_cast<UINT>(app->highlight_color), TRUE);
    for (int id : {kEditRed, kEditRed + 1, kEditRed + 2, kHighlight}) SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 3, 0);
    // The context is kept for the whole run of the dialog, since recompute needs it after each
    // edit. end_dialog releases it.
    colors_work_init(w, GetDC(dialog));
    for (int c = 0; c < 3; ++c) {
        SetScrollRange(GetDlgItem(dialog, kScrollRed + c), SB_CTL, -255, 0, FALSE);
        w->channel_brush[c] = CreateSolidBrush(RGB(c == 0 ? 255 : 0, c == 1 ? 255 : 0, c == 2 ? 255 : 0));
    }
    // Colour 1 is checked to agree with the selection that colors_work_init has just made.
    CheckRadioButton(dialog, kRadio, kRadio + 15, kRadio + 1);
    show_controls(dialog, w);
    center_dialog(dialog);
    SetFocus(GetDlgItem(dialog, kRadio + 1));
    return FALSE;  // the focus is set
}

// Handles one control notification. Edits go into the work area through the colors_work functions,
// and show_controls then brings the bars and fields into line with it.
INT_PTR command(HWND dialog, colors_work* w, int id, int code) {
    if (id >= kRadio && id <= kRadio + 15 && code == BN_CLICKED) {
        colors_work_select(w, static_cast<int16_t>(id - kRadio));
        show_controls(dialog, w);
        return TRUE;
    }
    if (id >= kEditRed && id <= kEditRed + 2) {
        if (code == EN_SETFOCUS) {
            SendDlgItemMessage(dialog, id, EM_SETSEL, 0, -1);
        } else if (code == EN_CHANGE && !g_showing) {
            char text[16];
            GetDlgItemText(dialog, id, text, sizeof text);
            colors_work_set_component(w, id - kEditRed, text);
            // Writes the field again only if the stored component differs from the number typed,
            // so ordinary typing keeps its caret position.
            show_controls(dialog, w);
        }
        return TRUE;
    }
    if (id == kHighlight) {
        if (code == EN_CHANGE && !g_showing) {
            char text[16];
            GetDlgItemText(dialog, id, text, sizeof text);
            colors_work_set_highlight(w, text);
        }
        return TRUE;
    }
    if ((id == kDefaults || id == kBlackBackground || id == kWhiteBackground || id == kFromIni) && code == BN_CLICKED) {
        colors_work_button(w, id, app->ini_path);
        show_controls(dialog, w);
        return TRUE;
    }
    if (id == IDOK) {
        // The colours must be applied before end_dialog, which may free the work area.
        colors_work_apply(w);
        end_dialog(dialog, w, IDOK);
        return TRUE;
    }
    if (id == IDCANCEL) {
        // Nothing has to be undone: until OK all edits live in the work area alone.
        end_dialog(dialog, w, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

colors_work* colors_dialog_work = nullptr;

// Owns the work area for the whole run: it is allocated before the launch, found by the dialog
// through colors_dialog_work, and freed after the redraw.
void colors_command() {
    if (cur_krd == nullptr) return;
    auto* work = static_cast<colors_work*>(mem_alloc(sizeof(colors_work)));
    if (work == nullptr) {
        error_box(get_string(kMsgNoWorkArea));
        return;
    }
    colors_dialog_work = work;
    const int32_t result = KroLaunchDialogBox(KRO_DB_COLORS);
    colors_dialog_work = nullptr;
    if (result == IDOK) {
        status_color();
        // The new colours affect each view, so the drawing's own setting is overridden for this
        // one redraw and then put back.
        const int16_t all_views = cur_krd->draw_all_views;
        cur_krd->draw_all_views = 1;
        redraw_views(1);
        cur_krd->draw_all_views = all_views;
    }
    mem_free(work);
}

INT_PTR CALLBACK info_colors_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // Comes before the null test below, because init_dialog may be what creates the work area.
    if (message == WM_INITDIALOG) return init_dialog(dialog);
    colors_work* w = colors_dialog_work;
    if (w == nullptr) return FALSE;
    switch (message) {
        case WM_CTLCOLORSCROLLBAR: {
            const int c = GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam))) - kScrollRed;
            if (c < 0 || c >= 3) return FALSE;
            const HDC dc(static_cast<uint32_t>(wparam));
            SetBkColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWFRAME));
            // The brush still belongs to the work area. The system only paints with it, so it has
            // to live until the dialog ends.
            return static_cast<INT_PTR>(w->channel_brush[c].v);
        }
        case WM_CTLCOLORSTATIC: {
            const int id = GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam)));
            if (id >= kExactSwatch && id < kExactSwatch + 16)
                return static_cast<INT_PTR>(w->exact_brush[id - kExactSwatch].v);
            if (id > kNearestSwatch && id <= kNearestSwatch + 15)
                return static_cast<INT_PTR>(w->nearest_brush[id - kNearestSwatch].v);
            return FALSE;
        }
        case WM_COMMAND:
            return command(dialog, w, LOWORD(wparam), HIWORD(wparam));
        case WM_VSCROLL: {
            HWND bar = HWND(static_cast<uint32_t>(lparam));
            const int c = GetDlgCtrlID(bar) - kScrollRed;
            if (c < 0 || c > 2) return FALSE;
            // The thumb position is the signed high word: -200 arrives as 0xFF38 and would read as
            // 65336 without the cast to int16_t.
            if (colors_work_scroll(w, c, static_cast<int16_t>(LOWORD(wparam)), static_cast<int16_t>(HIWORD(wparam)))) {
                show_controls(dialog, w);
                }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// ---- The work of the dialog, control by control ------------------------------------------

void colors_work_init(colors_work* w, HDC dc) {
    const krd* d = cur_krd;
    if (d == nullptr) return;
    g_nearest_dc = dc;
    // The whole palette is copied although only entries 0 to 15 can be edited, because
    // colors_work_apply writes all of it back.
    std::memcpy(w->colors, d->palette, sizeof w->colors);
    for (int i = 0; i < 256; ++i) {
        w->exact[i] = value_of(w->colors[i]);
        w->nearest[i] = dc ? GetNearestColor(dc, w->exact[i]) : w->exact[i];
    }
    for (int i = 0; i < 16; ++i) make_swatch(w, i);
    w->highlight = static_cast<uint8_t>(app->highlight_color);
    w->selected = 1;
    show_selected(w);
}

void colors_work_select(colors_work* w, int16_t index) {
    if (index < 0 || index > 15) return;
    w->selected = index;
    show_selected(w);
}

void colors_work_set_component(colors_work* w, int component, const char* text) {
    if (component < 0 || component > 2) return;
    int32_t value = 0;
    parse_int_list(1, text, &value);
    // Only the low byte is kept, so a parsed 300 is stored as 44, and show_controls then puts 44
    // in the field.
    w->colors[w->selected][component] = static_cast<uint8_t>(value & 0xFF);
    recompute(w, w->selected);
    show_selected(w);
}

// Changes one component of the selected colour from a scroll bar message. False means nothing
// changed and the controls need no update, as for the SB_ENDSCROLL that closes a scroll.
bool colors_work_scroll(colors_work* w, int component, int16_t code, int32_t thumb) {
    if (component < 0 || component > 2) return false;
    int v = w->colors[w->selected][component];
    auto clamp = [](int x) { return x < 0 ? 0 : x > 255 ? 255 : x; };
    switch (code) {
        // A step up makes the colour brighter, in keeping with the negated positions of the bar.
        case SB_LINEUP: v = clamp(v + 1); break;
        case SB_LINEDOWN: v = clamp(v - 1); break;
        // A page is sixteen steps, held within 0 to 255: 100 goes to 116, and 250 stops at 255.
        case SB_PAGEUP: v = clamp(clamp(v + 15) + 1); break;
        case SB_PAGEDOWN: v = clamp(clamp(v - 15) - 1); break;
        case SB_TOP: v = 0; break;
        case SB_BOTTOM: v = 255; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: v = clamp(-thumb); break;
        default: return false;
    }
    w->colors[w->selected][component] = static_cast<uint8_t>(v);
    recompute(w, w->selected);
    show_selected(w);
    return true;
}

void colors_work_button(colors_work* w, int control, const char* ini_path) {
    switch (control) {
        case kDefaults:
            // Replaces only as many bytes as the default table has; the rest of the palette stays
            // as it is.
            std::memcpy(w->colors, kDefaultBaseColors, sizeof kDefaultBaseColors);
            break;
        case kBlackBackground:
        case kWhiteBackground: {
            // Colour 0 is the background and colours 1 to 15 all get the opposite value: a black
            // background makes them 255, 255, 255.
            const uint8_t back = control == kBlackBackground ? 0 : 255;
            for (int i = 0; i < 16; ++i)
                for (int c = 0; c < 3; ++c) w->colors[i][c] = i == 0 ? back : static_cast<uint8_t>(255 - back);
            break;
        }
        case kFromIni:
            // With no path, or an empty one, the loop does not run and the colours stay as they
            // are.
            for (int i = 0; i < 16 && ini_path && ini_path[0]; ++i) {
                char key[4], value[101];
                std::snprintf(key, sizeof key, "%d", i);
                GetPrivateProfileString("Colors", key, "", value, sizeof value, ini_path);
                int32_t rgb[3];
                // An entry that does not give three numbers is passed over, so that colour keeps
                // the value it had in the work area.
                if (parse_int_list(3, value, rgb) != 3) continue;
                for (int c = 0; c < 3; ++c) w->colors[i][c] = static_cast<uint8_t>(rgb[c] & 0xFF);
            }
            break;
        default:
            return;
    }
    for (int i = 0; i < 16; ++i) recompute(w, i);
    show_selected(w);
}

void colors_work_set_highlight(colors_work* w, const char* text) {
    int32_t value = 0;
    parse_int_list(1, text, &value);
    w->highlight = static_cast<uint8_t>(value & 0xFF);
}

void colors_work_apply(const colors_work* w) {
    krd* d = cur_krd;
    if (d == nullptr) return;
    std::memcpy(d->palette, w->colors, sizeof d->palette);
    // exact[] already holds the packed form of each palette entry, which is why recompute must
    // have run after the last edit.
    for (int i = 0; i < 256; ++i) d->colors[i] = w->exact[i];
    app->highlight_color = w->highlight;
    uint8_t base[16][3];
    std::memcpy(base, d->palette, sizeof base);
    apply_color_table(base);
    if (cur_settings != nullptr && d->layers != nullptr) {
        const int layer = cur_settings->active_layer;
        // The current colour follows the active layer, whose colour may just have been redefined.
        // A layer with colour 0 leaves it alone, as does a layer number outside the table.
        if (layer >= 0 && layer < d->layer_count && d->layers[layer].color != 0)
            cur_settings->current_color = d->layers[layer].color;
    }
}

// Each handle is reset after its deletion, so a second call finds nothing to delete. It also
// forgets the device context without releasing it, which is left to the caller.
void colors_work_free_brushes(colors_work* w) {
    for (int i = 0; i < 16; ++i) {
        if (w->exact_brush[i]) DeleteObject(w->exact_brush[i]);
        if (w->nearest_brush[i]) DeleteObject(w->nearest_brush[i]);
        w->exact_brush[i] = w->nearest_brush[i] = HBRUSH();
    }
    for (HBRUSH& b : w->channel_brush) {
        if (b) DeleteObject(b);
        b = HBRUSH();
    }
    g_nearest_dc = HDC();
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_32_fill{32, info_colors_dlg};
}  // namespace
