// The drawing and editing commands, in their least forms until they are built: each
// answers that it is not available yet and changes nothing.
#pragma once
#include <cstdint>


int32_t cmd_bubble_grid(int16_t id);
int32_t cmd_fix_parallel(int16_t id);
int32_t cmd_open_segment(int16_t id);
int32_t cmd_close_segment(int16_t id);
int32_t cmd_delete_segment(int16_t id);
// The object properties dialog applied to the selection; KRO_ERROR when it is empty.
int32_t props_dialog_cmd();
