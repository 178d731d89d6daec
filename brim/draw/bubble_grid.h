// Bubble grids: building grids of lines with numbered bubbles, and the boundary the undo
// and redo logs reset.
#pragma once
#include <cstdint>

#include "kro_records.h"
#include "win32.h"

// Flag 1 remembers the boundary's four edges; flag 0 erases the shown boundary and
// forgets it.
void bgrid_set_boundary(int flag, int32_t edge1, int32_t edge2, int32_t edge3, int32_t edge4);
void bgrid_boundary_erase();

// The grid commands 1081-1084.
int32_t cmd_bubble_grid(int16_t id);

// The lines of one direction (vertical: x positions) from the record's offset and
// pattern: KRO_TRUE, or KRO_FALSE without a pattern. The record's offset becomes the
// last line's distance from the low edge.
int16_t bgrid_make_lines(KRO_BGRIDS* g, int16_t* count, int32_t low, int32_t high, int32_t other_start,
                         int32_t other_end, int32_t* positions, int16_t repeat, bool vertical);
// The bubbles of one direction from start bubble *index (picked by the user unless a
// macro runs): 0, or -99.
int16_t bgrid_make_bubbles(KRO_BGRIDS* g, int16_t count, int32_t low_edge, int32_t high_edge, int32_t* positions,
                           bool vertical, int16_t* index);
bool bgrid_pick_start_bubble(int16_t count, int32_t low_edge, int32_t high_edge, const int32_t* positions,
                             bool vertical, int16_t* index);
int32_t bgrid_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Sorts ascending and drops repeated values: the new count.
int16_t sort_unique_positions(int32_t* positions, int16_t count);
// The next label: A..Z, AA; 9, 10; A9, B0. A label never grows past 9 characters (the
// carry then wraps it).
void label_increment(int16_t* length, char* text);
// The leader length from the rectangle to a bubble.
void bgrid_set_bubble_offset(int32_t offset);
int32_t bgrid_bubble_offset();

extern "C" {
int16_t KroGenerateGrids(KRO_BGRIDS* record);
INT_PTR CALLBACK bgrdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK bubdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}
