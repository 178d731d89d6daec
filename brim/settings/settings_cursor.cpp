// The cursor dialogs: the cursor's colour and shape (2D), and the 3D cursor's shapes when
// unlocked and locked, each shape shown in a preview; Cancel puts back what the clicks changed.
#include <cmath>

#include "api/api_accessors_view.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/number_entry.h"
#include "input/rubber_band.h"
#include "settings/drawing_dialogs.h"
#include "settings/settings_dialogs.h"

namespace {

// Lets the user pick the cursor's colour and shape, with every click applied to the live settings
// at once. Both dialogs share one procedure, cursor_dialog, told by a flag whether it serves the
// 2D or the 3D template. On opening it saves the current values in g_cursor; OK merely closes, and
// Cancel writes the saved values back. The controls and previews are drawn from the live settings,
// so they follow each click. Before a colour or a 3D shape is stored, cursor_redraw is called
// while the old value still stands.
constexpr int kColour = 516, kSwatch = 499, kFirstColour = 500, kTypeRadio = 517, kLockRadio = 570;

// The values at opening. All of them are saved whichever dialog runs, but Cancel restores only the
// colour and the shapes which that dialog can change.
struct cursor_state {
    bool three_d;
    int16_t colour, type, unlocked, locked;
};
cursor_state g_cursor;

// An index outside 0 to 255 falls back to entry 0, and without a drawing everything is black, so
// painting can go on in either case.
COLORREF palette(int16_t c) { return cur_krd != nullptr ? cur_krd->colors[c >= 0 && c <= 255 ? c : 0] : RGB(0, 0, 0); }

// An unchanged colour returns before cursor_redraw, so clicking the current colour or cancelling
// without a change does not touch the cursor on the screen.
void set_colour(int16_t colour) {
    if (cur_settings == nullptr || colour == cur_settings->cursor_color) return;
    cursor_redraw();
    cur_settings->cursor_color = colour;
}

// The preview boxes, in dialog units: row 0 the 2D (or unlocked) shapes, row 1 the locked.
RECT preview_rect(HWND dialog, int row, int shape) {
    // Boxes are 58 by 48 units on a pitch of 64. Row 1, shape 2 gives left 136, top 158, right
    // 194, bottom 206. MapDialogRect then turns these into pixels for the dialog's font.
    RECT r{8 + 64 * shape, 94 + 64 * row, 8 + 64 * shape + 58, 94 + 64 * row + 48};
    MapDialogRect(dialog, &r);
    return r;
}

// LineTo leaves out the end pixel, so callers that want it drawn pass a coordinate one further on.
void line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// Lines through the centre with slopes +-tan 30 degrees across the box.
void iso_lines(HDC dc, const RECT& r, int cx, int cy) {
    const int half = (r.right - r.left) / 2;
    // 0.57735 is the tangent of 30 degrees. A box 116 pixels wide has half 58 and rise 33, so each
    // line ends 33 pixels above or below the centre.
    const int rise = static_cast<int>(std::lround(half * 0.57735));
    line(dc, r.left, cy + rise, r.right, cy - rise);
    line(dc, r.left, cy - rise, r.right, cy + rise);
    (void)cx;
}

// Paints in layers: the background in palette entry 0, a small square at the centre, then the
// cursor shape over it. The row decides what a shape number means, since the two rows differ for
// shapes 1 and 2.
void paint_preview(HDC dc, const RECT& r, int row, int shape) {
    HBRUSH back = CreateSolidBrush(palette(0));
    FillRect(dc, &r, back);
    DeleteObject(back);
    const int16_t colour = cur_settings != nullptr ? cur_settings->cursor_color : 1;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The square takes a neighbouring palette index so that it differs from the cursor's: colour 1
    // gives 2, colour 7 gives 6, and colour 0 gives 1 rather than -1.
    HPEN mark = CreatePen(PS_SOLID, 1, palette(static_cast<int16_t>(colour <= 1 ? colour + 1 : colour - 1)));
    HGDIOBJ old = SelectObject(dc, mark);
    // Four sides of a 5 by 5 pixel square, from -2 to +2 around the centre; the +3 makes up for
    // the missing end pixel.
    line(dc, cx - 2, cy - 2, cx + 3, cy - 2);
    line(dc, cx - 2, cy + 2, cx + 3, cy + 2);
    line(dc, cx - 2, cy - 2, cx - 2, cy + 3);
    line(dc, cx + 2, cy - 2, cx + 2, cy + 3);
    HPEN pen = CreatePen(PS_SOLID, 1, palette(colour));
    SelectObject(dc, pen);
    const int size = cursor_size_pixels();
    if (row == 0) {
        if (shape == 0) {
            line(dc, cx - size, cy, cx + size + 1, cy);
            line(dc, cx, cy - size, cx, cy + size + 1);
        } else if (shape == 1) {
            line(dc, r.left, cy, r.right, cy);
            line(dc, cx, r.top, cx, r.bottom);
        } else {
            line(dc, cx, r.top, cx, r.bottom);
            iso_lines(dc, r, cx, cy);
        }
    } else {
        if (shape == 0) {
            line(dc, cx - size, cy, cx + size + 1, cy);
            line(dc, cx, cy - size, cx, cy + size + 1);
        } else {
            iso_lines(dc, r, cx, cy);
            // The third locked shape adds only the upper half of the vertical, from the centre to
            // the top edge.
            if (shape == 2) line(dc, cx, cy, cx, r.top);
        }
    }
    // The original pen must go back first, because a pen still selected into the device context
    // cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
    DeleteObject(mark);
}

void repaint(HWND dialog) {
    InvalidateRect(dialog, nullptr, TRUE);
    // The swatch is a window of its own, so it is invalidated by itself to make it ask for its
    // brush again.
    InvalidateRect(GetDlgItem(dialog, kSwatch), nullptr, TRUE);
}

// Reads the live values, not the saved ones, so it serves both at opening and after each click.
// The lock buttons are touched only in the 3D dialog, which has them.
void show_choices(HWND dialog) {
    const int16_t first = g_cursor.three_d ? app->cursor3d_unlock_type : app->cursor_type;
    CheckRadioButton(dialog, kTypeRadio, kTypeRadio + 2, kTypeRadio + first);
    if (g_cursor.three_d) CheckRadioButton(dialog, kLockRadio, kLockRadio + 2, kLockRadio + app->cursor3d_lock_type);
    SetDlgItemInt(dialog, kColour, static_cast<UINT>(cur_settings->cursor_color), TRUE);
}

// The message handling of both dialogs. The three radio buttons of a group have consecutive ids,
// so id minus the first id is the shape number.
INT_PTR cursor_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, bool three_d) {
    switch (message) {
        case WM_INITDIALOG:
            if (cur_settings == nullptr) {
                EndDialog(dialog, 0);
                return FALSE;
            }
            // Must be filled before the first click is handled, or Cancel would restore values
            // from an earlier run.
            g_cursor = cursor_state{three_d, cur_settings->cursor_color, app->cursor_type, app->cursor3d_unlock_type,
                                    app->cursor3d_lock_type};
            show_choices(dialog);
            center_dialog(dialog);
            return TRUE;
        case WM_CTLCOLORSTATIC:
            if (GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam))) == kSwatch) {
                // Windows paints with the brush after this returns, so it cannot be deleted here.
                // It is kept until the next request replaces it, which leaves at most one alive.
                static HBRUSH swatch = HBRUSH();
                if (swatch) DeleteObject(swatch);
                swatch = CreateSolidBrush(palette(cur_settings != nullptr ? cur_settings->cursor_color : 0));
                return static_cast<INT_PTR>(swatch.v);
            }
            return FALSE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(dialog, &ps);
            for (int row = 0; row < (three_d ? 2 : 1); ++row)
                for (int shape = 0; shape < 3; ++shape) paint_preview(dc, preview_rect(dialog, row, shape), row, shape);
            EndPaint(dialog, &ps);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            // Sixteen buttons, 500 to 515, stand for colours 0 to 15: button 503 sets colour 3.
            if (id >= kFirstColour && id < kFirstColour + 16 && HIWORD(wparam) == BN_CLICKED) {
                set_colour(static_cast<int16_t>(id - kFirstColour));
                show_choices(dialog);
                repaint(dialog);
                return TRUE;
            }
            if (id >= kTypeRadio && id <= kTypeRadio + 2) {
                const auto shape = static_cast<int16_t>(id - kTypeRadio);
                if (three_d) {
                    cursor_redraw();
                    app->cursor3d_unlock_type = shape;
                } else {
                    KroSetCursorType(shape);
                }
                // No repaint is needed, because the previews show every shape and depend on the
                // colour, not on the chosen shape.
                show_choices(dialog);
                return TRUE;
            }
            if (three_d && id >= kLockRadio && id <= kLockRadio + 2) {
                cursor_redraw();
                app->cursor3d_lock_type = static_cast<int16_t>(id - kLockRadio);
                show_choices(dialog);
                return TRUE;
            }
            if (id == IDOK) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            if (id == IDCANCEL) {
                set_colour(g_cursor.colour);
                if (three_d) {
                    cursor_redraw();
                    app->cursor3d_unlock_type = g_cursor.unlocked;
                    app->cursor3d_lock_type = g_cursor.locked;
                } else {
                    KroSetCursorType(g_cursor.type);
                }
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

extern "C" INT_PTR CALLBACK i_cursordlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return cursor_dialog(dialog, message, wparam, lparam, false);
}

extern "C" INT_PTR CALLBACK i_curs3ddlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return cursor_dialog(dialog, message, wparam, lparam, true);
}

// The dialog's result is not looked at, since by then the settings have been changed or put back.
int32_t cursor_dialog_command() {
    DialogBox(app->host_instance, "CURSOR", app->frame_window, i_cursordlg);
    return 0;
}

int32_t cursor3d_dialog_command() {
    DialogBox(app->host_instance, "CURSOR3D", app->frame_window, i_curs3ddlg);
    return 0;
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_19_fill{19, i_curs3ddlg};
const dialog_number_fill dialog_33_fill{33, i_cursordlg};
}  // namespace
