// Polling the keyboard while a long task runs, and the interface's question whether to
// stop it.
#include "core/key_poll.h"

#include <cstring>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "lumerk.h"

namespace {

// Turns pending window messages into one key code per call, without waiting. Shift and Ctrl are
// followed through their own down and up messages in two flags that the function-key codes depend
// on. While a live abort dialog is set, messages go to it instead and only its cancel flag gives a
// result. KroAbort builds on the poll and treats code 27 as the wish to stop.
bool g_shift = false, g_ctrl = false;
HWND g_abort_dialog;
int16_t g_abort_cancel = 0;

// key_poll's code of a key going down: PageUp to Help (33-47) and F1 to F16 (112-127),
// shifted by the modifiers held; 0 for other keys.
int16_t function_key_code(int vk, bool alt) {
    // Each modifier moves the block by 25, and Shift wins over Ctrl: F1 (112) gives 601, with
    // Shift 626, with Ctrl 651, with Alt 676.
    int base;
    if (vk >= 33 && vk <= 47)
        base = g_shift ? 692 : g_ctrl ? 717 : 667;
    else if (vk >= 112 && vk <= 127)
        base = g_shift ? 514 : g_ctrl ? 539 : 489;
    else
        return 0;
    return static_cast<int16_t>(vk + base + (alt ? 75 : 0));
}

void drop_keyboard_messages() {
    MSG msg;
    // Removes repeats and the rest of the same keystroke, which would otherwise come out as
    // further keys at the next poll.
    while (PeekMessage(&msg, HWND(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
}

}  // namespace

int16_t key_poll() {
    MSG msg;
    for (;;) {
        const bool any = g_abort_dialog && IsWindow(g_abort_dialog);
        const bool got = any ? PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)
                             : PeekMessage(&msg, HWND(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
        // The cancel is seen only once the queue is empty, and reading it does not clear it.
        if (!got) return g_abort_cancel ? 27 : 0;
        if (any) {
            // While printing no key code is made: the abort dialog takes its messages.
            if (!IsDialogMessage(g_abort_dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            continue;
        }
        int16_t code = 0;
        switch (msg.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN: {
                const int vk = static_cast<int>(msg.wParam);
                const bool alt = (msg.lParam & (1 << 29)) != 0;
                if (vk == VK_SHIFT) {
                    g_shift = true;
                } else if (vk == VK_CONTROL) {
                    g_ctrl = true;
                } else {
                    code = function_key_code(vk, alt);
                    // Translating queues a character message that a later round of this loop
                    // reads; Esc arrives that way as 27.
                    if (code == 0) TranslateMessage(&msg);
                }
                break;
            }
            case WM_KEYUP:
            case WM_SYSKEYUP:
                if (msg.wParam == VK_SHIFT) g_shift = false;
                if (msg.wParam == VK_CONTROL) g_ctrl = false;
                break;
            case WM_CHAR:
                code = static_cast<int16_t>(static_cast<unsigned char>(msg.wParam));
                break;
            case WM_SYSCHAR:
                code = static_cast<int16_t>(static_cast<unsigned char>(msg.wParam) + 256);
                break;
            default:
                break;
        }
        if (code != 0) {
            drop_keyboard_messages();
            // The drain may have swallowed the key-up of a modifier, which would leave its flag
            // set for good.
            g_shift = g_ctrl = false;
            return code;
        }
    }
}

void key_poll_set_abort_dialog(HWND dialog) {
    g_abort_dialog = dialog;
    // Clearing the cancel here keeps it from stopping the next task.
    if (!dialog) g_abort_cancel = 0;
}

void key_poll_set_abort_cancel(int16_t cancelled) { g_abort_cancel = cancelled; }

extern "C" int16_t KroAbort(int16_t flag) {
    if (key_poll() != 27) return KRO_NO;
    if (flag != KRO_TRUE) return KRO_YES;
    char caption[kMessageBufferSize];
    std::strncpy(caption, get_string(8895), sizeof caption - 1);
    caption[sizeof caption - 1] = '\0';
    HWND owner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    return MessageBox(owner, get_string(8894), caption, MB_YESNO | MB_ICONQUESTION) == IDYES ? KRO_YES : KRO_NO;
}
