// Developer-interface functions that the drawing file commands call, in their least
// forms.
#include "api/least_file_api.h"

#include "kro_constants.h"
#include "win32.h"

// least form: the question "OK to abort" comes with the interface's message boxes; Esc
// waiting in the queue (a key press not read yet) is taken and answers yes.
extern "C" int32_t KroAbort(int16_t) {
    MSG msg;
    if (PeekMessage(&msg, HWND(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && msg.wParam == VK_ESCAPE) {
        PeekMessage(&msg, HWND(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
        return KRO_YES;
    }
    return KRO_NO;
}
