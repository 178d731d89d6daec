// The wait cursor: the first begin shows it, the last end brings back the cursor that
// was there before.
#include "core/wait_cursor.h"

#include "win32.h"

namespace {
int wait_depth = 0;
HCURSOR before_wait;
}  // namespace

void cursor_wait_begin() {
    if (wait_depth++ == 0) before_wait = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
}

void cursor_wait_end() {
    if (wait_depth == 0) return;
    if (--wait_depth == 0) SetCursor(before_wait);
}
