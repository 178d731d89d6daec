// The colour and line-style choosers that the layer grid and the dialog library open
// for a cell or a swatch.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/api_settings.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "core/number_entry.h"
#include "lumerk.h"
#include "settings/settings_dialogs.h"
#include "strings_lib.h"
#include "win32.h"

namespace {

constexpr int kNumber = 516, kSwatch = 499, kRed = 362, kGreen = 363, kBlue = 364;
constexpr int kFirstButton = 106, kLastButton = 361;  // colours 0-255
constexpr int kToWide = 10, kToSquare = 11;
constexpr int kFirstStyle = 430, kLastStyle = 445, kSamples = 1089;
constexpr const char* kSquareLayout = "CHANGE_LAYER_COLOR";
constexpr const char* kWideLayout = "CHANGE_LAYER_COLOR2";

int16_t g_colour, g_colour_at_open;
int16_t g_style, g_style_at_open;
// The layout a layout button asked for, run when the open one has ended.
const char* g_next_layout;
// Set while the fields are written, so that the number box's change is not taken as typing.
bool g_setting_fields;

bool in_palette(int colour) { return colour >= 0 && colour <= 255; }

void show_rgb(HWND dialog, int16_t colour) {
    if (cur_krd == nullptr || !in_palette(colour)) {
        for (int id : {kRed, kGreen, kBlue}) SetDlgItemText(dialog, id, "");
        return;
    }
    const COLORREF rgb = cur_krd->colors[colour];
    SetDlgItemInt(dialog, kRed, GetRValue(rgb), FALSE);
    SetDlgItemInt(dialog, kGreen, GetGValue(rgb), FALSE);
    SetDlgItemInt(dialog, kBlue, GetBValue(rgb), FALSE);
}

// A colour 0 face: the hues around the circle from left to right, over the whole control
// (there is no picture resource to stretch over it).
void paint_rainbow(HDC dc, const RECT& r) {
    const int width = r.right - r.left;
    for (int x = 0; x < width; ++x) {
        const double hue = 6.0 * x / width;  // 0 to 6: red, yellow, green, cyan, blue, magenta
        const int up = static_cast<int>(255 * (hue - std::floor(hue))), down = 255 - up;
        COLORREF c = RGB(255, 0, 0);
        switch (static_cast<int>(hue)) {
            case 0: c = RGB(255, up, 0); break;
            case 1: c = RGB(down, 255, 0); break;
            case 2: c = RGB(0, 255, up); break;
            case 3: c = RGB(0, down, 255); break;
            case 4: c = RGB(up, 0, 255); break;
            default: c = RGB(255, 0, down); break;
        }
        HBRUSH band = CreateSolidBrush(c);
        RECT strip{r.left + x, r.top, r.left + x + 1, r.bottom};
        FillRect(dc, &strip, band);
        DeleteObject(band);
    }
}

// The face of a palette button or the swatch in `colour`: the display's nearest match of
// the palette entry, or the rainbow for colour 0 (painted here; the control then fills
// with nothing). Colours outside the palette show the dialog's own face.
INT_PTR colour_face(HWND control, HDC dc, int16_t colour) {
    if (!in_palette(colour) || cur_krd == nullptr) return FALSE;
    if (colour == 0) {
        RECT r{};
        GetClientRect(control, &r);
        paint_rainbow(dc, r);
        return static_cast<INT_PTR>(HBRUSH(GetStockObject(HOLLOW_BRUSH)).v);
    }
    static HBRUSH face = HBRUSH();
    if (face) DeleteObject(face);
    face = CreateSolidBrush(GetNearestColor(dc, cur_krd->colors[colour]));
    return static_cast<INT_PTR>(face.v);
}

}  // namespace

extern "C" COLORREF dlg_palette_colour(int16_t colour) {
    if (cur_krd == nullptr || colour < 0 || colour > 255) return RGB(255, 255, 255);
    return cur_krd->colors[colour];
}

// The number, its red, green and blue and the swatch, all for `colour`.
extern "C" void dlg_set_color_fields(HWND dialog, int16_t colour) {
    g_setting_fields = true;
    SetDlgItemInt(dialog, kNumber, static_cast<UINT>(colour), TRUE);
    g_setting_fields = false;
    show_rgb(dialog, colour);
    InvalidateRect(GetDlgItem(dialog, kSwatch), nullptr, TRUE);
}

