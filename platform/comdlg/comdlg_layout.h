// Layouts of the common dialogs that are built in memory: the dialog shell they share and
// their controls, in dialog units.
#pragma once
#include <cstdint>

#include "user/dialog.h"

namespace kr {

// A visible child control.
inline ControlLayout comdlg_control(const char* class_name, const char* text, uint32_t id, int16_t x, int16_t y,
                                    int16_t cx, int16_t cy, DWORD style) {
    ControlLayout c;
    c.class_name = class_name;
    c.text = text;
    c.id = id;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.style = WS_CHILD | WS_VISIBLE | style;
    return c;
}

// A modal frame of cx x cy with its caption, in the dialogs' font.
inline DialogLayout comdlg_shell(const char* caption, int16_t cx, int16_t cy) {
    DialogLayout s;
    s.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT;
    s.cx = cx;
    s.cy = cy;
    s.caption = caption;
    s.has_font = true;
    s.font_face = "MS Sans Serif";
    s.font_size = 8;
    return s;
}

}  // namespace kr
