// The 2D extrusion: the line sets, circles and arcs of the drawing's selection become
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
