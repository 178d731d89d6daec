// The wall segment commands: fixing double-line corners and joints, opening a segment
// for a door or window, closing and deleting segments.
#include "commands/segment_alter.h"

#include "core/not_available.h"

// least form: fixing double-line corners and joints: not built yet.
int32_t cmd_fix_parallel(int16_t) { return not_available_yet(-99); }

// least form: opening segments: not built yet.
int32_t cmd_open_segment(int16_t) { return not_available_yet(-99); }

// least form: closing segments: not built yet.
int32_t cmd_close_segment(int16_t) { return not_available_yet(-99); }

// least form: deleting segments: not built yet.
int32_t cmd_delete_segment(int16_t) { return not_available_yet(-99); }
