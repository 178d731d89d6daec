// The shading set-up and light dialogs.
#include "render/shade_dialogs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "input/point3d.h"
#include "lumerk.h"
#include "macro/dialog_launcher.h"
#include "render/shade_settings.h"

namespace {

// Runs the shading set-up and light dialogs, both of which edit the one shared set of shading
// settings. Accepted changes are stored at once through shade_settings_put, not held until OK.
// Each dialog therefore takes a copy of the settings when it opens, and Cancel writes the values
// back from it. The dialogs are opened by number, and the objects at the end tie those numbers to
// their procedures.
constexpr int kMsgColoursShades = 6619, kMsgLightStart = 6620, kMsgLightDirection = 6621;
constexpr int kItemCopy = 100, kItemShades = 105, kItemLightX = 111, kItemAmbient = 114, kItemRange90 = 133,
              kItemRange180 = 134, kItemColoursLabel = 136, kItemCount = 137, kItemPaletteLabel = 138;

// Copies taken at WM_INITDIALOG for Cancel. There is one per dialog kind, so two open dialogs of
// the same kind would share it.
shade_settings g_setup_saved{};
shade_settings g_light_saved{};
// The light button last chosen, kept between openings so the dialog can show it again. The
// settings hold just the direction, not the button it came from.
int g_light_choice = 105;
int g_light_choice_saved = 105;

struct device_counts {
    int palette_size = 0;
    int colours = 0;
};

// On a palette device the system's reserved entries are taken off: 256 entries with 20 reserved
// leave 236. Elsewhere NUMCOLORS is used, which Windows gives as -1 above 8 bits per pixel;
// callers take zero or less as no limit to show or test.
device_counts counts_of(HWND dialog) {
    device_counts c;
    HDC dc = GetDC(dialog);
    if (!dc) return c;
    if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) {
        c.palette_size = GetDeviceCaps(dc, SIZEPALETTE) - GetDeviceCaps(dc, NUMRESERVED);
        c.colours = c.palette_size;
    } else {
        c.colours = GetDeviceCaps(dc, NUMCOLORS);
    }
    ReleaseDC(dialog, dc);
    return c;
}

// Fills the controls from the settings. At most one of the two captions is visible, and without a
// positive count both are hidden along with the number.
void setup_show(HWND dialog, const shade_settings& s) {
    const device_counts c = counts_of(dialog);
    const bool palette = c.palette_size > 0;
    const int shown = palette ? c.palette_size : c.colours;
    ShowWindow(GetDlgItem(dialog, kItemPaletteLabel), palette ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kItemColoursLabel), !palette && shown > 0 ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kItemCount), shown > 0 ? SW_SHOW : SW_HIDE);
    if (shown > 0) dlg_set_long(dialog, kItemCount, shown);
    CheckRadioButton(dialog, kItemRange90, kItemRange180, s.range == 90 ? kItemRange90 : kItemRange180);
    CheckDlgButton(dialog, kItemCopy, s.copy == 1 ? BST_CHECKED : BST_UNCHECKED);
    dlg_set_long(dialog, kItemShades, s.shades);
    dlg_set_long(dialog, kItemAmbient, s.ambient);
    for (int i = 0; i < 3; ++i) {
        char text[40];
        std::snprintf(text, sizeof text, "%12.6f", s.light[i]);
        // The three light fields must have consecutive ids: 111, 112 and 113 for x, y and z.
        SetDlgItemText(dialog, kItemLightX + i, text);
    }
}

}  // namespace

