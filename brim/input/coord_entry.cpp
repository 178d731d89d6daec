// Coordinate entry, offsets, the read-out and text entry.
#include "input/coord_entry.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "geometry/geo2d.h"
#include "core/number_entry.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "input/snap.h"
#include "lumerk.h"

namespace {

// Runs the dialogs in which a point, an offset or a text is typed, and writes the coordinate
// read-out. The coordinate dialogs hand their results over in remembered values: OK checks the
// fields, stores them and ends the dialog, after which coord_entry_2d or offset_entry_2d reads
// them back. The coordinate system of the current settings picks the dialog and the form of the
// read-out. A typed point updates the reference point unless a nested command runs, then the
// read-out, and is finally posted as a pick. Text entry has its own shared state, which
// gr_getstring sets for one dialog and then restores.
constexpr int kX = 101, kY = 102, kAngle = 104, kDistance = 105;

// Remembered entries: each dialog opens with the last values.
int32_t g_last_x = 0, g_last_y = 0;
// Zero in either polar value also means "not entered": kr_coordxy_pabs_Dlg then derives it from
// the last x and y.
double g_polar_angle = 0;
int32_t g_polar_distance = 0;
// Offsets are remembered apart from points, so entering one does not change what the other dialogs
// open with.
int32_t g_offset_x = 0, g_offset_y = 0;
double g_offset_angle = 0;
int32_t g_offset_distance = 0;

// Selects min x, max x, min y or max y for 0 to 3. Without an open drawing the template's limits
// apply, so callers need no check of their own.
int32_t lim(int which) {
    const krd* d = cur_krd != nullptr ? cur_krd : &krd_template;
    switch (which) {
        case 0: return d->min_x;
        case 1: return d->max_x;
        case 2: return d->min_y;
        default: return d->max_y;
    }
}

void set_length(HWND dialog, int item, int32_t value) {
    char text[64];
    format_length(value, text);
    SetDlgItemText(dialog, item, text);
}

void caption_of(HWND dialog, char* caption, int size) {
    // Makes the caption a valid empty string even if the window text cannot be fetched.
    caption[0] = '\0';
    GetWindowText(dialog, caption, size);
}

// OK of a point dialog with x and y: every field checked in order, the first bad one
// reported and focused.
bool read_xy(HWND dialog, int32_t* x, int32_t* y) {
    char caption[81];
    caption_of(dialog, caption, sizeof caption);
    // The && stops at the first refused field, so a single OK reports one error. x may already be
    // written when y is refused, which is why xy_dialog passes locals and stores them only on
    // success.
    return dlg_get_length(dialog, kX, lim(0), lim(1), x, caption) &&
           dlg_get_length(dialog, kY, lim(2), lim(3), y, caption);
}

bool read_polar(HWND dialog, double* angle, int32_t* distance) {
    char caption[81];
    caption_of(dialog, caption, sizeof caption);
    // The distance is held to the drawing's x limits, in whatever direction the angle points.
    return dlg_get_double(dialog, kAngle, 0, 360, 3, angle, caption) &&
           dlg_get_length(dialog, kDistance, lim(0), lim(1), distance, caption);
}

// A field that loses the focus is checked at once, unless the focus went to OK or Cancel
// (OK checks every field anyway).
bool focus_left_for_buttons(HWND dialog) {
    HWND focus = GetFocus();
    return focus == GetDlgItem(dialog, IDOK) || focus == GetDlgItem(dialog, IDCANCEL);
}

// Runs the check only for the report it makes; the values read are thrown away, and OK reads the
// fields again.
void check_left_field(HWND dialog, int item) {
    if (focus_left_for_buttons(dialog)) return;
    char caption[81];
    caption_of(dialog, caption, sizeof caption);
    int32_t length = 0;
    double angle = 0;
    switch (item) {
        case kX: dlg_get_length(dialog, kX, lim(0), lim(1), &length, caption); break;
        case kY: dlg_get_length(dialog, kY, lim(2), lim(3), &length, caption); break;
        case kAngle: dlg_get_double(dialog, kAngle, 0, 360, 3, &angle, caption); break;
        case kDistance: dlg_get_length(dialog, kDistance, lim(0), lim(1), &length, caption); break;
        // Other controls that lose the focus have nothing to check.
        default: break;
    }
}

// Shared by the absolute and the relative dialog, which handle x and y alike. What the numbers are
// measured from is decided later, in coord_entry_2d.
INT_PTR xy_dialog(HWND dialog, UINT message, WPARAM wparam) {
    switch (message) {
        case WM_INITDIALOG:
            set_length(dialog, kX, g_last_x);
            set_length(dialog, kY, g_last_y);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            // The notification code is in the high word and the control number in the low word.
            // This test comes first, so losing the focus is never taken for a button press.
            if (HIWORD(wparam) == EN_KILLFOCUS) {
                check_left_field(dialog, LOWORD(wparam));
                return TRUE;
            }
            if (LOWORD(wparam) == IDOK) {
                int32_t x = 0, y = 0;
                // A refused field keeps the dialog open and leaves the remembered values as they
                // were.
                if (!read_xy(dialog, &x, &y)) return TRUE;
                g_last_x = x;
                g_last_y = y;
                // The polar dialog opens next with the direction and length of this entry.
                g_polar_angle = 0;
                // Both zeros are needed, because the polar dialog tests angle and distance
                // separately when it opens.
                g_polar_distance = 0;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                // Any result other than IDOK becomes -99 in run_dialog; the remembered values stay
                // untouched.
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

void set_angle(HWND dialog, double angle) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", angle);
    SetDlgItemText(dialog, kAngle, text);
}

// Blocks until the dialog procedure calls EndDialog. A dialog that could not be created returns
// something other than IDOK and so counts as cancelled.
int16_t run_dialog(const char* name, DLGPROC proc) {
    HWND owner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    return DialogBoxParam(app->host_instance, name, owner, proc, 0) == IDOK ? 0 : -99;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The limits are compared as doubles
// before the cast, so a value beyond the 32-bit range ends at a limit instead of overflowing.
int32_t clamp_round(double v, int32_t low, int32_t high) {
    const double r = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    if (r < low) return low;
    if (r > high) return high;
    return static_cast<int32_t>(r);
}

// GET_STRING's state.
const char* g_str_prompt = "";
// Null or an empty string lets every character through.
const char* g_str_allowed = nullptr;
// A dialog opened by number (not through gr_getstring) edits this buffer.
char g_str_own[1024] = "";
// One less than the buffer size, which leaves room for the terminator.
int16_t g_str_max = 1023;
char* g_str_text = g_str_own;

}  // namespace

int32_t clamp_round_world_x(double value) { return clamp_round(value, lim(0), lim(1)); }
int32_t clamp_round_world_y(double value) { return clamp_round(value, lim(2), lim(3)); }

// Clears the remembered points and offsets; the text entry state is not touched.
void coord_entry_reset() {
    g_last_x = g_last_y = 0;
    g_polar_angle = 0;
    g_polar_distance = 0;
    g_offset_x = g_offset_y = 0;
    g_offset_angle = 0;
    g_offset_distance = 0;
}

INT_PTR CALLBACK kr_coordxy_abs_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    return xy_dialog(dialog, message, wparam);
}

INT_PTR CALLBACK kr_coordxy_rel_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    return xy_dialog(dialog, message, wparam);
}

INT_PTR CALLBACK kr_coordxy_pabs_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            // Adding 360 before the remainder brings the result into 0 to 360. With last x 0 and y
            // -100, atan2 gives -90, and 270 is shown.
            if (g_polar_angle == 0 && (g_last_x != 0 || g_last_y != 0))
                g_polar_angle = std::fmod(std::atan2(double(g_last_y), double(g_last_x)) * 180 / M_PI + 360, 360);
            // The length is taken from the origin: a last point of (300, 400) opens with 500.
            if (g_polar_distance == 0) geo_distance_int(0, 0, g_last_x, g_last_y, &g_polar_distance);
            set_angle(dialog, g_polar_angle);
            set_length(dialog, kDistance, g_polar_distance);
            center_dialog(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            if (HIWORD(wparam) == EN_KILLFOCUS) {
                check_left_field(dialog, LOWORD(wparam));
                return TRUE;
            }
            if (LOWORD(wparam) == IDOK) {
                double a = 0;
                int32_t d = 0;
                // Read into locals, so a refused field changes neither remembered value.
                if (!read_polar(dialog, &a, &d)) return TRUE;
                g_polar_angle = a;
                g_polar_distance = d;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

INT_PTR CALLBACK kr_coord_offset_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    // Static because the procedure is entered anew for each message, and OK or Cancel needs the
    // values seen at WM_INITDIALOG.
    static int32_t opened_x, opened_y;
    switch (message) {
        case WM_INITDIALOG:
            opened_x = g_offset_x;
            opened_y = g_offset_y;
            set_length(dialog, kX, g_offset_x);
            set_length(dialog, kY, g_offset_y);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                int32_t x = 0, y = 0;
                // Checked quietly: a bad field gets back the value the dialog opened with.
                const bool good_x = dlg_get_length_quiet(dialog, kX, lim(0), lim(1), &x) != 0;
                // Both fields are read before either result is judged, so two bad entries are put
                // back in one go. read_xy, by contrast, stops at the first.
                const bool good_y = dlg_get_length_quiet(dialog, kY, lim(2), lim(3), &y) != 0;
                if (!good_x) set_length(dialog, kX, opened_x);
                if (!good_y) set_length(dialog, kY, opened_y);
                if (!good_x || !good_y) {
                    // The dialog stays open with the focus on OK, so the restored values can be
                    // seen and confirmed with one key.
                    SetFocus(GetDlgItem(dialog, IDOK));
                    return TRUE;
                }
                g_offset_x = x;
                g_offset_y = y;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                g_offset_x = opened_x;
                g_offset_y = opened_y;
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

// Follows the pattern of the x and y offset dialog with an angle and a distance, and keeps them in
// g_offset_angle and g_offset_distance, apart from the polar point values.
INT_PTR CALLBACK kr_coord_polar_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    static double opened_angle;
    static int32_t opened_distance;
    switch (message) {
        case WM_INITDIALOG:
            opened_angle = g_offset_angle;
            opened_distance = g_offset_distance;
            set_angle(dialog, g_offset_angle);
            set_length(dialog, kDistance, g_offset_distance);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            // Fields are tested only on OK; this dialog has no check when a field loses the focus.
            if (LOWORD(wparam) == IDOK) {
                double a = 0;
                int32_t d = 0;
                const bool good_a = dlg_get_double_quiet(dialog, kAngle, 0, 360, 3, &a) != 0;
                const bool good_d = dlg_get_length_quiet(dialog, kDistance, lim(0), lim(1), &d) != 0;
                if (!good_d) set_length(dialog, kDistance, opened_distance);
                if (!good_a || !good_d) {
                    SetFocus(GetDlgItem(dialog, IDOK));
                    return TRUE;
                }
                g_offset_angle = a;
                g_offset_distance = d;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                g_offset_angle = opened_angle;
                g_offset_distance = opened_distance;
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

// Delivers a point either typed in a dialog (interactive above 0) or passed in by the caller.
// Modes 1 and 2 measure from the reference point, 3 and the rest from the origin; 2 and 3 use
// angle and distance. A cancelled dialog or a missing point returns -99 before any input state
// changes.
int16_t coord_entry_2d(int16_t interactive, const int32_t* point, int16_t relative) {
    const int16_t mode = cur_settings != nullptr ? cur_settings->coord_system : 0;
    int32_t ex = 0, ey = 0;
    bool from_reference;
    if (interactive > 0) {
        if (mode == 2 || mode == 3) {
            if (run_dialog("COORDINATE_POLARXY", kr_coordxy_pabs_Dlg) != 0) return -99;
            // Example: angle 90 and distance 500 give (0, 500). Each part is rounded and held to
            // the drawing's limits, before any reference point is added.
            ex = clamp_round_world_x(cos_deg(g_polar_angle) * g_polar_distance);
            ey = clamp_round_world_y(sin_deg(g_polar_angle) * g_polar_distance);
        } else {
            // The template and its procedure are chosen by the same test and have to stay paired.
            if (run_dialog(mode == 1 ? "COORDINATE_RELXY" : "COORDINATE_ABSXY",
                           mode == 1 ? kr_coordxy_rel_Dlg : kr_coordxy_abs_Dlg) != 0)
                return -99;
            ex = g_last_x;
            ey = g_last_y;
        }
        snap_suspend(0);
        // Modes 2 and 3 share one dialog; this is where the relative one parts from the absolute
        // one.
        from_reference = mode == 1 || mode == 2;
    } else {
        if (point == nullptr) return -99;
        ex = point[0];
        ey = point[1];
        // The caller's flag decides here, not the coordinate system of the settings, and only the
        // value 1 means relative.
        from_reference = relative == 1;
        snap_oneshot_set(cur_settings != nullptr ? cur_settings->snap_mode : 0);
    }
    int32_t rx, ry;
    // Fetched before the new point can replace it. With the reference at (100, 100), a relative
    // entry of (50, -20) gives (150, 80).
    input_reference_point(&rx, &ry);
    const int32_t tx = from_reference ? geo::clamp32(int64_t{rx} + ex) : ex;
    const int32_t ty = from_reference ? geo::clamp32(int64_t{ry} + ey) : ey;
    // Inside a nested command the typed point is delivered but the reference point of
    // the waiting command stays, whatever the mode.
    if (!input_nested_running()) input_set_reference_point(tx, ty);
    // The read-out fetches the reference point again by itself, so its place after the update
    // above matters in the relative modes.
    coord_readout_2d(tx, ty);
    input_post_typed_pick(tx, ty);
    return 0;
}

// Adds a typed offset to the point passed in. An offset is a difference already, so modes 2 and 3
// are treated alike and the reference point plays no part. On -99 the point is unchanged.
int16_t offset_entry_2d(int32_t* x, int32_t* y) {
    const int16_t mode = cur_settings != nullptr ? cur_settings->coord_system : 0;
    int32_t dx, dy;
    if (mode == 2 || mode == 3) {
        // The same template as for polar points but with another procedure, which is why both work
        // on the same control numbers.
        if (run_dialog("COORDINATE_POLARXY", kr_coord_polar_Dlg) != 0) return -99;
        // Only rounded, not held to the drawing's limits as a typed polar point is.
        dx = geo_round(cos_deg(g_offset_angle) * g_offset_distance);
        dy = geo_round(sin_deg(g_offset_angle) * g_offset_distance);
    } else {
        if (run_dialog("COORDINATE_OFFSET", kr_coord_offset_Dlg) != 0) return -99;
        dx = g_offset_x;
        dy = g_offset_y;
    }
    // The offset applies inside a nested command too; only the reference point is kept.
    *x = geo::clamp32(int64_t{*x} + dx);
    *y = geo::clamp32(int64_t{*y} + dy);
    return 0;
}

// Writes up to 31 characters and a terminator, so text needs room for 32. The values depend on the
// coordinate system in the same way as in coord_entry_2d.
void coord_readout_text(int32_t x, int32_t y, char* text) {
    const int16_t mode = cur_settings != nullptr ? cur_settings->coord_system : 0;
    int32_t rx, ry;
    input_reference_point(&rx, &ry);
    int32_t sx, sy, ex, ey;
    const int16_t c = app->current_command;
    const bool line_command = c == 1000 || c == 1001 || c == 1085 || c == 1086 || c == 1087 || c == 1088 || c == 1183;
    // For these commands with an angle snap set, the ends of the rubber line replace the reference
    // point and the cursor, so the figures describe the line as drawn. The four values are used
    // only when the call reports a line.
    if (line_command && cur_settings != nullptr && cur_settings->snap_angle != 0 && rband_rubber_line(&sx, &sy, &ex, &ey)) {
        rx = sx;
        ry = sy;
        x = ex;
        y = ey;
    }
    char first[64], second[64];
    switch (mode) {
        case 1:
            format_length(geo::clamp32(int64_t{x} - rx), first);
            format_length(geo::clamp32(int64_t{y} - ry), second);
            break;
        case 2:
        case 3: {
            // Mode 2 measures from the reference point, mode 3 from the origin.
            const int32_t ox = mode == 2 ? rx : 0, oy = mode == 2 ? ry : 0;
            double a = std::atan2(double(y) - oy, double(x) - ox) * 180 / M_PI;
            // atan2 gives -180 to 180; a point straight below is -90 and is shown as 270.
            if (a < 0) a += 360;
            std::snprintf(first, sizeof first, "%7.2f", a);
            int32_t d = 0;
            geo_distance_int(ox, oy, x, y, &d);
            format_length(d, second);
            break;
        }
        default:
            format_length(x, first);
            format_length(y, second);
    }
    // The pane holds 31 characters: the second value is cut where the pane ends.
    char joined[sizeof first + sizeof second + 4];
    // At most 13 characters of the first value and 3 spaces leave at least 15 of the 31 for the
    // second.
    std::snprintf(joined, sizeof joined, "%.13s   %s", first, second);
    std::snprintf(text, 32, "%.31s", joined);
}

void coord_readout_2d(int32_t x, int32_t y) {
    char text[40];
    coord_readout_text(x, y, text);
    status_coords(text);
}

// Ends with 0 for an accepted text and -99 otherwise, unlike the coordinate dialogs, which end
// with IDOK. Its input and output pass through the g_str values, which must be set before it
// opens.
INT_PTR CALLBACK gr_gcstr_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, 10, g_str_prompt);
            // Limits what the user can type; text set by the program is not cut by it.
            SendDlgItemMessage(dialog, 11, EM_LIMITTEXT, static_cast<WPARAM>(g_str_max), 0);
            SetDlgItemText(dialog, 11, g_str_text);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                char text[1024] = "";
                // The count includes the terminator: a limit of 20 asks for 21, and the cap of
                // 1024 is the size of the local buffer.
                GetDlgItemText(dialog, 11, text, g_str_max + 1 < 1024 ? g_str_max + 1 : 1024);
                if (g_str_allowed != nullptr && g_str_allowed[0] != '\0') {
                    // The first character outside the allowed set is named in the message, and the
                    // dialog stays open with the text still in the field.
                    for (const char* p = text; *p; ++p)
                        if (std::strchr(g_str_allowed, *p) == nullptr) {
                            char shown[kMessageBufferSize + 16];
                            std::snprintf(shown, sizeof shown, "%s\" %c \"", get_string(3089), *p);
                            error_box(shown);
                            return TRUE;
                        }
                }
                std::strcpy(g_str_text, text);
                // An empty text is still copied out, but the result is the same -99 as for Cancel.
                EndDialog(dialog, text[0] != '\0' ? 0 : -99);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, -99);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

// text is both the initial value and the result, so it must hold a terminated string on entry and
// have room for max_length + 1 bytes, or 1024 when the limit falls back to 1023. Cancel leaves it
// unchanged.
int16_t gr_getstring(const char* prompt, int16_t max_length, const char* allowed, char* text) {
    // Saved because another entry may already be in force when this one starts; the nested call
    // must hand its state back.
    const char* const outer_prompt = g_str_prompt;
    const char* const outer_allowed = g_str_allowed;
    const int16_t outer_max = g_str_max;
    char* const outer_text = g_str_text;
    g_str_prompt = prompt ? prompt : "";
    g_str_allowed = allowed;
    // A limit of 20 stays 20, while 0, a negative value or 5000 gives 1023.
    g_str_max = max_length > 0 ? (max_length < 1023 ? max_length : 1023) : 1023;
    g_str_text = text;
    HWND owner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    const INT_PTR r = DialogBoxParam(app->host_instance, "GET_STRING", owner, gr_gcstr_proc, 0);
    // The caller's buffer is gone once it returns: what was in force before (the dialog's
    // own buffer, or an outer entry's) comes back, so a dialog opened by number later
    // never writes into it.
    g_str_prompt = outer_prompt, g_str_allowed = outer_allowed, g_str_max = outer_max, g_str_text = outer_text;
    // Everything but 0 counts as no entry, including the -1 of a dialog that could not be created.
    return r == 0 ? 0 : -99;
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_16_fill{16, kr_coordxy_pabs_Dlg};
// The coordinate procedures store what was typed in the remembered values themselves, so they need
// no arguments when opened this way.
const dialog_number_fill dialog_17_fill{17, kr_coordxy_abs_Dlg};
const dialog_number_fill dialog_18_fill{18, kr_coordxy_rel_Dlg};
// With no gr_getstring in progress the prompt is empty, every character is allowed, and the text
// goes to g_str_own.
const dialog_number_fill dialog_28_fill{28, gr_gcstr_proc};
}  // namespace
