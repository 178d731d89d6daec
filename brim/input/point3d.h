// 3D point input: the 3D cursor, floating over the view or locked to the view's work
// plane, the loop that reads a 3D point with its keys (arrow steps, function keys, popup
// menus, typed coordinates), the 3D cursor-step dialog, the HOME_KEY view reset and the
// 3D start-up of a view.
#pragma once
#include <cstdint>

#include "win32.h"

// What the caller asks: the prompt, a cursor lock forced for this input (-1 none) and a
// class mask in the bits of the KRO_SEL3D_ constants (read by the 3D selection only).
struct pick3d_prompt {
    char text[81] = {};
    int16_t lock = -1;
    int16_t class_mask = -1;
};

// What the input gives: the point's projection into the view (or the cursor's screen
// point in drawing units), the 3D point, whether it projected, whether it is meaningful
// (on the work plane, typed, offset or snapped), whether it was typed, and the command
// that ended the input.
struct pick3d_result {
    int32_t view_x = 0, view_y = 0;
    int32_t point[3] = {0, 0, 0};
    int16_t projected = 0;
    int16_t valid = 0;
    int16_t typed = 0;
    int16_t command = 0;
};

// Responses of the 3D getters.
inline constexpr int16_t kPick3dPick = 32;
inline constexpr int16_t kPick3dEsc = 27;
inline constexpr int16_t kPick3dCommand = 1;
inline constexpr int16_t kPick3dTablet = 0;

// Cursor kinds: floating, locked and on the plane, locked and off it.
inline constexpr int16_t kCursorFree = 5;
inline constexpr int16_t kCursorOnPlane = 6;
inline constexpr int16_t kCursorOffPlane = 7;

// Reads one 3D point. A pick is snapped by the 3D snap mode ("Cursor not snapped" and
// again when the snap finds nothing); an invalid point is carried to the view plane,
// and with require_projection a point that cannot be projected is refused likewise.
int16_t gr_getpoint3d(const pick3d_prompt* prompt, int16_t require_projection, pick3d_result* result);
// Repeats the input until a pick snaps and is valid.
int16_t gr_getpoint3d_snapped(const pick3d_prompt* prompt, pick3d_result* result);
// The input loop itself.
int16_t pick3d_input(const pick3d_prompt* prompt, pick3d_result* result);
// One key (or, with command not 0, a command) as the loop dispatches it; the input's
// result code after it (0 running).
int16_t key3d_dispatch(int16_t key, int16_t command);

// The 3D cursor.
void cursor3d_set(const int32_t point[3]);
void cursor3d_draw(int16_t sx, int16_t sy, const int32_t point[3], int16_t kind, int16_t show);
void cursor3d_forget();
void cursor3d_reset();
int16_t cursor3d_kind(int16_t sx, int16_t sy);
// Moves the cursor's screen position (a pointer movement) and recomputes its point.
void cursor3d_move_to(int16_t sx, int16_t sy);
// Notes where the pointer went while a drag loop of its own had it (nothing is drawn):
// the next 3D input puts the cursor there on the view it then shows.
void cursor3d_note_pointer(int16_t sx, int16_t sy);
// The cursor's 3D point, screen position and kind.
void cursor3d_get(int32_t point[3], int16_t* sx, int16_t* sy, int16_t* kind);
void cursor3d_screen_position(int16_t* x, int16_t* y);
// Locks a plane point to the 3D grid (the normal coordinate becomes the plane's).
void grid_lock_3d(int32_t point[3]);
// The arrow keys (328 up, 331 left, 333 right, 336 down).
void cursor3d_arrow(int16_t key);

// The 3D cursor steps of the drawing (x, y, z); a step never set is the 3D grid's
// spacing on that axis.
void cursor_step_3d_get(int32_t step[3]);
void cursor_step_3d_set(const int32_t step[3]);
INT_PTR CALLBACK cursor_step_3d_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// HOME_KEY: the view reset (1024), grid origin to focal point (1025), focal point to
// grid origin (1026); -99 for anything else.
int16_t home_key_apply(int16_t button);
INT_PTR CALLBACK home_key_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
void home_key_command();

// A typed 3D point for the running input (absolute, or relative to the 3D reference
// point): it ends the input as a pick at that point, unsnapped.
void input3d_post_typed(const int32_t point[3], int16_t relative);
// Takes the typed 3D point back when no input took it (the interface's coordinate entry
// answers it to its caller); false when none is pending.
bool input3d_take_typed(int32_t point[3]);
// The "]" key in 3D: the 3D coordinate dialog of the coordinate mode. 0, -99 cancelled.
int16_t coord_entry_3d();
// F2 in the 3D input: a base point, then the COORDINATE_3DOFFSET dialog. 32 when the
// input ends with a pick at base plus offset, 1 when a command came instead, 0 when the
// input goes on (Esc, Cancel, or an offset already being asked for).
int16_t offset_entry_3d();
// The status bar's coordinate pane: the 3D cursor's point, or its distance from the 3D
// reference point in the relative coordinate modes.
void coord_readout_3d();

// The 3D start-up of a view (grids from the 2D grids when none are stored, the view's
// projection, the cursor and the work plane).
void view3d_startup();
// The coordinate read-out of the 3D cursor.
void coord_readout_3d();
// The 3D cursor's position in client coordinates of the current view.
void cursor3d_screen_position(int16_t* x, int16_t* y);

// Erases the 3D cursor where it was drawn.
void cursor3d_erase();

// The command that the 3D point input holds while it waits (0 when none).
int16_t input3d_waiting_command();

// The view commands' names of the 3D point input's records.
using prompt3d = pick3d_prompt;
using pick3d = pick3d_result;
