// The message box between MessageBox and its window.
#pragma once
#include <string>

#include "kr/paint.h"

namespace kr {

// Shows the box's window and gets its answer: from the script when it has one waiting
// or no person is there, else from the person at the window driver.
int message_box_run(HWND owner, const std::string& text, const std::string& caption, UINT type);

}  // namespace kr
