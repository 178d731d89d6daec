// The file commands of the drawing database, in their least forms until they are built.
#pragma once
#include <cstdint>

// Built since: opening, saving and closing drawings.
#include "store/file_commands.h"
// Built since: layer files.
#include "store/layer_file.h"
// Built since: Load File, Save File and dropped files.
#include "commands/file_load_save.h"

// Built since: the font slot dialog.
#include "settings/font_slots.h"

int32_t edit_paste_cmd(int16_t id);
int32_t edit_copy_cut_cmd(int16_t id);
