// Message and question boxes.
#include "core/message_boxes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/status.h"
#include "lumerk.h"
#include "win32.h"

namespace {
// The caption is copied out of get_string's buffer first: the text may come from it.
struct ProductCaption {
    char text[kMessageBufferSize];
    ProductCaption() { str_copy_n(text, get_string(1149), sizeof text); }
};
}  // namespace

int error_box(const char* text) {
    char shown[256 + 1 + kMessageBufferSize];
    // 257 counts the terminating zero. The rest of the buffer holds the line break and one full
    // message, so the two appends below fit. Copying comes before any lookup, because the text may
    // lie in get_string's buffer.
    str_copy_n(shown, text ? text : "", 257);
    if (cur_krd != nullptr && cur_krd->drawing_full) {
        std::strcat(shown, "\n");
        std::strcat(shown, get_string(3096));
    }
    ProductCaption caption;
    MessageBeep(MB_OK);
    return MessageBox(HWND(), shown, caption.text, MB_OK | MB_ICONHAND | MB_TASKMODAL);
}

bool yes_no_box(const char* text, int16_t yes_default) {
    char shown[257];
    // Taken before the caption is looked up, which may overwrite the caller's text.
    str_copy_n(shown, text ? text : "", sizeof shown);
    char caption[81];
    str_copy_n(caption, get_string(1149), sizeof caption);
    UINT type = MB_YESNO | (yes_default ? MB_DEFBUTTON1 : MB_DEFBUTTON2);
    return MessageBox(app->frame_window, shown, caption, type) != IDNO;
}

int yes_no_cancel_box(const char* text, int16_t type) {
    char shown[257];
    str_copy_n(shown, text ? text : "", sizeof shown);
    char caption[81];
    str_copy_n(caption, get_string(1149), sizeof caption);
    // The type is a button number, not a flag: only IDYES moves the default to the first button.
    UINT flags = MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL | (type == IDYES ? MB_DEFBUTTON1 : MB_DEFBUTTON2);
    return MessageBox(app->frame_window, shown, caption, flags);
}

int msg_box_printf(const char* format, ...) {
    // A longer text is cut at 127 characters.
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MessageBox(HWND(), text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

// Shows two boxes in turn, each from a local copy of its message, and resets the flag that
// error_box also reads.
void dwg_full_warn() {
    status_msg("");
    char text[kMessageBufferSize];
    str_copy_n(text, get_string(3096), sizeof text);
    // The first box states the fact alone; error_box would add the same line again.
    ProductCaption caption;
    MessageBeep(MB_OK);
    MessageBox(HWND(), text, caption.text, MB_OK | MB_ICONHAND | MB_TASKMODAL);
    str_copy_n(text, get_string(3098), sizeof text);
    error_box(text);
    // Cleared last, because error_box above still looks at the flag to add its extra line; cleared
    // earlier, the advice would appear without it.
    if (cur_krd != nullptr) cur_krd->drawing_full = 0;
}

int32_t ctx_main_window_error_box(const char* text, const char* caption) {
    return MessageBox(app->frame_window, text, caption, MB_OK | MB_ICONHAND);
}

// The interface's messages.
extern "C" {

// A null caption or text is shown as the word NULL, so a macro's missing argument is visible.
void KroPutInfoMsg(const char* caption, const char* text) {
    MessageBeep(MB_OK);
    MessageBox(HWND(), text ? text : "NULL", caption ? caption : "NULL", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

void KroPutMsg(const char* text) { status_msg(text ? text : "NULL"); }

void KroPutErrorMsg(const char* text) { error_box(text != nullptr ? text : "NULL"); }

}  // extern "C"

// Starts with no handlers, so a line sent before one is added goes nowhere.
notice<const char*> error_log_line{};
