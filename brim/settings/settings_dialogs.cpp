// The settings dialogs of the core library: the 2D grid, the selection trap distance and
// the line-style names.
#include "settings/settings_dialogs.h"
#include <string>

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "api/api_settings.h"
#include "text/text_settings.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "display/grid_draw.h"
#include "display/primitives_internal.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "strings_lib.h"

namespace {

// Handles three settings dialogs, each a procedure with a command that opens it. The grid dialog
// is the involved one: colour, display and lock change at once and are undone by Cancel, while
// spacings wait in g_grid until OK, and grid_dialog_command does the erasing and drawing after the
// dialog has closed. The selection dialog changes nothing before OK. The line-style dialog loads
// each name as its field is left and reloads the starting names on Cancel.
constexpr int kColour = 516, kSwatch = 499, kSpacingX = 540, kSpacingY = 541, kSmallest = 542, kLargest = 543;
// The presets are ten pairs of fields, x before y: pair n uses ids 546 + 2n and 547 + 2n, so pair
// 3 is 552 and 553.
constexpr int kDisplay = 544, kLock = 545, kFirstPreset = 546, kLastPreset = 565;
constexpr int32_t kSmallestSpacing = 2;

// What the grid dialog started from, for Cancel, and what it hands its command.
struct grid_dialog_state {
    int16_t colour, display, lock;
    int32_t spacing_x, spacing_y;
    // The number format in force before the dialog, which uses its own while it is open.
    int32_t precision, denominator;
    // The spacing for the command to apply. It equals the starting spacing until OK has accepted
    // every field.
    int32_t out_x, out_y;
};
grid_dialog_state g_grid;

// One limit for every spacing the dialog takes: at least 2 drawing units, at most the
// world's maximum x (the same bounds as the grid size command).
int32_t largest_spacing() { return cur_krd->max_x; }

// Leaves out the smallest and largest fields, which only display the limits and are never read
// back.
bool is_spacing_field(int id) { return id == kSpacingX || id == kSpacingY || (id >= kFirstPreset && id <= kLastPreset); }

// Has to run on OK as well as on Cancel, or the dialog's number format would stay in force for the
// whole program.
void restore_precision() {
    cur_settings->display_precision = g_grid.precision;
    cur_settings->display_denominator = g_grid.denominator;
}

// The dialog counts in steps of 5 pixels: factor 3 sets 15 pixels, and the largest factor, 20,
// sets 100.
void trap_from_factor(int16_t factor) { set_pick_aperture_pixels(static_cast<int16_t>(factor * 5)); }

// The line-style names each dialog run started from.
char g_style_names[16][16];

// Tries the name in one field as the style of that slot. False means that the name could not be
// loaded: the starting style has been reloaded, its name is back in the field, and the field has
// the focus with its text selected. OK relies on this result to stay open.
bool load_style(HWND dialog, int slot) {
    char text[32] = {};
    GetDlgItemText(dialog, 430 + slot, text, sizeof text);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // accented letters can have as plain char.
    for (char* c = text; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    SetDlgItemText(dialog, 430 + slot, text);
    if (std::strcmp(text, g_style_names[slot]) == 0) return true;
    if (KroLoadLinestyle(text, static_cast<int16_t>(slot)) == KRO_OK) return true;
    KroLoadLinestyle(g_style_names[slot], static_cast<int16_t>(slot));
    SetDlgItemText(dialog, 430 + slot, g_style_names[slot]);
    MessageBox(dialog, std::string(get_string(8602)).c_str(), std::string(get_string(8603)).c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    HWND field = GetDlgItem(dialog, 430 + slot);
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, -1);
    return false;
}

}  // namespace

void settings_show_length(HWND dialog, int id, int32_t v) {
    char text[64];
    format_length(v, text);
    SetDlgItemText(dialog, id, text);
}

// The brush belongs to this function: callers must not delete it, and it is valid only until the
// next call, which deletes it. A colour outside 1 to 255 uses entry 0. Needs a current drawing.
HBRUSH settings_swatch_brush(int16_t colour) {
    static HBRUSH brush = HBRUSH();
    if (brush) DeleteObject(brush);
    brush = CreateSolidBrush(cur_krd->colors[colour > 0 && colour <= 255 ? colour : 0]);
    return brush;
}

// Nothing is drawn on the views from here; the procedure only changes settings and leaves the
// starting values in g_grid for the command to compare with.
extern "C" INT_PTR CALLBACK i_griddlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            if (cur_krv == nullptr || cur_settings == nullptr) {
                EndDialog(dialog, IDCANCEL);
                return FALSE;
            }
            g_grid.precision = cur_settings->display_precision;
            g_grid.denominator = cur_settings->display_denominator;
            // Switched before the first length is shown, and only after the old format has been
            // saved above.
            cur_settings->display_precision = 6;
            cur_settings->display_denominator = cur_settings->points_per_unit;
            g_grid.colour = cur_settings->grid_color;
            g_grid.display = cur_krv->grid2d_display;
            g_grid.lock = cur_settings->grid_lock;
            g_grid.spacing_x = g_grid.out_x = cur_krv->grid_x;
            g_grid.spacing_y = g_grid.out_y = cur_krv->grid_y;
            for (int n = 0; n < 10; ++n) {
                settings_show_length(dialog, kFirstPreset + 2 * n, cur_settings->grid2d_presets[n][0]);
                settings_show_length(dialog, kFirstPreset + 2 * n + 1, cur_settings->grid2d_presets[n][1]);
            }
            settings_show_length(dialog, kSpacingX, g_grid.spacing_x);
            settings_show_length(dialog, kSpacingY, g_grid.spacing_y);
            settings_show_length(dialog, kSmallest, kSmallestSpacing);
            settings_show_length(dialog, kLargest, largest_spacing());
            CheckDlgButton(dialog, kDisplay, g_grid.display ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(dialog, kLock, g_grid.lock ? BST_CHECKED : BST_UNCHECKED);
            SetDlgItemInt(dialog, kColour, static_cast<UINT>(g_grid.colour), TRUE);
            SetFocus(GetDlgItem(dialog, kSpacingX));
            SendDlgItemMessage(dialog, kSpacingX, EM_SETSEL, 0, -1);
            center_dialog(dialog);
            // FALSE keeps the focus on the x spacing, set by hand just above.
            return FALSE;
        }
        case WM_CTLCOLORSTATIC:
            if (GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam))) == kSwatch)
                return static_cast<INT_PTR>(settings_swatch_brush(cur_settings->grid_color).v);
            return FALSE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            // Buttons 501 to 515 give colours 1 to 15; 504 sets colour 4. There is no button for
            // colour 0.
            if (id >= 501 && id <= 515 && code == BN_CLICKED) {
                cur_settings->grid_color = static_cast<int16_t>(id - 500);
                SetDlgItemInt(dialog, kColour, static_cast<UINT>(id - 500), TRUE);
                InvalidateRect(GetDlgItem(dialog, kSwatch), nullptr, TRUE);
                return TRUE;
            }
            if (id == kDisplay && code == BN_CLICKED) {
                cur_krv->grid2d_display = IsDlgButtonChecked(dialog, kDisplay) == BST_CHECKED ? 1 : 0;
                return TRUE;
            }
            if (id == kLock && code == BN_CLICKED) {
                cur_settings->grid_lock = IsDlgButtonChecked(dialog, kLock) == BST_CHECKED ? 1 : 0;
                return TRUE;
            }
            // A valid length is rewritten in the standard form when its field is left. Anything
            // else stays as typed, without a message, until OK checks it.
            if (is_spacing_field(id) && code == EN_KILLFOCUS) {
                char text[64] = {};
                GetDlgItemText(dialog, id, text, sizeof text);
                int32_t v = 0;
                if (parse_length(text, &v) == 0 && v >= kSmallestSpacing && v <= largest_spacing())
                    settings_show_length(dialog, id, v);
                return TRUE;
            }
            if (id == IDOK) {
                // All twenty-two lengths are read into locals before one is stored, so a refused
                // field leaves the dialog open and the presets as they were.
                int32_t presets[20], x = 0, y = 0;
                const char* caption = get_string(2008);
                char title[64];
                std::snprintf(title, sizeof title, "%s", caption);
                for (int f = kFirstPreset; f <= kLastPreset; ++f)
                    if (!dlg_get_length(dialog, f, kSmallestSpacing, largest_spacing(), &presets[f - kFirstPreset],
                                        title))
                        return TRUE;
                if (!dlg_get_length(dialog, kSpacingX, kSmallestSpacing, largest_spacing(), &x, title)) return TRUE;
                if (!dlg_get_length(dialog, kSpacingY, kSmallestSpacing, largest_spacing(), &y, title)) return TRUE;
                for (int n = 0; n < 10; ++n) {
                    // The flat array follows the field order: pair 3 comes from elements 6 and 7.
                    cur_settings->grid2d_presets[n][0] = presets[2 * n];
                    cur_settings->grid2d_presets[n][1] = presets[2 * n + 1];
                }
                // The view keeps its old spacing for now, because the command still needs it to
                // erase the grid on the screen.
                g_grid.out_x = x;
                g_grid.out_y = y;
                restore_precision();
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                // Only what the clicks changed is put back; presets and spacing were not written
                // yet.
                cur_settings->grid_color = g_grid.colour;
                cur_krv->grid2d_display = g_grid.display;
                cur_settings->grid_lock = g_grid.lock;
                restore_precision();
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

// Compares the starting values, still in g_grid after the dialog has closed, with the live ones to
// decide what to redraw. Any end other than OK returns 0 at once, as there is nothing to apply.
int32_t grid_dialog_command() {
    if (cur_krv == nullptr || cur_settings == nullptr) return -99;
    if (DialogBox(app->host_instance, "GRID", app->frame_window, i_griddlg) != IDOK) return 0;
    krv* v = cur_krv;
    const bool was_shown = g_grid.display != 0, now_shown = v->grid2d_display != 0;
    // Works only before set_grid_spacing_2d is called, while the view still holds the old spacing.
    const bool spacing_changed = g_grid.out_x != v->grid_x || g_grid.out_y != v->grid_y;
    const bool colour_changed = cur_settings->grid_color != g_grid.colour;
    const bool redraw = spacing_changed || colour_changed || was_shown != now_shown;
    cur_settings->grid_display = v->grid2d_display;
    // Only a grid that is on the screen is erased, with the spacing it was drawn with; the
    // new one is drawn once, in its colour.
    if (was_shown && redraw) {
        // The user may just have switched the grid off, so the flag is raised again for the
        // erasing.
        v->grid2d_display = 1;
        draw_grid_2d(0);
    }
    // The grid counts as hidden while the spacing changes; the flag gets its final value
    // afterwards.
    v->grid2d_display = 0;
    set_grid_spacing_2d(g_grid.out_x, g_grid.out_y);
    v->grid2d_display = now_shown ? 1 : 0;
    // The order of the tests matters: the grid is drawn only if it is on and something changed,
    // and the box appears only when that drawing returns -99.
    if (now_shown && redraw && draw_grid_2d(1) == -99) grid_too_dense_box();
    return 0;
}

// The field shows the aperture divided by 5, so 15 appears as 3. OK and Cancel end with the same
// value because the command ignores it.
extern "C" INT_PTR CALLBACK i_selectdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemInt(dialog, 420, static_cast<UINT>(app->pick_aperture / 5), TRUE);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                int16_t factor = 0;
                char caption[80];
                std::snprintf(caption, sizeof caption, "%s", get_string(3366));
                // A number outside 0 to 20 keeps the dialog open with the aperture unchanged.
                if (!dlg_get_short(dialog, 420, 0, 20, &factor, caption)) return TRUE;
                trap_from_factor(factor);
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

int32_t select_dialog_command() {
    DialogBox(app->host_instance, "SELECT", app->frame_window, i_selectdlg);
    return 0;
}

// Fields 430 to 445 belong to slots 0 to 15. Names are loaded straight into the live slots, so
// Cancel has real work to do.
extern "C" INT_PTR CALLBACK i_linesdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            if (cur_settings == nullptr) {
                EndDialog(dialog, IDCANCEL);
                return FALSE;
            }
            for (int slot = 0; slot < 16; ++slot) {
                // Emptied first, so that the slot holds a proper string even if no name is written
                // to it.
                g_style_names[slot][0] = 0;
                KroGetLSName(g_style_names[slot], static_cast<int16_t>(slot));
                SetDlgItemText(dialog, 430 + slot, g_style_names[slot]);
            }
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (id >= 430 && id <= 445 && code == EN_KILLFOCUS) {
                HWND to = GetFocus();
                const int to_id = to ? GetDlgCtrlID(to) : 0;
                // Going to OK skips the load because OK goes through all slots itself; going to
                // Cancel skips it so that a bad name does not hold the user up with a message.
                if (to_id != IDOK && to_id != IDCANCEL) load_style(dialog, id - 430);
                return TRUE;
            }
            if (id == IDOK) {
                // Stops at the first name that fails. Slots before it keep their newly loaded
                // styles, which Cancel can still undo.
                for (int slot = 0; slot < 16; ++slot)
                    if (!load_style(dialog, slot)) return TRUE;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                for (int slot = 0; slot < 16; ++slot) {
                    char now[16] = {};
                    KroGetLSName(now, static_cast<int16_t>(slot));
                    // The live name is compared with the starting one, so only slots that really
                    // differ are loaded again.
                    if (std::strcmp(now, g_style_names[slot]) != 0)
                        KroLoadLinestyle(g_style_names[slot], static_cast<int16_t>(slot));
                }
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

// Returns -99 without settings; otherwise 0, whether the dialog ended with OK or Cancel.
int32_t linestyle_dialog_command() {
    if (cur_settings == nullptr) return -99;
    DialogBox(app->host_instance, "LINE_STYLE", app->frame_window, i_linesdlg);
    return 0;
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_35_fill{35, i_griddlg};
const dialog_number_fill dialog_37_fill{37, i_linesdlg};
const dialog_number_fill dialog_39_fill{39, i_selectdlg};
}  // namespace
