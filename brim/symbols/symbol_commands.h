// The symbol and group commands, and the setup dialogs of the commands.
#pragma once
#include "core/notice.h"
#include <cstdint>


int32_t sym_place_cmd(int16_t id);
int32_t sym_attributes_cmd(int16_t id);
int32_t sym_replace_cmd(int16_t id);
// Expand: commands 1110/1114 (3D 2065/2069) one level, the others all levels; kind 4
// symbols, 6 groups (3D 5 and 7).
int32_t sym_expand_cmd(int16_t id, int16_t kind);
int32_t sym_count_cmd(int16_t id);
int32_t symattr_edit_cmd();
int32_t symattr_report_cmd();
int32_t sym3_place_cmd(int16_t id);
int32_t sym3_expand_cmd(int16_t id, int16_t kind);
int32_t cmd_setup_dialog(int16_t id, int16_t flag, int16_t page);
// Loads the symbol file folder\name (dims 2 or 3) as the drawing's master of that name: a
// master of the name already loaded is replaced and its instances, nested ones too, take
// the new one; a failed load leaves them with the old. The new master's id, or KRO_ERROR.
int32_t sym_load_replacing(int dims, const char* folder, const char* name);
// The status dialog of a running dimension command (1065-1074), which the dimension area
// answers: 1 when it ran.
extern question<int16_t, int16_t> dim_status_dialog_wanted;
