// The 3D view commands of the view menu in 3D mode, in three families by projection
// kind (perspective 842-859, axonometric 862-879, oblique 882-899): the orbit driven by
// the pointer, the view from a station point toward a focal point, the walk, the
// rotation by three angles, eight isometric and six orthographic presets. Each first
// makes its family's kind current and keeps the view as the previous 3D view, so Last
// view in 3D undoes it. Also the VIEW3D and ROTATE_VIEW dialogs.
#pragma once
#include <cstdint>

#include "win32.h"

// 0, or -99 when the id is none of the three families' (or From-To ended without a view).
int32_t view3d_command(int16_t id);
// The presets: o is the offset within the family, 4-11 isometric, 12-17 orthographic.
void view3d_iso_preset(int16_t o);
void view3d_ortho_preset(int16_t o);
// With factor 0 the interactive form; with a factor the given station and focal point.
// 0, or -99 when the user ended it without a view or the two points are the same.
int16_t view3d_from_to(const int32_t* station, const int32_t* focal, double factor);
void view3d_walk();
void view3d_rotate();
void view3d_dynamic();
// The factor From-To widens the plan view by (0.25 at first).
double view3d_from_to_factor();

// IDM_VIEW3_SETUP (900): the VIEW3D dialog; on OK the view is rebuilt from the edited
// values and redrawn.
int32_t view3d_setup_command();
// Reads and checks every VIEW3D field on OK: 1 when all are valid, else 0 with the
// focus on the bad field.
int view3d_dlg_store(HWND dialog);
int rotate_view_read_fields(HWND dialog);
INT_PTR CALLBACK view3d_dlgproc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK rotate_view_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The three angles of Rotate (about x, y and z), kept for the whole run: 0, 0, 90 at
// first.
void rotate_view_angles(double out[3]);
void rotate_view_set_angles(const double angles[3]);
