// The view commands: zoom, pan, fit, last view, stored views, display modes, display
// grids and the 2D/3D switch. They run as nested commands (view_nested_command) while
// another command waits for a point, or from the menu.
#pragma once
#include "core/notice.h"
#include <cstdint>

#include "kro_records.h"

struct KRO_DDD_POINT;

// ---- Routing --------------------------------------------------------------------------
// Runs a view or grid command (ids 500-999) in the current mode with the snap modes off
// around the zoom and pan commands: 0, -99 when the id is not one of this mode's.
int32_t view_nested_command(int16_t id);

// ---- Zoom (500-504) ---------------------------------------------------------------------
void zoom_command(int16_t id);
void zoom_window(int16_t id);
void zoom_dynamic(int16_t id);
void zoom_command_3d(int16_t id);
void zoom_window_3d(int16_t id);
// One step of the dynamic zoom: the new scale from the integer scale s and the pointer's
// move d in pixels (positive downwards), before it is held to the view's bounds.
double zoom_dynamic_scale(int32_t s, int32_t d);

// ---- Pan (510-516) ----------------------------------------------------------------------
void pan_command(int16_t id);
// Moves the view by nine tenths of its window: 1 left, 2 up, 3 down, 4 right.
void pan_view_step(int16_t direction);
void pan_short();
void pan_far();
void pan_dynamic();
void pan_short_3d();
void pan_far_3d();
void pan_step_3d(int16_t id);

// ---- Fit, last view, stored views, display modes (570-662, 809-828) ---------------------
void view_fit_extents();
void view_last();
// 0, or -99 when a recalled slot is not defined.
int16_t view_store_recall(int16_t id, int16_t store);
void view3d_store_recall(int16_t id, int16_t recall);
void view_show_vertices();
void view3d_vertex();
// The vertex marks of one 3D object, in the current view or all views of the drawing.
struct object_header;
void view3d_vertex_marks(const object_header* record);
void view_display_options(int16_t id);
void view_reference_command(int16_t id);

// ---- Grids (520-549, 561, 720-790) --------------------------------------------------------
void grid_command_2d(int16_t id);
void set_grid_spacing_2d(int32_t x, int32_t y);
void grid_store_2d(int16_t slot);
void grid_recall_2d(int16_t slot);
// The too-dense report: "Cannot display grid.  Too small." under "Grid Size".
void grid_too_dense_box();
void view_grid3d_get(KRO_3DGRID* out);
void view_grid3d_set(const KRO_3DGRID& grid);
int16_t grid3d_display_flag();
void grid3d_display_command(int16_t id, bool interactive);
// Interactive with point NULL.
void grid_locate_origin(const int32_t* point);
void grid_command_3d(int16_t id, const int32_t* point);
void grid_size_3d(const int32_t* spacing);
void grid_extents_3d(const int32_t* extent);
void grid_filter_toggle();

// ---- The 2D/3D switch ------------------------------------------------------------------------
inline constexpr int16_t kSwitchWindowOnly = 3005;
inline constexpr int16_t kSwitchTo2d = 2300;
inline constexpr int16_t kSwitchTo3d = 1300;
inline constexpr int16_t kCmdSwitch = 3000;   // IDM_SWITCH: no view exchange, no redraw
inline constexpr int16_t kCmdExtrude = 1220;  // IDM_UTIL_EXTRUDE: the selection is kept
void switch_2d_3d_mode(int mode);
// The mode switched between 2D and 3D: the embedding area's File menu items follow.
extern notice<> mode_switched;

// ---- The pending view --------------------------------------------------------------
// Makes the view a pick landed in current (and activates its window) when there is one.
void view_activate_pending();
