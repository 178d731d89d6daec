// The point input the view commands read through, in its least forms until the input
// engine builds it (see least_view_input.cpp).
#pragma once
#include <cstdint>

// One 2D point: 0 with the point and the response (the mouse button, 27 Esc, 32 space),
// or the id of a command that ended the input (it stays pending).
int16_t gr_getpoint(const char* prompt, int32_t* x, int32_t* y, int16_t* response);
// Two corners with a rubber rectangle: as gr_getpoint; the size state is 2 when the
// second corner lies at least 20 pixels right of or above the first, else 1.
int16_t gr_getwindow(const char* prompt, double aspect, int32_t first[2], int32_t second[2], int16_t* size_state,
                     int16_t* response);
// A real number between the bounds: 0 with the value, -99 when cancelled.
int16_t gr_getdouble(const char* prompt, double minimum, double maximum, double* value);

// The 3D point input: the prompt with the lock mode used for this pick (-1 keeps the
// user's), and the pick: view-plane x and y, the 3D point, valid and snapped flags.
struct prompt3d {
    char text[81];
    int16_t lock;
};
struct pick3d {
    int32_t view_x, view_y;
    int32_t point[3];
    int16_t valid, snapped;
};
// 1 when a command ended the input, 27 for Esc, another value for a pick.
int16_t gr_getpoint3d(const prompt3d* prompt, int16_t snap_flag, pick3d* pick);
// Repeats gr_getpoint3d until a pick snaps: 32 with it, 27 Esc, 1 a command.
int16_t gr_getpoint3d_snapped(const prompt3d* prompt, pick3d* pick);

// The 2D rubber band's element count saved and put back, and the 3D drag cursor's (flag
// 0 saves, 1 restores); a 2D entry of the drag cursor (kind -1 a line in pixels, -2 a
// box).
void rband_mark();
void rband_restore();
void drag_cursor_mark(int16_t restore);
int drag_cursor_add2d(int16_t kind, int32_t x1, int32_t y1, int16_t kind1, int32_t x2, int32_t y2, int16_t kind2);

// The view a pick landed in while another was current; taken (and cleared) once.
struct krv;
krv* view_pending_take();

// A length as text in the current units and back (0, or -99 when it cannot be read).
void format_length(int32_t length, char* text);
int16_t parse_length(const char* text, int32_t* value);
