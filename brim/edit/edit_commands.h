// The editing commands over the drawing's selection: move, copy (single, array,
// circular, mirror), rotate and scale, with their dialog procedures.
#pragma once
#include <cstdint>

#include "win32.h"

int32_t cmd_move(int16_t id);
int32_t cmd_copy(int16_t id);
int32_t cmd_rotate(int16_t id);
int32_t cmd_scale(int16_t id);
// Align in 2D (1167-1170, 1173-1176), area fill (1090), delete (1140, 2100).
int32_t cmd_align_2d(int16_t id);
int32_t cmd_area_fill();
int32_t cmd_delete_selection(int16_t id);
// Align in 3D (2110-2115), the 3D properties and face type (2120, 2124), and the
// activation of an embedded object (3003 and verbs).
int32_t cmd_align_3d(int16_t id);
int32_t cmd_change_props(int16_t id);
int32_t cmd_change_props_3d(int16_t id);
int32_t cmd_activate_aux(int16_t id);

extern "C" {
INT_PTR CALLBACK copy_array_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK copy_rotate_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK rotate_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK scale_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK rot3d_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}

// 3D move (2080), copy (2090) and rotate (2101) of the selection.
int32_t cmd_move_3d(int16_t id);
int32_t cmd_copy_3d(int16_t id);
int32_t cmd_rotate_3d(int16_t id);
// A snapped 3D point with the message as prompt: 0 with the point, 27 Esc, 1 a command.
int16_t edit_ask_point3d(int32_t message, int32_t out[3]);
// The three angles about x, y and z that turn by `angle` degrees about the axis of the
// given choice (0 x, 1 y, 2 z) or, for choice 3, about the direction from a to b.
void rotate3d_angles(int16_t axis, double angle, const int32_t a[3], const int32_t b[3], double out[3]);

// The command parameters of the current drawing (kept while it is open).
struct edit_params {
    int32_t array_x_spacing = 0;
    int32_t array_y_spacing = 0;
    int16_t array_columns = 1;
    int16_t array_rows = 1;
    double circular_angle = 60.0;
    int16_t circular_count = 6;
    int16_t circular_turn = 0;
    double rotate_angle = 90.0;
    double scale_x = 0.5;
    double scale_y = 0.5;
    int16_t rotate3d_axis = 0;  // 0 x, 1 y, 2 z, 3 through two picked points
    double rotate3d_angle = 0.0;
};
edit_params& edit_params_of_drawing();

// Deletes (logged for undo) the objects of `layer` whose sequence numbers lie in the range,
// drawn in `colour` first; with `keep` they are only drawn.
void obj_remove_seq_range(int first_seq, int last_seq, int layer, int keep, int colour);
