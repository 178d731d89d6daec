// Painting as the drivers and tests see it: painting what waits now, and the message
// box's window on its own.
#pragma once
#include <string>

#include "win/types.h"

namespace kr {

// Every window that waits to paint paints now (before a picture is taken or the
// screen is shown).
void paint_all_now();
// The whole screen is painted again (it changed size, or the window showing it needs
// every pixel).
void paint_expose_all();

// The window of a message box, made and shown (activated or not) and painted, without
// waiting for an answer; DestroyWindow takes it away.
HWND message_box_window(HWND owner, const std::string& text, const std::string& caption, UINT type, bool activate);

}  // namespace kr
