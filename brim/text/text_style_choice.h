// The text style chooser: the current text style, or the dimension text style for the
// dimension setup command.
#pragma once
#include <cstdint>

#include "win32.h"

// Lets the user choose the text style for a command (1074: the dimension setup's text);
// the dialog's answer, 1 when a choice was accepted.
int32_t choose_text_style(HWND parent, int16_t command);