extern "C" INT_PTR CALLBACK LayerColorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            g_colour_at_open = g_colour;
            dlg_set_color_fields(dialog, g_colour);
            center_dialog(dialog);
            SetFocus(GetDlgItem(dialog, kNumber));
            SendDlgItemMessage(dialog, kNumber, EM_SETSEL, 0, -1);
            return FALSE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            HWND control = HWND(static_cast<uint32_t>(lparam));
            HDC dc = HDC(static_cast<uint32_t>(wparam));
            const int id = GetDlgCtrlID(control);
            if (id == kSwatch) return colour_face(control, dc, g_colour);
            if (id >= kFirstButton && id <= kLastButton)
                return colour_face(control, dc, static_cast<int16_t>(id - kFirstButton));
            return FALSE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (id == kNumber && code == EN_CHANGE) {
                if (g_setting_fields) return TRUE;
                char text[16] = "";
                GetDlgItemText(dialog, kNumber, text, sizeof text);
                if (text[0] == '\0') return TRUE;  // emptied on the way to a new number
                char caption[40];
                std::snprintf(caption, sizeof caption, "%s", get_string(3336));
                int16_t typed = 0;
                if (dlg_get_short(dialog, kNumber, 0, 255, &typed, caption)) {
                    // The number stays as typed; the rest follows it.
                    g_colour = typed;
                    show_rgb(dialog, g_colour);
                    InvalidateRect(GetDlgItem(dialog, kSwatch), nullptr, TRUE);
                } else {
                    dlg_set_color_fields(dialog, g_colour);
                    SendDlgItemMessage(dialog, kNumber, EM_SETSEL, 0, -1);
                }
                return TRUE;
            }
            if (id >= kFirstButton && id <= kLastButton && code == BN_CLICKED) {
                g_colour = static_cast<int16_t>(id - kFirstButton);
                dlg_set_color_fields(dialog, g_colour);
                return TRUE;
            }
            if (id == kToWide || id == kToSquare) {
                g_next_layout = id == kToWide ? kWideLayout : kSquareLayout;
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (id == IDOK) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (id == IDCANCEL) {
                g_colour = g_colour_at_open;
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

extern "C" INT_PTR CALLBACK LayerLineStyleDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            g_style_at_open = g_style;
            for (int16_t slot = 0; slot < 16; ++slot) {
                char name[40] = "";
                if (cur_settings != nullptr) KroGetLSName(name, slot);
                SetDlgItemText(dialog, kFirstStyle + slot, name);
            }
            if (g_style >= 0 && g_style <= 15) CheckRadioButton(dialog, kFirstStyle, kLastStyle, kFirstStyle + g_style);
            center_dialog(dialog);
            return TRUE;
        case WM_CTLCOLORSTATIC:
            if (GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam))) != kSamples) return FALSE;
            dlg_paint_linestyle_samples(dialog, HDC(static_cast<uint32_t>(wparam)), kSamples);
            return static_cast<INT_PTR>(HBRUSH(GetStockObject(HOLLOW_BRUSH)).v);
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id >= kFirstStyle && id <= kLastStyle && HIWORD(wparam) == BN_CLICKED)
                g_style = static_cast<int16_t>(id - kFirstStyle);
            if (id == IDOK) EndDialog(dialog, 1);
            if (id == IDCANCEL) {
                g_style = g_style_at_open;
                EndDialog(dialog, 0);
            }
            return TRUE;
        }
        default: return FALSE;
    }
}

// The square layout first; a layout button ends the open layout and runs the other one
// from the choice made so far. Once the layout has been switched the chooser ends as
// chosen, whichever way the last layout ended.
extern "C" int16_t XKroChooseColor(int16_t* colour) {
    g_colour = *colour;
    HWND parent = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    const char* layout = kSquareLayout;
    bool switched = false;
    INT_PTR result = 0;
    for (;;) {
        g_next_layout = nullptr;
        result = DialogBox(app->host_instance, layout, parent, LayerColorDlgProc);
        if (g_next_layout == nullptr) break;
        layout = g_next_layout;
        switched = true;
    }
    if (switched) result = 1;
    if (result > 0) *colour = g_colour;
    return result > 0 ? static_cast<int16_t>(result) : 0;
}

extern "C" int16_t XKroChooseLinestyle(int16_t* style) {
    g_style = *style;
    HWND parent = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    const INT_PTR result = DialogBox(app->host_instance, "CHANGE_LAYER_LINESTYLE", parent, LayerLineStyleDlgProc);
    if (result > 0) *style = g_style;
    return result > 0 ? static_cast<int16_t>(result) : 0;
}
