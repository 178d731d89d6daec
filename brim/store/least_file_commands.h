// The file commands of the drawing database, in their least forms until they are built.
#pragma once
#include <cstdint>

// Built since: opening, saving and closing drawings.
#include "store/file_commands.h"
// Built since: layer files.
#include "store/layer_file.h"

int32_t file_load_by_type(int16_t interactive, int16_t type, const char* name, void* options);
int32_t file_save_by_type(int16_t interactive, int16_t type, const char* name, void* options);
int32_t font_load_command();
int32_t frame_drop_files(int16_t id);
int32_t edit_paste_cmd(int16_t id);
int32_t edit_copy_cut_cmd(int16_t id);
