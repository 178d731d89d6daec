// The drawing and editing commands, in their least forms until they are built: each
// answers that it is not available yet and changes nothing.
#include "commands/least_commands.h"

#include "frame/not_available.h"


// least form: building grids and bubbles: not built yet.
int32_t cmd_bubble_grid(int16_t) { return not_available_yet(-99); }

// least form: adding vertices: not built yet.
int32_t cmd_add_vertex(int16_t) { return not_available_yet(-99); }

// least form: moving vertices: not built yet.
int32_t cmd_move_vertex(int16_t) { return not_available_yet(-99); }

// least form: deleting vertices: not built yet.
int32_t cmd_delete_vertex(int16_t) { return not_available_yet(-99); }

// least form: fixing double-line corners and joints: not built yet.
int32_t cmd_fix_parallel(int16_t) { return not_available_yet(-99); }

// least form: opening segments: not built yet.
int32_t cmd_open_segment(int16_t) { return not_available_yet(-99); }

// least form: closing segments: not built yet.
int32_t cmd_close_segment(int16_t) { return not_available_yet(-99); }

// least form: deleting segments: not built yet.
int32_t cmd_delete_segment(int16_t) { return not_available_yet(-99); }


// least form: moving segments: not built yet.
int32_t cmd_move_segment() { return not_available_yet(-99); }

// least form: activating aux objects: not built yet.
int32_t cmd_activate_aux(int16_t) { return not_available_yet(-99); }

// least form: contour curves: not built yet.
int32_t cmd_curve_contour() { return not_available_yet(-99); }

// least form: drawing 3D lines: not built yet.
int32_t cmd_draw_3dline(int16_t) { return not_available_yet(-99); }

// least form: drawing 3D faces: not built yet.
int32_t cmd_draw_3dface(int16_t) { return not_available_yet(-99); }

// least form: placing 3D nodes: not built yet.
int32_t cmd_draw_3dnode(int16_t) { return not_available_yet(-99); }

// least form: 3D moves: not built yet.
int32_t cmd_move_3d(int16_t) { return not_available_yet(-99); }

// least form: 3D copies: not built yet.
int32_t cmd_copy_3d(int16_t) { return not_available_yet(-99); }

// least form: 3D rotation: not built yet.
int32_t cmd_rotate_3d(int16_t) { return not_available_yet(-99); }

// least form: 3D alignment: not built yet.
int32_t cmd_align_3d(int16_t) { return not_available_yet(-99); }

// least form: 3D properties and face types: not built yet.
int32_t cmd_change_props_3d(int16_t) { return not_available_yet(-99); }

// least form: 3D extrusion: not built yet.
int32_t cmd_extrude_3d(int16_t) { return not_available_yet(-99); }
