// The frame's error box.
#include "frame/least_message_boxes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/drawing_records.h"
#include "lumerk.h"

// least form: the task-modal box with the error icon, the beep and the product caption
// come with the window system; the text (with the drawing-full line while the flag is
// set) goes to the error stream and the answer is OK.
int error_box(const char* text) {
    char shown[256 + 2 + 160];
    std::snprintf(shown, 257, "%s", text ? text : "");
    if (cur_krd != nullptr && cur_krd->drawing_full) {
        std::strcat(shown, "\n");
        std::strcat(shown, get_string(3096));
    }
    std::fprintf(stderr, "%s: %s\n", get_string(1149), shown);
    return IDOK;
}

namespace {
std::string last_main_window_box;
int32_t main_window_boxes = 0;
}  // namespace

// least form: records the box and answers OK; the message box over the main window
// comes with the message boxes of the frame.
int32_t ctx_main_window_error_box(const char* text, const char* caption) {
    (void)caption;
    last_main_window_box = text ? text : "";
    ++main_window_boxes;
    return IDOK;
}

const char* ctx_last_box_text() { return last_main_window_box.c_str(); }
int32_t ctx_box_count() { return main_window_boxes; }
