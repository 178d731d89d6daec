// The extrusions. 2D: the line sets, circles and arcs of the drawing's selection become
// vertical 3D faces between a base and a top elevation, or flat 3D line sets when the
// two are equal. The 2D objects stay.
#pragma once
#include <cstdint>

#include "store/objid.h"
#include "win32.h"

// Command 1220 (with the EXTRUDE dialog) and the interface's run (0, without it).
int32_t extrude_2d_osl(int16_t id);
extern "C" INT_PTR CALLBACK extrude_2d_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// One object with the given elevations: 0, or -99 after the error message.
int extrude_object(object_id id, int32_t base, int32_t top);

// 3D (2180): the selected 3D line sets and faces swept along a vector given by two
// points; every drawn segment (every edge of a face) becomes a four-sided face, a face
// also gets a moved copy as its top, and the swept line sets are deleted, in one undo
// group. The sweep itself: 0, or -99 when an object could not be swept.
int32_t cmd_extrude_3d(int16_t id);
int extrude_3d_selection(const int32_t v[3]);
// The interface's 2D extrusion with the stored settings and no dialog.
extern "C" void Kro2DExtrude();
