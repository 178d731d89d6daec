// The recorder's comment lines and relative points, in their least forms. Each is weak,
// so that the recorder's own definition takes its place once linked in.
#include "macro/least_view_recording.h"

#include <cstdio>

#include "macro/least_recording.h"

// least form: the comment form of the macro language comes with the recorder; the text
// is handed on as a comment line.
[[gnu::weak]] void macro_write_comment(const char* text) {
    char line[300];
    std::snprintf(line, sizeof line, "   ' %s\n", text);
    macro_write_line(line);
}

// least form: relative recording comes with the recorder; points are absolute.
[[gnu::weak]] bool macro_record_relative(int32_t start[3]) {
    start[0] = start[1] = start[2] = 0;
    return false;
}
