// The 3D move, copy and rotate commands over the drawing's selection, with the ROT3D
// dialog. Points are read through the 3D point input; the changes go through the
// transform engine in one undo group per step.
#include <cmath>
#include <cstdio>

#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "api/api_list_edits.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "edit/edit_commands.h"
#include "edit/edit_selection.h"
#include "core/dialog_centre.h"
#include "core/wait_cursor.h"
#include "display/drawers.h"
#include "display/primitives.h"
#include "display/view3d_orient.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "geometry/geo3d.h"
#include "input/constraints.h"
#include "input/osl_ops.h"
#include "input/rubber_band.h"
#include "input/point3d_drag.h"
#include "input/rubber_band.h"
#include "input/point_input.h"
#include "input/point3d.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/transform.h"
#include "store/undo.h"

namespace {

constexpr int16_t kPicked = 32;
constexpr int16_t kEsc = 27;
constexpr int16_t kEnded = 1;
constexpr int16_t kRelative = 1;

int16_t ask3d(int32_t message, int32_t out[3]) {
    prompt3d prompt{};
    std::snprintf(prompt.text, sizeof prompt.text, "%s", get_string(message));
    prompt.lock = -1;
    pick3d pick{};
    const int16_t got = gr_getpoint3d_snapped(&prompt, &pick);
    if (got == kPicked)
        for (int k = 0; k < 3; ++k) out[k] = pick.point[k];
    return got;
}

int16_t g_pending_axis = 0;

// An angle as its recorded line writes it (in [0, 360), six decimals), so that the
// command turns by exactly what its recording replays.
double as_recorded(double angle) { return std::round(xf_normalise_angle(angle) * 1e6) / 1e6; }

bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The selection's whole objects follow the 3D cursor from the From point while the To
// point is asked; the table holds 20 entries, so a large selection shows its first ones.
void drag_selection3d(const int32_t from[3]) {
    for (const object_id id : sel_whole_objects()) {
        object_header* r = nullptr;
        if (obj_locate(id, &r) != 0 || r == nullptr) continue;
        if (drag_cursor_add_object3d(r, from) != 0) return;
    }
}

}  // namespace

int16_t edit_ask_point3d(int32_t message, int32_t out[3]) {
    const int16_t got = ask3d(message, out);
    return got == kPicked ? 0 : got;
}

void rotate3d_angles(int16_t axis, double angle, const int32_t a[3], const int32_t b[3], double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    if (axis >= 0 && axis <= 2) {
        out[axis] = angle;
        return;
    }
    const double direction[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    double m[16];
    matrix_rotate_about_axis(direction, angle, m);
    matrix_to_angles(m, &out[0], &out[1], &out[2]);
}

int32_t cmd_move_3d(int16_t) {
    for (;;) {
        int32_t from[3], to[3];
        int16_t got = ask3d(2403, from);
        if (got != kPicked) return 0;
        sel_drop_locked();
        drag_cursor_mark(0);
        drag_selection3d(from);
        got = ask3d(3031, to);
        drag_cursor_mark(1);
        if (got == kEsc) continue;
        if (got != kPicked) return 0;
        const int64_t d[3] = {int64_t{to[0]} - from[0], int64_t{to[1]} - from[1], int64_t{to[2]} - from[2]};
        if (!fits(d[0]) || !fits(d[1]) || !fits(d[2])) {
            KroPutErrorMsg(get_string(1233));
            return 0;
        }
        cursor_wait_begin();
        const int16_t moved = KroObj3DMove(nullptr, static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]),
                                           static_cast<int32_t>(d[2]), static_cast<int16_t>(KRO_HIGHLIGHT));
        cursor_wait_end();
        if (moved != KRO_OK) KroPutErrorMsg(get_string(1233));
        return 0;
    }
}

