// Point input: gr_getpoint, the one function through which every interactive 2D command,
// the view commands and the developer interface's prompted input read a point, and
// gr_getwindow, the two-corner window input built on it.
#pragma once

struct krv;
#include <cstdint>

// Responses.
inline constexpr int16_t kResponsePick = 32;
inline constexpr int16_t kResponseEsc = 27;

// Reads a point: 0 with the point and its response (32 pick, 27 Esc or the right button,
// another key's code), or the id of a command that ended the wait (out-values
// unchanged), or 3002 for the frame's restart.
int16_t gr_getpoint(const char* prompt, int32_t* x, int32_t* y, int16_t* response);
// Two corners (ordered, minimum first): kind 1 a single point, 2 a window; the result is
// that of gr_getpoint.
int16_t gr_getwindow(const char* prompt, double aspect, int32_t first[2], int32_t second[2], int16_t* kind,
                     int16_t* response);
// Places a box of the size (drawing units) interactively: the insertion point, or, dragged,
// the box's far corner too, which gives per-axis scales. KRO_OK, or KRO_ABORT when the
// user ended the placement.
int32_t gr_place_box(const char* prompt, const double size[3], int32_t origin[2], double scales[3]);
// One prompt cycle and the raw event loop under it.
int16_t gr_getpoint_events(const char* prompt, int32_t* x, int32_t* y, int16_t* response);
int16_t gr_event_process(int32_t* x, int32_t* y, int16_t* response);
// Maps a key: 0 with the code set, -99 when the key was consumed without a result.
int16_t key_map_code(int16_t key, int16_t* code, int16_t* count);
// A typed key sequence looked up in section KeyCmd of the key file: 0 with a command id,
// -99 (not complete, no entry, not a command, or a macro was run).
int16_t key_command_lookup(int16_t key, int16_t* id, int16_t* count);
// Remembers the key file and reads its four popup keys (section KeyDef).
void key_defs_load(const char* path);

// The reference point of the current drawing (the last accepted pick): the origin of
// relative coordinates, the rubber band's fixed points and the read-out.
void input_reference_point(int32_t* x, int32_t* y);
void input_set_reference_point(int32_t x, int32_t y);
// The point gr_getpoint returned last (also for Esc and keys).
void input_last_point(int32_t* x, int32_t* y);
void input_set_last_point(int32_t x, int32_t y);
// The command that was current when the waiting point request began.
int16_t input_waiting_command();
// The command a person chose that ended a point request and that nothing has taken yet
// (it runs when what asked ends; a point request begun meanwhile ends with it at once);
// 0 when none.
int16_t input_pending_command();
// True when the pending command was told to the one who asked for the point.
bool input_pending_command_told();
// The one who asked ends on the pending command without telling its own caller: the
// command is the person's, and clearing the menu selection does not discard it.
void input_command_left_pending();
// True while a nested command runs inside a waiting point request.
bool input_nested_running();
// A typed point is handed to the waiting point request as a pick at (x, y).
void input_post_typed_pick(int32_t x, int32_t y);
// Takes back a typed pick no prompt has read: true with its point.
bool input_take_typed_pick(int32_t* x, int32_t* y);
// The window-second-point flag and the unsnapped-accepted flag, for tests.
void input_state_reset();

// The view of the last pick made in another drawing window than the current one (the
// mouse visiting it), taken once; null when there was none.
krv* view_pending_take();