INT_PTR CALLBACK shade_setup_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            g_setup_saved = shade_settings_get();
            setup_show(dialog, g_setup_saved);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int item = LOWORD(wparam);
            const int code = HIWORD(wparam);
            // Read afresh for each command, since earlier commands have already stored their
            // changes; one field is altered and the whole set is put back.
            shade_settings s = shade_settings_get();
            if (item == kItemCopy) {
                s.copy = s.copy == 1 ? 0 : 1;
                shade_settings_put(s);
                return TRUE;
            }
            // Taken when the field loses focus, not at each keystroke, so half-typed numbers are
            // not tested. Shades must be 1 to 256 and ambient 5 to 100; a refused value leaves the
            // settings as they were.
            if ((item == kItemShades || item == kItemAmbient) && code == EN_KILLFOCUS) {
                int16_t v = 0;
                const bool shades = item == kItemShades;
                if (dlg_get_short(dialog, item, shades ? 1 : 5, shades ? 256 : 100, &v, get_string(1149))) {
                    (shades ? s.shades : s.ambient) = v;
                    shade_settings_put(s);
                }
                return TRUE;
            }
            if (item == kItemRange90 || item == kItemRange180) {
                s.range = item == kItemRange90 ? 90 : 180;
                shade_settings_put(s);
                return TRUE;
            }
            if (item == IDOK) {
                int16_t v = 0;
                // Both fields are read again because Enter can press OK while the cursor is still
                // in a field, before its focus message has come.
                if (!dlg_get_short(dialog, kItemShades, 1, 256, &v, get_string(1149))) return TRUE;
                s.shades = v;
                if (!dlg_get_short(dialog, kItemAmbient, 5, 100, &v, get_string(1149))) return TRUE;
                s.ambient = v;
                shade_settings_put(s);
                const device_counts c = counts_of(dialog);
                const int limit = c.palette_size > 0 ? c.palette_size : c.colours;
                // With room for 236 colours, 250 shades brings up the message and the dialog stays
                // open. The number is already stored by then, but Cancel still brings back the old
                // one.
                if (limit > 0 && limit < s.shades) {
                    char text[200];
                    std::snprintf(text, sizeof text, "%s: %d", get_string(kMsgColoursShades), limit);
                    error_box(text);
                    return TRUE;
                }
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (item == IDCANCEL) {
                // Starts from the current settings and copies back the fields named here. A
                // setting this dialog learns to change later must be added to the list, or Cancel
                // will not undo it.
                shade_settings restored = shade_settings_get();
                std::memcpy(restored.light, g_setup_saved.light, sizeof restored.light);
                restored.copy = g_setup_saved.copy;
                restored.shades = g_setup_saved.shades;
                restored.ambient = g_setup_saved.ambient;
                restored.range = g_setup_saved.range;
                restored.palette_count = g_setup_saved.palette_count;
                shade_settings_put(restored);
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

namespace {

// Two snapped points give the light's direction; Esc at the second asks for the first
// again, and anything else that ends the input leaves the light as it was.
void light_from_points() {
    for (;;) {
        pick3d_prompt first;
        std::snprintf(first.text, sizeof first.text, "%s", get_string(kMsgLightStart));
        pick3d_result a;
        if (gr_getpoint3d_snapped(&first, &a) != kPick3dPick) return;
        pick3d_prompt second;
        std::snprintf(second.text, sizeof second.text, "%s", get_string(kMsgLightDirection));
        pick3d_result b;
        const int16_t r = gr_getpoint3d_snapped(&second, &b);
        if (r == kPick3dEsc) continue;
        if (r != kPick3dPick) return;
        // First point minus second, so the vector points from the second back to the start. A
        // start at (0,0,10) and a second point at (0,0,0) give (0,0,1), the same as button 100.
        const double d[3] = {double(a.point[0]) - b.point[0], double(a.point[1]) - b.point[1],
                             double(a.point[2]) - b.point[2]};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Two equal points have no direction and would divide by zero; the old light stays.
        if (len == 0) return;
        shade_settings s = shade_settings_get();
        for (int i = 0; i < 3; ++i) s.light[i] = d[i] / len;
        shade_settings_put(s);
        return;
    }
}

}  // namespace

// A click on a direction stores it straight away, so OK has nothing left to write. Cancel puts
// back the light and the remembered button and leaves the other settings alone.
INT_PTR CALLBACK shade_light_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    // Unit vectors in the order of buttons 100 to 105, picked by item - 100. The ids and the rows
    // must stay in step.
    static const double kDirections[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    switch (message) {
        case WM_INITDIALOG:
            g_light_saved = shade_settings_get();
            g_light_choice_saved = g_light_choice;
            CheckRadioButton(dialog, 100, 106, g_light_choice);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int item = LOWORD(wparam);
            if (item >= 100 && item <= 105) {
                g_light_choice = item;
                shade_settings s = shade_settings_get();
                for (int i = 0; i < 3; ++i) s.light[i] = kDirections[item - 100][i];
                shade_settings_put(s);
                return TRUE;
            }
            if (item == 106) {
                g_light_choice = item;
                light_from_points();
                return TRUE;
            }
            if (item == IDOK) {
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (item == IDCANCEL) {
                shade_settings s = shade_settings_get();
                std::memcpy(s.light, g_light_saved.light, sizeof s.light);
                shade_settings_put(s);
                g_light_choice = g_light_choice_saved;
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

// Returns 0 whether the dialog ended with OK or Cancel; a caller learns of changes from the
// settings.
int32_t shade_setup_dialog() {
    KroLaunchDialogBox(55);
    return 0;
}
int32_t shade_light_dialog() {
    KroLaunchDialogBox(54);
    return 0;
}

namespace {
// These numbers must match the ones given to KroLaunchDialogBox above: 54 for the light, 55 for
// the set-up.
const dialog_number_fill dialog_54_fill{54, shade_light_Dlg};
const dialog_number_fill dialog_55_fill{55, shade_setup_Dlg};
}  // namespace
