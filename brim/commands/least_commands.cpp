// The drawing and editing commands, in their least forms until they are built: each
// answers that it is not available yet and changes nothing.
#include "commands/least_commands.h"

#include "frame/not_available.h"

// least form: the line distance of parallel and perpendicular lines comes with the
// standard setup dialog that edits it; unset (0) until then.
int32_t settings_line_distance() { return 0; }

// least form: offsets: not built yet.
int32_t cmd_offset(int16_t) { return not_available_yet(-99); }

// least form: construction lines: not built yet.
int32_t cmd_construction() { return not_available_yet(-99); }

// least form: fillets: not built yet.
int32_t cmd_fillet(int16_t) { return not_available_yet(-99); }

// least form: chamfers: not built yet.
int32_t cmd_chamfer(int16_t) { return not_available_yet(-99); }

// least form: building grids and bubbles: not built yet.
int32_t cmd_bubble_grid(int16_t) { return not_available_yet(-99); }

// least form: dividing lines and arcs: not built yet.
int32_t cmd_divide(int16_t) { return not_available_yet(-99); }

// least form: area fills: not built yet.
int32_t cmd_area_fill() { return not_available_yet(-99); }

// least form: moving the selection: not built yet.
int32_t cmd_move(int16_t) { return not_available_yet(-99); }

// least form: copies, arrays and mirror copies: not built yet.
int32_t cmd_copy(int16_t) { return not_available_yet(-99); }

// least form: deleting the selection: not built yet.
int32_t cmd_delete_selection(int16_t) { return not_available_yet(-99); }

// least form: rotating the selection: not built yet.
int32_t cmd_rotate(int16_t) { return not_available_yet(-99); }

// least form: scaling the selection: not built yet.
int32_t cmd_scale(int16_t) { return not_available_yet(-99); }

// least form: adding vertices: not built yet.
int32_t cmd_add_vertex(int16_t) { return not_available_yet(-99); }

// least form: moving vertices: not built yet.
int32_t cmd_move_vertex(int16_t) { return not_available_yet(-99); }

// least form: deleting vertices: not built yet.
int32_t cmd_delete_vertex(int16_t) { return not_available_yet(-99); }

// least form: breaking objects: not built yet.
int32_t cmd_break(int16_t) { return not_available_yet(-99); }

// least form: trimming by a fence: not built yet.
int32_t cmd_trim_fence(int16_t) { return not_available_yet(-99); }

// least form: fixing double-line corners and joints: not built yet.
int32_t cmd_fix_parallel(int16_t) { return not_available_yet(-99); }

// least form: opening segments: not built yet.
int32_t cmd_open_segment(int16_t) { return not_available_yet(-99); }

// least form: closing segments: not built yet.
int32_t cmd_close_segment(int16_t) { return not_available_yet(-99); }

// least form: deleting segments: not built yet.
int32_t cmd_delete_segment(int16_t) { return not_available_yet(-99); }

// least form: extending and trimming to an object: not built yet.
int32_t cmd_extend_trim(int16_t) { return not_available_yet(-99); }

// least form: aligning the selection: not built yet.
int32_t cmd_align_2d(int16_t) { return not_available_yet(-99); }

// least form: trimming at a point: not built yet.
int32_t cmd_trim_point(int16_t) { return not_available_yet(-99); }

// least form: combining lines: not built yet.
int32_t cmd_combine_lines() { return not_available_yet(-99); }

// least form: exploding lines: not built yet.
int32_t cmd_explode_line() { return not_available_yet(-99); }

// least form: moving segments: not built yet.
int32_t cmd_move_segment() { return not_available_yet(-99); }

// least form: moving arc ends: not built yet.
int32_t cmd_move_arc_end() { return not_available_yet(-99); }

// least form: changing radii: not built yet.
int32_t cmd_change_radius() { return not_available_yet(-99); }

// least form: changing arc angles: not built yet.
int32_t cmd_change_angle() { return not_available_yet(-99); }

// least form: changing arc bulges: not built yet.
int32_t cmd_change_bulge() { return not_available_yet(-99); }

// least form: extruding 2D objects into 3D: not built yet.
int32_t extrude_2d_osl(int16_t) { return not_available_yet(-99); }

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
