// Input services that start-up, the frame's windows and the main loop call, in their
// least forms until the input engine builds them (see least_frame_input.cpp).
#pragma once
#include <cstdint>

// The idle state of the main loop: waits until a command arrives and returns its id.
int16_t idle_select2d();
int16_t idle_select3d();
// Clears the selection loop's pick state (vertex selection off).
void sel_pick_state_clear();
// The coordinate read-out of the 3D cursor.
void coord_readout_3d();
// Erases the 3D cursor where it was drawn.
void cursor3d_erase();
// The command that the 3D point input holds while it waits (0 when none).
int16_t input3d_waiting_command();
// Selection by key, key file or SQL, with the other selection tools switched off meanwhile.
void seltool_db_run(int16_t id);
// The property filter: its dialog, and its buffers freed at the end.
void os_properties_run();
void propfilter_free();