int32_t cmd_copy_3d(int16_t) {
    for (;;) {
        int32_t from[3];
        if (ask3d(2403, from) != kPicked) return 0;
        sel_drop_locked();
        if (sel_whole_objects().empty()) continue;
        // One copy per To point, until Esc asks a new From point.
        drag_cursor_mark(0);
        drag_selection3d(from);
        for (;;) {
            int32_t to[3];
            const int16_t got = ask3d(3031, to);
            if (got != kPicked) drag_cursor_mark(1);
            if (got == kEnded) return 0;
            if (got != kPicked) break;
            const int64_t d[3] = {int64_t{to[0]} - from[0], int64_t{to[1]} - from[1], int64_t{to[2]} - from[2]};
            if (!fits(d[0]) || !fits(d[1]) || !fits(d[2]) ||
                KroObj3DDup(nullptr, static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]),
                            static_cast<int32_t>(d[2]), static_cast<int16_t>(KRO_OBJECT_COLOR)) != KRO_OK)
                KroPutErrorMsg(get_string(1233));
            if (cur_krd != nullptr && cur_krd->drawing_full != 0) {
                drag_cursor_mark(1);
                return 0;
            }
        }
    }
}

int32_t cmd_rotate_3d(int16_t) {
    if (DialogBox(app->host_instance, "ROT3D", app->frame_window, rot3d_dlg_proc) != IDOK) return 0;
    sel_drop_locked();
    const edit_params& p = edit_params_of_drawing();
    int32_t a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    if (p.rotate3d_axis != 3) {
        if (ask3d(6357, a) != kPicked) return 0;
    } else {
        for (;;) {
            if (ask3d(6355, a) != kPicked) return 0;
            drag_cursor_mark(0);
            const int32_t cursor[3] = {0, 0, 0};
            drag_cursor_add3d(1, a, 0, cursor, kRelative);  // the rubber axis
            const int16_t got = ask3d(6356, b);
            drag_cursor_mark(1);
            if (got == kEsc) continue;
            if (got != kPicked) return 0;
            break;
        }
        draw_line_3d(a, b, app->highlight_color, 0, 0);
    }
    double angles[3];
    rotate3d_angles(p.rotate3d_axis, p.rotate3d_angle, a, b, angles);
    // The interface turns a list about one axis at a time; a turn about the picked line
    // goes as its turns about z, y and x through the first point, in the order the
    // angles compose, each recorded.
    const KRO_DDD_POINT base{a[0], a[1], a[2]};
    const int16_t shown = static_cast<int16_t>(KRO_HIGHLIGHT);
    bool refused = false;
    cursor_wait_begin();
    if (p.rotate3d_axis >= 0 && p.rotate3d_axis <= 2) {
        refused = KroObj3DRotate(nullptr, &base, as_recorded(p.rotate3d_angle), p.rotate3d_axis, shown) != KRO_OK;
    } else {
        undo_begin_group();
        for (int16_t axis = 2; axis >= 0; --axis) {
            // A turn the recording would write as none (a rounding crumb of the angles)
            // is left out.
            const double turn = as_recorded(angles[axis]);
            if (turn == 0.0 || turn == 360.0) continue;
            if (KroObj3DRotate(nullptr, &base, turn, axis, shown) != KRO_OK) refused = true;
        }
        undo_end_group();
    }
    cursor_wait_end();
    if (p.rotate3d_axis == 3) draw_line_3d(a, b, 0, 0, 0);
    if (refused != 0) KroPutErrorMsg(get_string(1233));
    return 0;
}

extern "C" INT_PTR CALLBACK rot3d_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    edit_params& p = edit_params_of_drawing();
    if (message == WM_INITDIALOG) {
        g_pending_axis = p.rotate3d_axis;
        CheckRadioButton(dialog, 500, 503, 500 + p.rotate3d_axis);
        char text[64];
        std::snprintf(text, sizeof text, "%.2lf", p.rotate3d_angle);
        SetDlgItemText(dialog, 505, text);
        SendDlgItemMessage(dialog, 505, EM_LIMITTEXT, 8, 0);
        SendDlgItemMessage(dialog, 505, EM_SETSEL, 0, -1);
        SetFocus(GetDlgItem(dialog, 505));
        center_dialog(dialog);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wparam)) {
        case 500: case 501: case 502: case 503:
            CheckRadioButton(dialog, 500, 503, LOWORD(wparam));
            g_pending_axis = static_cast<int16_t>(LOWORD(wparam) - 500);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDOK: {
            double angle = 0.0;
            if (!dlg_get_double(dialog, 505, -359.0, 359.0, 3, &angle, get_string(3084))) {
                SetFocus(GetDlgItem(dialog, 505));
                return TRUE;
            }
            p.rotate3d_angle = angle;
            p.rotate3d_axis = g_pending_axis;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        default: return FALSE;
    }
}
