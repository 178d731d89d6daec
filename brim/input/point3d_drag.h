// The 3D drag cursor: a table of up to 20 shapes that the 3D cursor draws around itself
// while a command waits for a point (lines, view-plane rectangles and boxes in drawing
// units, lines and boxes in pixels), each point absolute or an offset from the cursor.
#pragma once
struct osl;
#include <cstdint>

// Entry kinds: 1 a 3D line, 2 a rectangle in the view plane's drawing coordinates, 3 a 3D
// box (drawn only while the cursor is on the work plane), -1 a line and -2 a rectangle
// in pixels about the cursor's screen position.
struct drag_cursor_entry {
    int16_t kind;
    int32_t p1[3], p2[3];
    int16_t relative1, relative2;
};

inline constexpr int kDragCursorEntries = 20;

// Appends an entry; -99 when the table is full.
int drag_cursor_add3d(int16_t kind, const int32_t p1[3], int16_t relative1, const int32_t p2[3], int16_t relative2);
int drag_cursor_add2d(int16_t kind, int32_t x1, int32_t y1, int16_t relative1, int32_t x2, int32_t y2, int16_t relative2);
// 0 keeps the count as the mark (only later entries are drawn); 1 goes back to the mark
// and clears it.
void drag_cursor_mark(int16_t restore);
void drag_cursor_clear();
// Draws the entries from the mark in XOR, around the cursor at screen (sx, sy) and 3D
// point `point`; `on_plane` when the cursor is locked on the work plane.
void drag_cursor_draw(int16_t sx, int16_t sy, const int32_t point[3], bool on_plane);

// The table as it stands, for the interface and tests.
int drag_cursor_count();
int drag_cursor_mark_index();
const drag_cursor_entry& drag_cursor_at(int i);

extern "C" {
// The interface: type 0 the 3D drag image of a selection list (the drawing's own for
// NULL) about point 1; 1 a line, 6 a box from point 1 to point 2 (flags 0 absolute, 1
// cursor-relative). KRO_OK, or KRO_ERROR for bad arguments or a full table.
int16_t KroMake3DCursor(osl* list, int16_t type, const int32_t* p1, int16_t flag1, const int32_t* p2, int16_t flag2);
}
