// The 3D grid settings: the active 3D grid and the ten stored ones, the grid colour, the
// lock and the display mode. The dialog edits a working copy of the eleven records; only
// its command, after OK, puts them in force and draws the grid again.
#include <cstdio>
#include <cstring>

#include "display/grid_draw.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "views/view_commands.h"
#include "display/workplane.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/menus.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "settings/settings_dialogs.h"
#include "strings_lib.h"

namespace {

// Controls are reached as first id plus index, so each run must stay consecutive: 581-590 are the
// active grid's fields, 592-601 the stored grid's, 603-605 the display modes.
constexpr int kNumber = 580, kFirstActive = 581, kUseStored = 591, kFirstStored = 592, kNext = 602;
constexpr int kFirstMode = 603, kLastMode = 605, kColour = 516, kSwatch = 499, kLock = 545;
constexpr int kFieldsPerGrid = 10;  // origin x y z, spacing x y z, extent x y z, minor axis
constexpr int kActive = 10;         // the eleventh record is the active grid

// The working copy shared by the dialog procedure and its command. WM_INITDIALOG fills it, the
// field checks and buttons change it, and grid3d_dialog_command reads it after OK. Records 0-9 are
// the stored grids and 10 the active one, in the same order as grids3d of the settings, so they
// move both ways as one memory copy.
struct grid3d_dialog_state {
    KRO_3DGRID grids[11];
    int16_t shown;  // the stored grid shown in 592-601
    int16_t colour, lock, mode;
    int32_t precision, denominator;
};
grid3d_dialog_state g_g3;

bool is_active_field(int id) { return id >= kFirstActive && id < kFirstActive + kFieldsPerGrid; }
bool is_stored_field(int id) { return id >= kFirstStored && id < kFirstStored + kFieldsPerGrid; }

// A field index counts along the boxes of a grid: 0-2 origin, 3-5 spacing, 6-8 extent. The triple
// is picked by range and the axis by the remainder, so field 4 is spacing y. Field 9, the minor
// axis, is no length and must not be passed here.
KRO_DDD_POINT* triple(KRO_3DGRID* g, int field) {
    return field < 3 ? &g->origin : field < 6 ? &g->spacing : &g->extent;
}
int32_t* coordinate(KRO_3DGRID* g, int field) {
    KRO_DDD_POINT* p = triple(g, field);
    const int axis = field % 3;
    return axis == 0 ? &p->x : axis == 1 ? &p->y : &p->z;
}

void show_grid(HWND dialog, int first, KRO_3DGRID* g) {
    for (int f = 0; f < 9; ++f) settings_show_length(dialog, first + f, *coordinate(g, f));
    char text[16];
    // Pads to four characters, so 5 is shown with three trailing spaces; check_field skips such
    // spaces when it reads the text back.
    std::snprintf(text, sizeof text, "%-4hd", g->minor_axis);
    SetDlgItemText(dialog, first + 9, text);
}

void show_number(HWND dialog) {
    char text[8];
    std::snprintf(text, sizeof text, "%1hd", g_g3.shown);
    SetDlgItemText(dialog, kNumber, text);
}

void select_field(HWND dialog, int id) {
    HWND field = GetDlgItem(dialog, id);
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, -1);
}

