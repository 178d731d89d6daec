// What the test programs' drawing windows show: a red line through a red circle, so a
// picture of the frame has a drawing in it. Shared by the pictures and the window
// driver's probe, whose pictures are compared.
#pragma once
#include "win32.h"

inline void draw_sample(HDC dc) {
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, red);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 200, 120);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 60, 40, 160, 140);
    SelectObject(dc, old);
    DeleteObject(red);
}
