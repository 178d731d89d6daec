// Divide (1089): marks or nodes at equal divisions of the selected line-set segments,
// circles, arcs and ellipses, after the "DIVIDE" dialog.
#pragma once
#include <cstdint>

#include "win32.h"

int32_t cmd_divide(int16_t id);
// KRO_OK, or KRO_ERROR for a missing object, a kind that cannot be divided or a refused
// creation.
int32_t divide_object(int32_t id);
// The division settings of the current drawing: count 1-500 (0 stands for 4), mode 0
// marks or 1 nodes, mark length.
void divide_settings_set(int16_t count, int16_t mode, int32_t length);
int16_t divide_stored_count();
extern "C" INT_PTR CALLBACK divide_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
