// The drawing and editing commands, in their least forms until they are built: each
// answers that it is not available yet and changes nothing.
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
#include "commands/least_commands.h"

#include "core/not_available.h"

// least form: building grids and bubbles: not built yet.
int32_t cmd_bubble_grid(int16_t) { return not_available_yet(-99); }

// least form: fixing double-line corners and joints: not built yet.
int32_t cmd_fix_parallel(int16_t) { return not_available_yet(-99); }

// least form: opening segments: not built yet.
int32_t cmd_open_segment(int16_t) { return not_available_yet(-99); }

// least form: closing segments: not built yet.
int32_t cmd_close_segment(int16_t) { return not_available_yet(-99); }

// least form: deleting segments: not built yet.
int32_t cmd_delete_segment(int16_t) { return not_available_yet(-99); }

// least form: the object properties dialog over the selection comes with the dialogs of
// objects.
int32_t props_dialog_cmd() { return not_available_yet(-99); }
