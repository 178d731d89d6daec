// The drop target of drawing windows: what a drag over a drawing may do, and the files the
// desktop drops on it.
#pragma once
#include <cstdint>
#include <string>

#include "win/ole.h"
#include "win32.h"

// The key rule of a drag: move and an embedding by default; with Ctrl a copy, or a link
// when one is possible and Shift is down too. Effect 2 move, 1 copy, 4 link; kind 4
// embed, 7 link.
void ole_drop_key_rule(DWORD keys, bool link_possible, DWORD* effect, int16_t* kind);
// Whether a dropped path can become an object: 0 a plain file, else the id of the message
// that refuses it (a folder, a pipe or device, a missing file).
int32_t ole_drop_path_refusal(const std::string& path);

// The drop target registered on drawing windows: one object for the whole process, which
// also answers the container's private interface.
IDropTarget* ole_drop_target_object();
// Makes an object of the kind (4 embedded, 7 linked) from dropped data and places it at
// the drop point (screen coordinates) at its own size: 1 placed, 0 not (nothing left of
// it in the drawing, the object made released).
int16_t ole_drop_create(IDataObject* data, int32_t screen_x, int32_t screen_y, int16_t kind);
