// What the window layer shows and remembers, for the drivers and for tests: the cursor on
// screen, the help calls (there is no help viewer) and the dialogs that are open.
#pragma once
#include <string>
#include <vector>

#include "kr/resources.h"
#include "win/types.h"

namespace kr {

// The cursor SetCursor last set, and whether ShowCursor's count shows it.
struct CursorState {
    HCURSOR cursor;
    bool shown = true;
    std::string name;             // "IDC_ARROW", a resource name, "#123", or "" for a made one
    const IconImage* image = nullptr;  // its picture, when it has one
};
CursorState cursor_state();
// The name a cursor or icon was loaded under ("" for none or one made in memory).
std::string cursor_name(HCURSOR cursor);
std::string icon_name(HICON icon);

// WinHelp calls, in order (the last 256).
struct HelpCall {
    HWND hwnd;
    std::string file;
    UINT command;
    ULONG_PTR data;
};
const std::vector<HelpCall>& winhelp_log();

// The dialogs that are open, innermost last: their window and the template's name, or
// its number when it was given by number (both empty for a template from memory).
struct OpenDialog {
    HWND hwnd;
    std::string name;
    int number = 0;
    bool modal = false;
};
std::vector<OpenDialog> open_dialogs();

}  // namespace kr
