// The find and query commands.
#pragma once
#include <cstdint>

#include "win32.h"

int32_t cmd_find();
// With 0, over the drawing's selection (0 when the user chose Cancel, else 1); with an
// id, the text of that object into the buffer of the given length (1 when made, 0 when
// not).
int32_t query_object_cmd(int32_t id, char* text, int16_t length);
// Area (1181), volume (1182) and distance (1183).
int32_t query_measure_cmd(int16_t id);
int32_t query_size_cmd(int32_t id, char* text, int16_t length);
int32_t query3_object_cmd(int16_t id);
// The 3D information text of one object into the buffer: 1, or 0 for a kind without one.
int32_t query3_object_text(int32_t id, char* text, int16_t length);

// The two points the QUERY dialog reports (set by the distance command before it opens).
void query_distance_points(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
extern "C" INT_PTR CALLBACK querydlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
