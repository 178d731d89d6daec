// The wall segment commands: fixing double-line corners and joints, opening a segment
// for a door or window, closing and deleting segments.
#pragma once
#include <cstdint>

int32_t cmd_fix_parallel(int16_t id);

int32_t cmd_open_segment(int16_t id);

int32_t cmd_close_segment(int16_t id);

int32_t cmd_delete_segment(int16_t id);