// Checks one field and stores it into the working record it shows: 1, or 0 with the
// user told and the field selected.
int check_field(HWND dialog, int id) {
    // The id alone decides the record: 586 is spacing z of the active grid, 597 the same field of
    // the stored one. For stored fields g_g3.shown must therefore still be the grid the boxes
    // display.
    KRO_3DGRID* g = is_active_field(id) ? &g_g3.grids[kActive] : &g_g3.grids[g_g3.shown];
    const int field = id - (is_active_field(id) ? kFirstActive : kFirstStored);
    const int32_t max_x = cur_krd->max_x;
    if (field == 9) {
        char text[32] = {};
        GetDlgItemText(dialog, id, text, sizeof text);
        char* end = nullptr;
        // strtol also takes leading blanks. Apart from trailing spaces the whole text must be used
        // up, so "12 " passes, while "12a", an empty box, 0 and 5001 are refused. A huge number
        // comes back as the largest or smallest long and fails the range too.
        const long v = std::strtol(text, &end, 10);
        while (end != nullptr && *end == ' ') ++end;
        if (end != text && end != nullptr && *end == 0 && v >= 1 && v <= 5000) {
            g->minor_axis = static_cast<int16_t>(v);
            return 1;
        }
        // A refused minor axis is left as typed and the record keeps its old value, unlike the
        // lengths below, which are held to their range.
        char message[128], caption[80];
        std::snprintf(message, sizeof message, "%s, %d - %d", get_string(9060), 1, 5000);
        std::snprintf(caption, sizeof caption, "%s", get_string(6214));
        MessageBox(dialog, message, caption, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        select_field(dialog, id);
        return 0;
    }
    char caption[64];
    // The ranges follow from the drawing's max_x: with 1000, an origin may lie in -1000..1000, a
    // spacing in 2..200 and an extent in 0..1000.
    int32_t low = 0, high = max_x;
    if (field < 3) {
        char origin[32], axis[16];
        std::snprintf(origin, sizeof origin, "%s", get_string(6211));
        std::snprintf(axis, sizeof axis, "%s", get_string(6173 + field));
        std::snprintf(caption, sizeof caption, "%-7.7s %2.2s", origin, axis);
        low = -max_x;
    } else if (field < 6) {
        std::snprintf(caption, sizeof caption, "%s", get_string(6212));
        low = 2;
        high = max_x / 5;
    } else {
        std::snprintf(caption, sizeof caption, "%s", get_string(6213));
    }
    return dlg_get_length_clamped(dialog, caption, id, low, high, coordinate(g, field));
}

// Needed on both ways out, OK and Cancel, because the dialog changes these two live settings while
// it is open; without it the program would go on with the dialog's own precision.
void restore_precision() {
    cur_settings->display_precision = g_g3.precision;
    cur_settings->display_denominator = g_g3.denominator;
}

}  // namespace

