// Dialogs placed over the main frame, inside the screen.
#include "core/dialog_centre.h"

#include "core/app_record.h"

// Works out the centred position in screen coordinates, then pulls it back inside the primary
// screen, and moves the dialog without changing its size, stacking order or activation. Without a
// usable frame window the screen itself serves as the frame.
void center_dialog(HWND dialog) {
    RECT frame{}, box{};
    if (!GetWindowRect(dialog, &box)) return;
    if (!app->frame_window || !GetWindowRect(app->frame_window, &frame))
        frame = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int width = box.right - box.left, height = box.bottom - box.top;
    int x = frame.left + (frame.right - frame.left - width) / 2;
    int y = frame.top + (frame.bottom - frame.top - height) / 2;
    const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    if (x + width > screen_w) x = screen_w - width - 1;
    if (y + height > screen_h) y = screen_h - height - 1;
    // The left and top edges are tested last, so they win for an oversized dialog: 1100 wide on a
    // 1024 screen gives -77 above, then 0.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SetWindowPos(dialog, HWND(), x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

extern "C" UINT_PTR CALLBACK CenterOnlyHook(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) center_dialog(dialog);
    // Zero leaves the message to the common dialog's own processing.
    return 0;
}

extern "C" UINT_PTR CALLBACK CenterParentHook(HWND dialog, UINT message, WPARAM, LPARAM) {
    // An explorer-style dialog runs its hook in a child of the dialog.
    if (message == WM_INITDIALOG) center_dialog(GetParent(dialog));
    return 0;
}
