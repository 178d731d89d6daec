// Nested commands: class-200 commands (views, zoom and pan, grids, layers, stored views,
// display options, macro menu commands, help) that run inside a waiting command, which
// then prompts again.
#pragma once
#include <cstdint>

void nested_command(int16_t id);
void nested_command_ext(int16_t id);
// The layer view commands (2D 581-586, 663, 664; 3D 802-808, 880, 881): 0, or -99 for
// another id.
int32_t layer_view_command(int16_t id);
// Keeps both snap modes and switches them off; puts them back.
void snaps_suspend();
void snaps_resume();
// Whether an id may be sent by a macro as a nested command in the mode.
bool nested_allowed_2d(int16_t id);
bool nested_allowed_3d(int16_t id);
