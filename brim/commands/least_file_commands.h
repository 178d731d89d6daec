// The file commands of the drawing database, in their least forms until they are built.
#pragma once
#include <cstdint>

// Built since: opening, saving and closing drawings.
// Built since: layer files.
// Built since: Load File, Save File and dropped files.

// Built since: the font slot dialog.

int32_t edit_paste_cmd(int16_t id);
int32_t edit_copy_cut_cmd(int16_t id);
