// Paste Special and the paste commands.
#pragma once
#include <cstdint>

#include "win32.h"

// The Paste Special dialog over the formats on the clipboard this program pastes: the
// chosen entry with its format (and whether to link), -1 on Cancel, or -997 when there is
// nothing to offer or the dialog could not be shown.
int32_t clip_paste_special_dialog(int16_t* link, UINT* format);

// The Paste command (and Paste Special).
int32_t edit_paste_cmd(int16_t id);
