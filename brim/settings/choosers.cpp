// The colour and line-style choosers that the layer grid and the dialog library open
// for a cell or a swatch.
#include <cstdio>
#include <cstdlib>

#include "frame/drawing_records.h"
#include "win32.h"

namespace {

int16_t g_colour, g_colour_at_open;
int16_t g_style, g_style_at_open;

void set_colour_fields(HWND dialog, int16_t colour) {
    SetDlgItemInt(dialog, 516, static_cast<UINT>(colour), TRUE);
    const COLORREF rgb = cur_krd != nullptr && colour >= 0 && colour <= 255 ? cur_krd->colors[colour] : 0;
    SetDlgItemInt(dialog, 362, GetRValue(rgb), FALSE);
    SetDlgItemInt(dialog, 363, GetGValue(rgb), FALSE);
    SetDlgItemInt(dialog, 364, GetBValue(rgb), FALSE);
    InvalidateRect(GetDlgItem(dialog, 499), nullptr, TRUE);
}

}  // namespace

extern "C" COLORREF dlg_palette_colour(int16_t colour) {
    if (cur_krd == nullptr || colour < 0 || colour > 255) return RGB(255, 255, 255);
    return cur_krd->colors[colour];
}

extern "C" INT_PTR CALLBACK LayerColorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            g_colour_at_open = g_colour;
            set_colour_fields(dialog, g_colour);
            SetFocus(GetDlgItem(dialog, 516));
            SendDlgItemMessage(dialog, 516, EM_SETSEL, 0, -1);
            return FALSE;
        case WM_CTLCOLORSTATIC:
            if (GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam))) == 499) {
                static HBRUSH swatch = HBRUSH();
                if (swatch) DeleteObject(swatch);
                swatch = CreateSolidBrush(g_colour > 0 ? dlg_palette_colour(g_colour) : RGB(255, 255, 255));
                return static_cast<INT_PTR>(swatch.v);
            }
            return FALSE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id == 516 && HIWORD(wparam) == EN_KILLFOCUS) {
                BOOL ok = FALSE;
                const int v = static_cast<int>(GetDlgItemInt(dialog, 516, &ok, TRUE));
                if (ok && v >= 0 && v <= 255) g_colour = static_cast<int16_t>(v);
                set_colour_fields(dialog, g_colour);
                return TRUE;
            }
            if (id >= 106 && id <= 361 && HIWORD(wparam) == BN_CLICKED) {
                g_colour = static_cast<int16_t>(id - 106);
                set_colour_fields(dialog, g_colour);
                return TRUE;
            }
            if (id == IDOK) {
                BOOL ok = FALSE;
                const int v = static_cast<int>(GetDlgItemInt(dialog, 516, &ok, TRUE));
                if (!ok || v < 0 || v > 255) {
                    char text[96];
                    std::snprintf(text, sizeof text, "Out of range\nColor\n0 - 255");
                    MessageBox(dialog, text, "KORVELIN", MB_OK | MB_ICONEXCLAMATION);
                    set_colour_fields(dialog, g_colour);
                    SetFocus(GetDlgItem(dialog, 516));
                    return TRUE;
                }
                g_colour = static_cast<int16_t>(v);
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

extern "C" INT_PTR CALLBACK LayerLineStyleDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            g_style_at_open = g_style;
            if (g_style >= 0 && g_style <= 15) CheckRadioButton(dialog, 430, 445, 430 + g_style);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id >= 430 && id <= 445 && HIWORD(wparam) == BN_CLICKED) g_style = static_cast<int16_t>(id - 430);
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

extern "C" int16_t XKroChooseColor(int16_t* colour) {
    g_colour = *colour;
    HWND parent = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    const INT_PTR result = DialogBox(app->host_instance, "CHANGE_LAYER_COLOR", parent, LayerColorDlgProc);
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
