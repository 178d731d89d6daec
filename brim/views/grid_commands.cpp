// The display grid commands: the 2D grid's spacing, display switch, origin and ten
// stored grids; the 3D grid's display modes, origin, spacing, extents, filter and ten
// stored grids; the spacing and extent dialogs.
#include <cstdio>
#include <cstring>

#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "views/view_api.h"
#include "core/recording.h"
#include "display/grid_draw.h"
#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "display/redraw.h"
#include "views/view_commands.h"
#include "display/view_state.h"
#include "core/drawing_records.h"
#include "core/menus.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "strings_lib.h"
#include "win32.h"

// Carries out the 2D and 3D grid commands on the current view and copies the resulting grid into
// the settings. A visible grid is erased by drawing it in colour 0, so the erase has to come
// before the values change and the new drawing after. Changes to the 3D origin or extent also
// reclamp the work plane before the redraw. The spacing and extent dialogs share one record,
// g_fields: a command fills it and reads the accepted values back, while a dialog opened by number
// fills it from the current view. Many commands end by recording a macro entry.
extern "C" INT_PTR CALLBACK grid_size_dlgproc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK grid_size3d_dlgproc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK grid_extents3d_dlgproc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

namespace {

void to_point(KRO_DDD_POINT* p, const int32_t v[3]) {
    p->x = v[0];
    p->y = v[1];
    p->z = v[2];
}
void from_point(int32_t v[3], const KRO_DDD_POINT& p) {
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
}
bool same_point(const KRO_DDD_POINT& p, const int32_t v[3]) { return p.x == v[0] && p.y == v[1] && p.z == v[2]; }

constexpr int16_t kGridSize = 520, kGridDisplay = 521, kGridPlace = 522;
constexpr int16_t kGridFilter = 561, kGrid3Size = 720, kGrid3Place = 724, kGrid3Extents = 790;
constexpr int16_t kTooDense = -99;
// Lies just past the stored grids 0 to 9, so storing or recalling one of those does not collide
// with the active copy.
constexpr int kActiveGrid = 10;  // the settings' copy of the current view's 3D grid

void record_line(int32_t templ, std::initializer_list<kr::MacroArg> args) {
    // Tested here so that callers can pass their values without asking whether a macro is being
    // recorded.
    if (!view_recording()) return;
    char line[200];
    // Only a line that was formatted with some length is written; a failed format leaves no trace
    // in the macro.
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

// The settings' copy of the grid follows the view's at every change.
void grid3d_to_settings() {
    // Copies from the view to the settings, so the view has to be changed first.
    cur_settings->grids3d[kActiveGrid] = cur_krv->grid3d;
    cur_settings->grid3d_display = cur_krv->grid3d_display;
}

// Draws whatever the view holds at this moment, grid and display mode alike, and hands back
// kTooDense when the drawer reports it.
int16_t draw_current_grid3d(int16_t colour) {
    return draw_grid_3d(&cur_krv->grid3d, colour, cur_krv->grid3d_display, grid3d_display_flag());
}

// Call this before touching the origin, spacing, extent or display mode. Afterwards the old lines
// could no longer be retraced and would stay on the screen.
void erase_grid3d() { draw_current_grid3d(0); }

// After the 3D grid changed: the whole view with the grid filter on, else the grid alone.
void show_grid3d(bool report) {
    // The full redraw leaves at once, so the "too dense" message is not shown while the filter is
    // on, whatever `report` says.
    if (cur_settings->grid3d_filter) {
        redraw_views(0);
        return;
    }
    if (draw_current_grid3d(cur_settings->grid3d_color) == kTooDense && report) grid_too_dense_box();
}

void reclamp_work_plane() { work_plane_reclamp(); }

// ---- The spacing and extent dialogs ---------------------------------------------------

struct dialog_fields {
    int count;
    int16_t ids[3];
    // Holds the starting values while the dialog opens and the accepted ones after OK.
    int32_t values[3];
    // Both bounds are inclusive and apply to all the fields of the dialog.
    int32_t minimum, maximum;
    int32_t caption;  // message id
    int32_t saved_precision, saved_denominator;
    bool primed;  // set by the command that opens the dialog; a dialog opened by number primes itself
};
// One record for all three dialogs, so only one of them can be open at a time.
dialog_fields g_fields;

void fill_field(HWND dialog, int16_t id, int32_t value) {
    char text[64];
    format_length(value, text);
    SetDlgItemText(dialog, id, text);
}

// Reads one field: true with the value inside the bounds; otherwise the range is shown
// and the field selected again.
bool read_field(HWND dialog, int16_t id, int32_t* value) {
    // Starts empty, so a field that cannot be read is parsed as empty text and not as stray bytes.
    char text[64] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    int32_t v = 0;
    // The caller's value is written only when the text parses and lies within the bounds; on
    // failure it stays untouched.
    if (parse_length(text, &v) == 0 && v >= g_fields.minimum && v <= g_fields.maximum) {
        *value = v;
        return true;
    }
    char low[64], high[64], message[200];
    format_length(g_fields.minimum, low);
    format_length(g_fields.maximum, high);
    std::snprintf(message, sizeof message, " %s, %s - %s", "Out of range", low, high);
    MessageBox(dialog, message, get_string(g_fields.caption), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    HWND field = GetDlgItem(dialog, id);
    SetFocus(field);
    // 0 to -1 selects the whole text, so the next key typed replaces the refused value.
    SendMessage(field, EM_SETSEL, 0, -1);
    return false;
}

void put_back_display_settings() {
    cur_settings->display_precision = g_fields.saved_precision;
    cur_settings->display_denominator = g_fields.saved_denominator;
}

INT_PTR grid_fields_dialog(HWND dialog, UINT message, WPARAM wparam) {
    switch (message) {
        case WM_INITDIALOG:
            // Saved before the two settings are overwritten for the time of the dialog. OK and
            // Cancel both put them back; any new way out must do the same, or the dialog's
            // precision would stay in force.
            g_fields.saved_precision = cur_settings->display_precision;
            g_fields.saved_denominator = cur_settings->display_denominator;
            cur_settings->display_precision = 6;
            cur_settings->display_denominator = cur_settings->points_per_unit;
            for (int i = 0; i < g_fields.count; ++i) fill_field(dialog, g_fields.ids[i], g_fields.values[i]);
            SendMessage(GetDlgItem(dialog, g_fields.ids[0]), EM_SETSEL, 0, -1);
            SetFocus(GetDlgItem(dialog, g_fields.ids[0]));
            center_dialog(dialog);
            // FALSE tells Windows that the focus has been set here; TRUE would make it move the
            // focus to its own default control.
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                // Collected locally, so if the second field is refused the first one's new value
                // is not kept either.
                int32_t values[3];
                for (int i = 0; i < g_fields.count; ++i)
                    if (!read_field(dialog, g_fields.ids[i], &values[i])) return TRUE;
                std::memcpy(g_fields.values, values, sizeof values);
                put_back_display_settings();
                // Cleared on the way out so that a later dialog opened by number takes fresh
                // values from the view instead of these.
                g_fields.primed = false;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                put_back_display_settings();
                g_fields.primed = false;
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

bool run_fields_dialog(const char* templ, DLGPROC proc, int count, const int16_t* ids, const int32_t* values,
                       int32_t minimum, int32_t caption, int32_t* out) {
    // Starts from a blank record, so no values, bounds or ids of an earlier dialog carry over.
    g_fields = dialog_fields{};
    g_fields.count = count;
    for (int i = 0; i < count; ++i) {
        g_fields.ids[i] = ids[i];
        g_fields.values[i] = values[i];
    }
    g_fields.minimum = minimum;
    g_fields.maximum = cur_krd->max_x;
    g_fields.caption = caption;
    // Has to be set before DialogBox, because WM_INITDIALOG arrives inside that call and
    // prime_fields would otherwise replace the command's values.
    g_fields.primed = true;
    const INT_PTR r = DialogBox(app->host_instance, templ, app->frame_window, proc);
    g_fields.primed = false;
    // Cancel and a dialog that could not be opened both end here, with `out` unchanged.
    if (r != IDOK) return false;
    // Copies just the fields in use, so the 2D caller may pass an array of two.
    std::memcpy(out, g_fields.values, sizeof(int32_t) * count);
    return true;
}

// A dialog opened by number (no command primed it) starts from the current view's grid.
// False when there is no view to take it from.
bool prime_fields(int16_t templ_kind) {
    // Values put in by a command are left alone.
    if (g_fields.primed) return true;
    if (cur_krv == nullptr || cur_krd == nullptr || cur_settings == nullptr) return false;
    // One row for each templ_kind: 0 the 2D spacing, 1 the 3D spacing, 2 the 3D extent. These must
    // stay the same ids as the commands pass to run_fields_dialog.
    static const int16_t ids[3][3] = {{540, 541, 0}, {584, 585, 586}, {587, 588, 589}};
    int32_t values[3] = {cur_krv->grid_x, cur_krv->grid_y, 0};
    if (templ_kind == 1) from_point(values, cur_krv->grid3d.spacing);
    if (templ_kind == 2) from_point(values, cur_krv->grid3d.extent);
    g_fields = dialog_fields{};
    g_fields.count = templ_kind == 0 ? 2 : 3;
    for (int i = 0; i < g_fields.count; ++i) {
        g_fields.ids[i] = ids[templ_kind][i];
        g_fields.values[i] = values[i];
    }
    // An extent may be 0, while a spacing must be at least 2, the same limits the commands use.
    g_fields.minimum = templ_kind == 2 ? 0 : 2;
    g_fields.maximum = cur_krd->max_x;
    g_fields.caption = templ_kind == 2 ? 2009 : 2008;
    g_fields.primed = true;
    return true;
}

// Primes the fields when the dialog opens; a dialog that has nothing to show ends at once.
bool opened_primed(HWND dialog, UINT message, int16_t templ_kind) {
    // Only the opening message can fail; later messages pass straight through.
    if (message != WM_INITDIALOG || prime_fields(templ_kind)) return true;
    // Ended during WM_INITDIALOG, the dialog does not appear, and its result -1 is not IDOK, so it
    // counts as cancelled.
    EndDialog(dialog, -1);
    return false;
}

}  // namespace

// ---- Dialog procedures of the host's templates ------------------------------------------

extern "C" INT_PTR CALLBACK grid_size_dlgproc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    // Priming comes first because the shared handler fills the fields from g_fields during the
    // same message.
    if (!opened_primed(dialog, message, 0)) return TRUE;
    if (message == WM_COMMAND && HIWORD(wparam) == EN_KILLFOCUS) {
        // A value above 2 and up to a tenth of the world's width is written back in the
        // length form; other values stay as typed.
        const int16_t id = LOWORD(wparam);
        char text[64] = "";
        GetDlgItemText(dialog, id, text, sizeof text);
        int32_t v = 0;
        // Widened to 64 bits because the difference of two 32-bit edges can exceed 32 bits. A
        // world from -50000 to 50000 gives 100000 / 10 + 1 = 10001.
        const int64_t tenth = (int64_t{cur_krd->max_x} - cur_krd->min_x) / 10 + 1;
        if (parse_length(text, &v) == 0 && v > 2 && v <= tenth) fill_field(dialog, id, v);
        return TRUE;
    }
    return grid_fields_dialog(dialog, message, wparam);
}

extern "C" INT_PTR CALLBACK grid_size3d_dlgproc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // Primed as kind 1 before the 2D procedure is called. That one then finds the record primed
    // and keeps the three 3D fields; without this step it would load the two 2D ones.
    if (!opened_primed(dialog, message, 1)) return TRUE;
    return grid_size_dlgproc(dialog, message, wparam, lparam);
}

extern "C" INT_PTR CALLBACK grid_extents3d_dlgproc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (!opened_primed(dialog, message, 2)) return TRUE;
    // Goes straight to the shared handler, so extents are not rewritten when a field loses the
    // focus.
    return grid_fields_dialog(dialog, message, wparam);
}

// ---- 2D -----------------------------------------------------------------------------------

void grid_too_dense_box() {
    char text[64];
    std::snprintf(text, sizeof text, "%s", get_string(2002));
    // Without an owner window, MB_TASKMODAL is what disables the thread's other top-level windows
    // until the box is closed.
    MessageBox(HWND(), text, get_string(2008), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// Takes the new spacing in view and settings alike. Drawing is needed only when the grid is shown
// and the spacing differs; otherwise the values are just stored.
void set_grid_spacing_2d(int32_t x, int32_t y) {
    krv* v = cur_krv;
    const bool changed = x != v->grid_x || y != v->grid_y;
    if (v->grid2d_display && changed) {
        // Must run with the old spacing still in the view, or the wrong lines would be erased.
        draw_grid_2d(0);
        v->grid_x = x;
        v->grid_y = y;
        if (draw_grid_2d(1) == kTooDense) grid_too_dense_box();
    } else {
        v->grid_x = x;
        v->grid_y = y;
    }
    cur_settings->grid_x = x;
    cur_settings->grid_y = y;
    menu_update_state();
}

void grid_store_2d(int16_t slot) {
    cur_settings->active_grid = slot;
    cur_settings->grid2d_presets[slot][0] = cur_krv->grid_x;
    cur_settings->grid2d_presets[slot][1] = cur_krv->grid_y;
    // The menu ids run against the slots: slot 0 is 539 and slot 9 is 530. grid_command_2d undoes
    // this with 539 - id, so the recorded entry leads back to the same slot.
    view_record_menu_entry(static_cast<int16_t>(539 - slot));
}

void grid_recall_2d(int16_t slot) {
    krv* v = cur_krv;
    cur_settings->active_grid = slot;
    // Erased only if it was shown. Further down the display is switched on in any case, so
    // recalling a stored grid also makes a hidden one visible.
    if (v->grid2d_display) draw_grid_2d(0);
    v->grid_x = cur_settings->grid2d_presets[slot][0];
    v->grid_y = cur_settings->grid2d_presets[slot][1];
    cur_settings->grid_x = v->grid_x;
    cur_settings->grid_y = v->grid_y;
    v->grid2d_display = 1;
    cur_settings->grid_display = 1;
    const int16_t drawn = draw_grid_2d(1);
    // Updated before the message, since the box waits for the user and the menus would show the
    // old state meanwhile.
    menu_update_state();
    if (drawn == kTooDense) grid_too_dense_box();
    view_record_menu_entry(static_cast<int16_t>(549 - slot));
}

void grid_command_2d(int16_t id) {
    krv* v = cur_krv;
    if (id == kGridSize) {
        static const int16_t ids[2] = {540, 541};
        const int32_t values[2] = {v->grid_x, v->grid_y};
        int32_t out[2];
        // Cancel leaves before the spacing changes, and nothing is recorded.
        if (!run_fields_dialog("GRID_SIZE", grid_size_dlgproc, 2, ids, values, 2, 2008, out)) return;
        set_grid_spacing_2d(out[0], out[1]);
        record_line(808, {v->grid_x, v->grid_y});
    } else if (id == kGridDisplay) {
        if (KroToggleGridDisplay(v->grid2d_display ? KRO_OFF : KRO_ON) == KRO_TOO_SMALL) grid_too_dense_box();
    } else if (id == kGridPlace) {
        rband_mark();
        int32_t x = 0, y = 0;
        int16_t response = 0;
        // The origin moves only when the call returns 0 and the response is not 27; otherwise the
        // grid stays where it is.
        if (gr_getpoint(get_string(2005), &x, &y, &response) == 0 && response != 27) {
            KRO_DDD_POINT point{x, y, 0};
            KroSetGridOrigin(&point);
        }
        // Runs whether or not a point was given, to match rband_mark above.
        rband_restore();
    } else if (id >= 530 && id <= 539) {
        // Id 539 is slot 0 and 530 is slot 9; the recall ids 549 to 540 below run the same way.
        grid_store_2d(static_cast<int16_t>(539 - id));
    } else if (id >= 540 && id <= 549) {
        grid_recall_2d(static_cast<int16_t>(549 - id));
    }
}

// ---- 3D -----------------------------------------------------------------------------------

void view_grid3d_get(KRO_3DGRID* out) { *out = cur_krv->grid3d; }

// Copies the grid alone; the display mode is left as it is in both places, unlike in
// grid3d_to_settings.
void view_grid3d_set(const KRO_3DGRID& grid) {
    cur_krv->grid3d = grid;
    cur_settings->grids3d[kActiveGrid] = grid;
}

int16_t grid3d_display_flag() { return cur_settings->cursor_lock != 0 ? 1 : 0; }

void grid3d_display_command(int16_t id, bool interactive) {
    // The display mode is one of the values the grid is drawn with, so the erase must come before
    // the next line changes it.
    erase_grid3d();
    cur_krv->grid3d_display = id == 721 ? 1 : id == 722 ? 0 : 2;
    grid3d_to_settings();
    menu_update_state();
    // The message is for interactive use only; a caller passing false gets the grid without a box.
    if (draw_current_grid3d(cur_settings->grid3d_color) == kTooDense && interactive) grid_too_dense_box();
    view_record_menu_entry(id);
}

// A null point means the user is asked for one; a given point is used as it is, without a prompt
// or a "too dense" message.
void grid_locate_origin(const int32_t* point) {
    int32_t c1[3];
    if (point == nullptr) {
        drag_cursor_mark(0);
        prompt3d prompt{};
        // The prompt was zeroed and the copy stops one byte short, so the text stays terminated.
        std::strncpy(prompt.text, get_string(2005), sizeof prompt.text - 1);
        prompt.lock = -1;
        pick3d pick{};
        const int16_t answer = gr_getpoint3d_snapped(&prompt, &pick);
        // Leaves before the erase, so a cancelled pick changes neither the grid nor the screen.
        // The cursor mark set above is still undone on this way out.
        if (answer == 1 || answer == 27) {
            drag_cursor_mark(1);
            return;
        }
        std::memcpy(c1, pick.point, sizeof c1);
        drag_cursor_mark(1);
    } else {
        std::memcpy(c1, point, sizeof c1);
    }
    erase_grid3d();
    to_point(&cur_krv->grid3d.origin, c1);
    grid3d_to_settings();
    // Comes after the new origin is in the view and before the redraw.
    reclamp_work_plane();
    show_grid3d(point == nullptr);
    const int32_t points[1][3] = {{c1[0], c1[1], c1[2]}};
    // The point is recorded ahead of the template line, and for a given point as well as a picked
    // one.
    view_record_points(points, 1, true);
    view_record_template(812);
}

void grid_command_3d(int16_t id, const int32_t* point) {
    // The 3D ids rise with the slot, 730 for slot 0 and 739 for slot 9, the reverse of the 2D
    // ones.
    if (id >= 730 && id <= 739) {
        view_grid3d_get(&cur_settings->grids3d[id - 730]);
        view_record_menu_entry(id);
        return;
    }
    // Three id ranges recall a slot: 740 to 749, 760 to 769 and 770 to 779. 745 gives slot 5 and
    // 763 slot 3. Ids between the ranges fall outside 0 to 9, such as 750 with slot 10, and are
    // refused on the next line.
    const int slot = id >= 770 ? id - 770 : id >= 760 ? id - 760 : id - 740;
    if (slot < 0 || slot > 9) return;
    int32_t c1[3];
    // Read before the recall overwrites it. The 770 range puts this origin back, so the stored
    // grid appears where the present one stands; the 760 range replaces it with the given or
    // picked point.
    from_point(c1, cur_krv->grid3d.origin);
    if (id >= 760 && id <= 769) {
        if (point == nullptr) {
            prompt3d prompt{};
            std::strncpy(prompt.text, get_string(2005), sizeof prompt.text - 1);
            prompt.lock = -1;
            pick3d pick{};
            // Any answer but 32 ends the command here, with the old grid still drawn.
            if (gr_getpoint3d_snapped(&prompt, &pick) != 32) return;
            std::memcpy(c1, pick.point, sizeof c1);
        } else {
            std::memcpy(c1, point, sizeof c1);
        }
    }
    erase_grid3d();
    view_grid3d_set(cur_settings->grids3d[slot]);
    // The recall has just brought in the stored origin, in the settings too. For the 760 and 770
    // ranges it is replaced and copied across again; the 740 range keeps it.
    if (id >= 760) {
        to_point(&cur_krv->grid3d.origin, c1);
        grid3d_to_settings();
    }
    reclamp_work_plane();
    show_grid3d(true);
    if (view_recording()) {
        // A stored recall does not read the point; the stored origin is written.
        if (id < 760) from_point(c1, cur_krv->grid3d.origin);
        const int32_t points[1][3] = {{c1[0], c1[1], c1[2]}};
        view_record_points(points, 1, true);
        char name[40];
        std::strncpy(name, get_macro_string(view_command_macro_name(id)), sizeof name - 1);
        // strncpy does not terminate a name that fills its limit, so the last byte is set by hand.
        name[sizeof name - 1] = '\0';
        record_line(1010, {static_cast<const char*>(name)});
    }
}

void grid_size_3d(const int32_t* spacing) {
    int32_t s[3];
    if (spacing == nullptr) {
        static const int16_t ids[3] = {584, 585, 586};
        int32_t now[3];
        from_point(now, cur_krv->grid3d.spacing);
        if (!run_fields_dialog("GRID3D_SIZE", grid_size3d_dlgproc, 3, ids, now, 2, 2008, s)) return;
    } else {
        std::memcpy(s, spacing, sizeof s);
    }
    KRO_3DGRID& g = cur_krv->grid3d;
    // An unchanged spacing skips the erase and redraw but is still recorded below.
    if (!same_point(g.spacing, s)) {
        // Outside 3D mode nothing is erased or drawn; the new spacing is only stored in the view
        // and the settings.
        const bool three_d = app->mode_3d != 0;
        if (three_d) erase_grid3d();
        to_point(&g.spacing, s);
        grid3d_to_settings();
        // A spacing passed in by the caller draws without the message; only the dialog's user is
        // told.
        if (three_d && draw_current_grid3d(cur_settings->grid3d_color) == kTooDense && spacing == nullptr)
            grid_too_dense_box();
    }
    record_line(966, {s[0], s[1], s[2]});
}

void grid_extents_3d(const int32_t* extent) {
    int32_t e[3];
    if (extent == nullptr) {
        static const int16_t ids[3] = {587, 588, 589};
        int32_t now[3];
        from_point(now, cur_krv->grid3d.extent);
        if (!run_fields_dialog("GRID3D_EXTENT", grid_extents3d_dlgproc, 3, ids, now, 0, 2009, e)) return;
    } else {
        std::memcpy(e, extent, sizeof e);
    }
    KRO_3DGRID& g = cur_krv->grid3d;
    // The same extent needs no work at all, so the function ends before the erase.
    if (same_point(g.extent, e)) return;
    const bool three_d = app->mode_3d != 0;
    if (three_d) erase_grid3d();
    to_point(&g.extent, e);
    grid3d_to_settings();
    // Needed here but not for the spacing command, which does not reclamp. It runs with the new
    // extent already in place.
    reclamp_work_plane();
    if (three_d && draw_current_grid3d(cur_settings->grid3d_color) == kTooDense && extent == nullptr)
        grid_too_dense_box();
}

void grid_filter_toggle() {
    // Switches between 0 and 1 and relies on the setting holding one of them. Nothing is redrawn
    // here; show_grid3d looks at the setting at the next change of the grid.
    cur_settings->grid3d_filter = static_cast<int16_t>(1 - cur_settings->grid3d_filter);
    menu_update_state();
    view_record_menu_entry(kGridFilter);
}

namespace {
// The spacing and extent dialogs as macros open them by number.
const dialog_number_fill dialog_25_fill{25, grid_size_dlgproc};
// A dialog opened through its number has not been primed by a command, so its procedure takes the
// starting values from the current view.
const dialog_number_fill dialog_29_fill{29, grid_size3d_dlgproc};
const dialog_number_fill dialog_75_fill{75, grid_extents3d_dlgproc};
}  // namespace
