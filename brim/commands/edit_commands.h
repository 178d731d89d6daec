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

extern "C" {
INT_PTR CALLBACK copy_array_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK copy_rotate_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK rotate_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK scale_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}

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
};
edit_params& edit_params_of_drawing();
