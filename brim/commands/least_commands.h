// The drawing and editing commands, in their least forms until they are built: each
// answers that it is not available yet and changes nothing.
#pragma once
#include <cstdint>

#include "commands/circle_commands.h"
#include "commands/cline_commands.h"
#include "commands/curve_commands.h"
#include "commands/edit_arcs.h"
#include "commands/edit_commands.h"
#include "commands/edit_extrude.h"
#include "commands/break_commands.h"
#include "commands/corner_commands.h"
#include "commands/divide_command.h"
#include "commands/dline_command.h"
#include "commands/line_commands.h"
#include "commands/offset_commands.h"
#include "commands/trim_commands.h"

int32_t cmd_bubble_grid(int16_t id);
int32_t cmd_add_vertex(int16_t id);
int32_t cmd_move_vertex(int16_t id);
int32_t cmd_delete_vertex(int16_t id);
int32_t cmd_fix_parallel(int16_t id);
int32_t cmd_open_segment(int16_t id);
int32_t cmd_close_segment(int16_t id);
int32_t cmd_delete_segment(int16_t id);
int32_t cmd_move_segment();
int32_t cmd_activate_aux(int16_t id);
int32_t cmd_curve_contour();
int32_t cmd_draw_3dline(int16_t id);
int32_t cmd_draw_3dface(int16_t id);
int32_t cmd_draw_3dnode(int16_t id);
int32_t cmd_move_3d(int16_t id);
int32_t cmd_copy_3d(int16_t id);
int32_t cmd_rotate_3d(int16_t id);
int32_t cmd_align_3d(int16_t id);
int32_t cmd_change_props_3d(int16_t id);
int32_t cmd_extrude_3d(int16_t id);
