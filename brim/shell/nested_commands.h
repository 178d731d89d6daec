// The nested commands run inside a waiting command: views, zoom and pan, grids, layers,
// stored views, display options, the macro menu, help.
#pragma once
#include <cstdint>

void shell_nested_command(int16_t id);
void shell_nested_command_ext(int16_t id);
// The layer view commands (2D 581-586, 663, 664; 3D 802-808, 880, 881): 0, or -99 for
// another id.
int32_t layer_view_command(int16_t id);
// Keeps both snap modes and switches them off; puts them back.
void snaps_suspend();
void snaps_resume();
