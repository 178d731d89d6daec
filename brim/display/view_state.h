// The state every view command shares: the stored 2D and 3D views and stored grids in
// the settings record's slot areas, the 96-byte stored 3D view, the last view, the
// window of the mode not shown, the pending view, and the lines the view commands
// record while a macro is recorded.
#pragma once
#include "core/view_slots.h"
#include <cstdint>

#include "kro_records.h"

struct settings_record;
struct krv;

// ---- The stored 3D view (96 bytes, also the layout of the stored 3D view slots) --------
struct stored_view {
    double scale;
    double up[3];
    double oblique_angle;  // only projection kind 2
    double oblique_scale;  // only kind 2
    int32_t centre_x, centre_y;
    int32_t eye[3];
    int32_t focal[3];
    int32_t fore_plane, back_plane;  // only kind 0
    int16_t projection;              // -1 marks an empty slot
    int16_t cone;                    // only kind 0
    int16_t plane_adjust;            // only kind 0
    int16_t unused;                  // never written
};

// The record from and to its 96 little-endian bytes; the last two bytes are left alone.
stored_view stored_view_read(const uint8_t* bytes);
void stored_view_write(const stored_view& view, uint8_t* bytes);

struct view_slot2d {
    int32_t min_x, min_y, max_x, max_y;
    double scale;
    int32_t centre_x, centre_y;
};
view_slot2d view_slot2d_get(const settings_record* settings, int slot);
void view_slot2d_set(settings_record* settings, int slot, const view_slot2d& value);
// A slot is defined when its minimum x or its maximum x is not zero.
bool view_slot2d_defined(const view_slot2d& value);
stored_view view_slot3d_get(const settings_record* settings, int slot);
void view_slot3d_set(settings_record* settings, int slot, const stored_view& value);

// ---- The current view's 3D view -----------------------------------------------------
// Copies the view's 3D parameters into the record; fields of other projection kinds
// keep what the record held.
void view3d_params_get(stored_view* out);
// Applies a stored 3D view to the current view without a redraw.
void view3d_params_set(const stored_view& view);
// Last view in 3D: applies the previous 3D view when one was kept, and redraws.
void view3d_restore_previous();
// Keeps the current view as its previous 3D view.
void view3d_save_previous();

// ---- The last view and the other mode's window ----------------------------------------
// The current view's scale and centre become its last view.
void view_save_last();
// Exchanges the current view's shown window with its other-mode window; twice restores
// the view.
void view_exchange_other_window();

// ---- Recording ------------------------------------------------------------------------
// True while a macro is recorded.
bool view_recording();
// One line from a template of the macro string table with the arguments.
void view_record_template(int32_t template_id);
// The comment lines of verbose recording (texts of the message table).
void view_record_comment(const char* text);
// "KroNestedMenuEntry" with the command's IDM_ name.
void view_record_menu_entry(int16_t command);
// The point lines of c1, c2 and c3 (count points, 2D or with z), absolute or relative
// to the recording's starting point, after the verbose "Generating ..." comment.
void view_record_points(const int32_t (*points)[3], int count, bool with_z);
// A KroZoom or KroPan line: the call's template with the constant name of the kind
// (a template id) and the factor or amount.
void view_record_call(int32_t call_template, int32_t name_template, double value);
// The template id of a view or grid command's IDM_ name; 0 when it has none.
int32_t view_command_macro_name(int16_t command);
