// The frame's error box.
#include "frame/least_message_boxes.h"

#include <cstdio>
#include <cstring>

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
