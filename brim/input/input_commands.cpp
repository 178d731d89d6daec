// Input commands that the status bar calls.
#include "input/input_commands.h"

#include "core/drawing_records.h"
#include "core/settings_ini.h"
#include "input/coord_entry.h"
#include "input/point_input.h"
#include "input/rubber_band.h"

int32_t coord_entry_keyboard() { return coord_entry_2d(1, nullptr, 0); }

void cursor_hide() {
    // Without a current drawing there is no last cursor position to read, so the call does
    // nothing.
    if (cur_krd != nullptr) cursor_draw(cur_krd->last_cursor_x, cur_krd->last_cursor_y, 0);
}

int32_t keycmd_file_read(const char* path) {
    key_defs_load(path);
    return 0;
}

namespace {
// Constructed at load time so that the settings reader can reach keycmd_file_read; the lambda
// drops its constant 0.
const notice_fill<const char*> key_commands_named_fill{settings_key_commands_named,
                                                       [](const char* path) { keycmd_file_read(path); }};
}  // namespace
