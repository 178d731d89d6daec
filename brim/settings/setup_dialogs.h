// The standard setup dialogs of the drawing commands: 66 in 2D (line angle, width,
// separation and justification, fillet radius, polygon and ellipse sides, symbol rotation
// and scale, line distance, contour resolution, line style, shown weights) and 67 in 3D
// (line width and style, symbol rotations and scales, surface mode, work-plane display).
#pragma once
#include "win32.h"

extern "C" INT_PTR CALLBACK task_2d_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK task_3d_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