int dlg_get_length_clamped(HWND dialog, const char* caption, int item, int32_t low, int32_t high, int32_t* value) {
    char text[81] = "";
    GetDlgItemText(dialog, item, text, sizeof text);
    int32_t v = *value;
    const int16_t read = parse_length(text, &v);
    if ((read == 0 || read == -99) && (low == high || (v >= low && v <= high))) {
        *value = v;
        settings_show_length(dialog, item, v);
        return 1;
    }
    // A text that is no length leaves the value it had; one out of range is held to it.
    if (read != 0 && read != -99) v = *value;
    // With limits 2 and 200 and a stored 10, typing 500 gives 200, and an unreadable text gives
    // 10. The result is 0 in both cases, so an OK that asked stays open although the value is now
    // within range.
    if (low != high) v = v < low ? low : v > high ? high : v;
    char lo[64], hi[64], message[200];
    format_length(low, lo);
    format_length(high, hi);
    std::snprintf(message, sizeof message, " %s, must be %s through %s", get_string(9060), lo, hi);
    MessageBox(dialog, message, caption ? caption : "", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    *value = v;
    settings_show_length(dialog, item, v);
    select_field(dialog, item);
    return 0;
}

// Edits go to g_g3 as a box loses the focus or a button is clicked. Of the live settings, only the
// display precision and denominator change while the dialog is open.
extern "C" INT_PTR CALLBACK i_grid3ddlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            if (cur_krv == nullptr || cur_settings == nullptr) {
                EndDialog(dialog, 0);
                return FALSE;
            }
            g_g3.precision = cur_settings->display_precision;
            g_g3.denominator = cur_settings->display_denominator;
            cur_settings->display_precision = 6;
            cur_settings->display_denominator = cur_settings->points_per_unit;
            std::memcpy(g_g3.grids, cur_settings->grids3d, sizeof g_g3.grids);
            g_g3.shown = 0;
            g_g3.colour = cur_settings->grid3d_color;
            g_g3.lock = cur_settings->grid_lock;
            g_g3.mode = cur_settings->grid3d_display;
            // A mode outside 0-2 would name a radio button beyond 603-605, so it falls back to 0.
            if (g_g3.mode < 0 || g_g3.mode > 2) g_g3.mode = 0;
            show_number(dialog);
            show_grid(dialog, kFirstActive, &g_g3.grids[kActive]);
            show_grid(dialog, kFirstStored, &g_g3.grids[0]);
            CheckDlgButton(dialog, kLock, g_g3.lock ? BST_CHECKED : BST_UNCHECKED);
            CheckRadioButton(dialog, kFirstMode, kLastMode, kFirstMode + g_g3.mode);
            SetDlgItemInt(dialog, kColour, static_cast<UINT>(g_g3.colour), TRUE);
            select_field(dialog, kNumber);
            center_dialog(dialog);
            // FALSE tells Windows that the focus has been set here; TRUE would let it choose the
            // control itself.
            return FALSE;
        }
        case WM_CTLCOLORSTATIC:
            if (GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam))) == kSwatch)
                return static_cast<INT_PTR>(settings_swatch_brush(g_g3.colour).v);
            return FALSE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (code == EN_KILLFOCUS && (id == kNumber || is_active_field(id) || is_stored_field(id))) {
                // Leaving for Cancel checks nothing: Cancel keeps nothing of the edits.
                HWND to = GetFocus();
                if (to && GetDlgCtrlID(to) == IDCANCEL) return TRUE;
                if (id == kNumber) {
                    char caption[80];
                    std::snprintf(caption, sizeof caption, "%s", get_string(6219));
                    int16_t n = g_g3.shown;
                    if (dlg_get_short(dialog, kNumber, 0, 9, &n, caption) && n != g_g3.shown) {
                        g_g3.shown = n;
                        show_grid(dialog, kFirstStored, &g_g3.grids[n]);
                    }
                    return TRUE;
                }
                check_field(dialog, id);
                return TRUE;
            }
            if (id >= 501 && id <= 515 && code == BN_CLICKED) {
                // Buttons 501-515 carry colours 1-15, so 507 gives 7. The swatch is invalidated
                // because its brush is asked for again when it repaints.
                g_g3.colour = static_cast<int16_t>(id - 500);
                SetDlgItemInt(dialog, kColour, static_cast<UINT>(g_g3.colour), TRUE);
                InvalidateRect(GetDlgItem(dialog, kSwatch), nullptr, TRUE);
                return TRUE;
            }
            if (id == kLock && code == BN_CLICKED) {
                g_g3.lock = IsDlgButtonChecked(dialog, kLock) == BST_CHECKED ? 1 : 0;
                return TRUE;
            }
            if (id >= kFirstMode && id <= kLastMode && code == BN_CLICKED) {
                g_g3.mode = static_cast<int16_t>(id - kFirstMode);
                return TRUE;
            }
            if (id == kNext && code == BN_CLICKED) {
                // Wraps after the tenth grid: 9 + 1 gives 10, and 10 % 10 is 0.
                g_g3.shown = static_cast<int16_t>((g_g3.shown + 1) % 10);
                show_number(dialog);
                show_grid(dialog, kFirstStored, &g_g3.grids[g_g3.shown]);
                return TRUE;
            }
            if (id == kUseStored && code == BN_CLICKED) {
                g_g3.grids[kActive] = g_g3.grids[g_g3.shown];
                show_grid(dialog, kFirstActive, &g_g3.grids[kActive]);
                return TRUE;
            }
            if (id == IDOK) {
                // Every field once more, so that a text typed just before OK is checked too.
                for (int f = 0; f < kFieldsPerGrid; ++f)
                    if (!check_field(dialog, kFirstActive + f) || !check_field(dialog, kFirstStored + f)) return TRUE;
                restore_precision();
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (id == IDCANCEL) {
                restore_precision();
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

int32_t grid3d_dialog_command() {
    if (cur_krv == nullptr || cur_settings == nullptr) return -99;
    // Opened by number from a macro the dialog applies nothing; only here do its edits
    // come into force.
    if (DialogBox(app->host_instance, "GRID3D", app->frame_window, i_grid3ddlg) != 1) return 0;
    krv* v = cur_krv;
    const int16_t frame = grid3d_display_flag();
    // Draws the old grid in colour 0 while the view still holds its geometry and mode; after the
    // copies below its lines could no longer be found.
    if (app->mode_3d) draw_grid_3d(&v->grid3d, 0, v->grid3d_display, frame);
    cur_settings->grid3d_color = g_g3.colour;
    cur_settings->grid_lock = g_g3.lock;
    cur_settings->grid3d_display = g_g3.mode;
    v->grid3d_display = g_g3.mode;
    menu_update_state();
    // Copies all eleven records, the active one included. The view keeps its own copy of the
    // active grid, so the two must be set together.
    std::memcpy(cur_settings->grids3d, g_g3.grids, sizeof g_g3.grids);
    v->grid3d = g_g3.grids[kActive];
    work_plane_reclamp();
    // A -99 from the drawing is reported to the user as a grid too dense; the new settings stay in
    // force.
    if (app->mode_3d && draw_grid_3d(&v->grid3d, g_g3.colour, v->grid3d_display, frame) == -99) grid_too_dense_box();
    return 0;
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_36_fill{36, i_grid3ddlg};
}  // namespace
