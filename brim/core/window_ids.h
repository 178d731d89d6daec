// The frame's private messages and commands, and the words a drawing or macro window
// keeps in its extra bytes (its view, its scroll bars and size box, its macro editor).
#pragma once
#include <cstdint>

#include "win32.h"

struct krv;

// Private messages and commands of the frame.
inline constexpr UINT kMsgContextSwitch = 3000;  // posted by an activation that needs a context switch
inline constexpr UINT kMsgOleDrop = 0x601;       // files dropped through OLE
inline constexpr UINT kMsgDigitizerPick = 1025;  // sent to a drawing window with a tablet pick
inline constexpr int16_t kCmdContextSwitch = 3000;
inline constexpr int16_t kCmdDropFiles = 3001;
inline constexpr int16_t kCmdRestartSelection = 3002;
inline constexpr int16_t kCmdDoubleClick = 3003;
inline constexpr int16_t kCmdOleDropFiles = 3006;
inline constexpr int16_t kCmdCloseRequestedView = 1817;
inline constexpr int kMdiClientId = 3244;   // also the id of the macro editor control
inline constexpr int kFirstChildId = 4100;

// The child window longs: the view, the scroll bars and size box, the macro editor.
inline constexpr int kLongView = 0;
inline constexpr int kLongVScroll = 6;
inline constexpr int kLongHScroll = 10;
inline constexpr int kLongSizeBox = 14;
inline constexpr int kLongEditor = 18;
inline constexpr int kLongMacroData = 22;
inline constexpr int kChildExtraBytes = 26;

// The view a drawing window shows, or null.
inline krv* window_view(HWND window) {
    if (!IsWindow(window)) return nullptr;
    return reinterpret_cast<krv*>(GetWindowLongPtr(window, kLongView));
}
