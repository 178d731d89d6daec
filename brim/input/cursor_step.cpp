// Cursor steps and the interface's keyboard coordinate entry.
#include "input/cursor_step.h"

#include <cstring>
#include <unordered_map>
#include <utility>

#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "input/coord_entry.h"
#include "core/number_entry.h"
#include "input/point3d.h"
#include "input/point_input.h"
#include "kro_constants.h"
#include "lumerk.h"

namespace {

constexpr int kStepX = 101, kStepY = 102;

// Kept beside the view rather than in it: the view record is laid out by the frame.
std::unordered_map<const krv*, std::pair<int32_t, int32_t>> g_steps;

// The dialog's view and the steps it opened with (Cancel puts them back).
const krv* g_dialog_view = nullptr;
int32_t g_start_x = 0, g_start_y = 0;

void show_length(HWND dialog, int item, int32_t value) {
    char text[64];
    format_length(value, text);
    SetDlgItemText(dialog, item, text);
}

}  // namespace

void cursor_step_get(const krv* view, int32_t* x, int32_t* y) {
    *x = *y = view != nullptr && view->pick_aperture > 0 ? view->pick_aperture : 1;
    if (view == nullptr) return;
    const auto it = g_steps.find(view);
    if (it == g_steps.end()) return;
    *x = it->second.first;
    *y = it->second.second;
}

void cursor_step_set(const krv* view, int32_t x, int32_t y) {
    if (view != nullptr) g_steps[view] = {x, y};
}

void cursor_step_forget(const krv* view) { g_steps.erase(view); }

INT_PTR CALLBACK cursor_step_2d_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            g_dialog_view = cur_krv;
            cursor_step_get(g_dialog_view, &g_start_x, &g_start_y);
            show_length(dialog, kStepX, g_start_x);
            show_length(dialog, kStepY, g_start_y);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                const krd* d = cur_krd != nullptr ? cur_krd : &krd_template;
                int32_t x = 0, y = 0;
                // A step beyond a fifth of the world would leave the view at once.
                if (!dlg_get_length(dialog, kStepX, 0, d->max_x / 5, &x, get_string(4508))) return TRUE;
                if (!dlg_get_length(dialog, kStepY, 0, d->max_y / 5, &y, get_string(4509))) return TRUE;
                cursor_step_set(g_dialog_view, x, y);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                cursor_step_set(g_dialog_view, g_start_x, g_start_y);
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

int16_t cursor_step_dialog_command() {
    HWND owner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    if (app->mode_3d)
        return DialogBoxParam(app->host_instance, "STEPSIZEXYZ", owner, cursor_step_3d_Dlg, 0) == IDOK ? 0 : -99;
    return DialogBoxParam(app->host_instance, "STEPSIZEXY", owner, cursor_step_2d_Dlg, 0) == IDOK ? 0 : -99;
}

void cursor_steps_from_settings() {
    // The 2D steps start at the pick aperture (cursor_step_get); the 3D cursor and the
    // view's 3D state are set up here.
    view3d_startup();
}

extern "C" void KroCoordInput(KRO_DD_POINT* point, int16_t flag) {
    if (point == nullptr) return;
    if (app->mode_3d) {
        // In 3D mode the caller's record is a 3D point.
        KRO_DDD_POINT given{};
        std::memcpy(&given, point, sizeof given);
        if (flag > 0) {
            if (coord_entry_3d() != 0) return;
        } else {
            const int32_t p[3] = {given.x, given.y, given.z};
            input3d_post_typed(p, 0);
        }
        int32_t typed[3];
        if (!input3d_take_typed(typed)) return;
        given = KRO_DDD_POINT{typed[0], typed[1], typed[2]};
        std::memcpy(point, &given, sizeof given);
        return;
    }
    const int32_t given[2] = {point->x, point->y};
    if (coord_entry_2d(flag, given, 0) != 0) return;
    // The typed point is the caller's answer, not a pick for a later prompt.
    int32_t x, y;
    if (input_take_typed_pick(&x, &y)) {
        point->x = x;
        point->y = y;
    }
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_58_fill{58, cursor_step_2d_Dlg};
}  // namespace
