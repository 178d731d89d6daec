// The drawing and editing commands, in their least forms until they are built: each
// answers that it is not available yet and changes nothing.
#pragma once
#include <cstdint>

#include "commands/circle_commands.h"
#include "commands/cline_commands.h"
#include "commands/contour_command.h"
#include "commands/curve_commands.h"
#include "commands/edit_arcs.h"
#include "commands/edit_commands.h"
#include "commands/edit_extrude.h"
#include "commands/edit_vertex_commands.h"
#include "commands/break_commands.h"
#include "commands/corner_commands.h"
#include "commands/divide_command.h"
#include "commands/dline_command.h"
#include "commands/draw3d_commands.h"
#include "commands/line_commands.h"
#include "commands/offset_commands.h"
#include "commands/trim_commands.h"

int32_t cmd_bubble_grid(int16_t id);
int32_t cmd_fix_parallel(int16_t id);
int32_t cmd_open_segment(int16_t id);
int32_t cmd_close_segment(int16_t id);
int32_t cmd_delete_segment(int16_t id);
// The object properties dialog applied to the selection; KRO_ERROR when it is empty.
int32_t props_dialog_cmd();
