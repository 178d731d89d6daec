// Line-style files come from the current folder or the program folder: the readers must
// take any bytes without reading past them, and whatever pattern they take must draw
// in bounded time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/line_styles.h"
#include "core/drawing_records.h"

// Boxes are not shown while fuzzing (an unreadable file is said in a box).
int error_box(const char*) { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);  // exact size: any overrun is seen
    // No drawing is current: the readers work on the templates a new drawing starts from.
    for (int i = 0; i < kLineStyleSlots; ++i) settings_template.line_style_names[i][0] = '\0';
    std::snprintf(settings_template.line_style_names[5], 32, "CENTER");
    line_styles_fill_from(text.data(), text.size());
    line_style_load_from("CENTER", 7, text.data(), text.size());
    line_style_load_from("dot", 1, text.data(), text.size());

    // Every line through the parser.
    std::string line;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            char name[kLineStyleNameCount + 1], pattern[kLineStylePatternMax + 1];
            int16_t type, pixels;
            double length;
            parse_line_style(line.c_str(), name, &type, pattern, &pixels, &length, (i & 1) != 0);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }

    // Whatever the slots now hold draws in bounded time (without a view nothing lands).
    for (int16_t slot = 0; slot < kLineStyleSlots; ++slot) {
        lstyle_reset_continuation();
        draw_styled_segment(0, 0, 1000, 700, slot);
        draw_styled_segment(1000, 700, 1003, 700, slot);
        fit_pattern_to_arc(90, 1000, slot);
        draw_styled_segment(0, 0, 1, 1, slot);
        fit_pattern_to_arc(0, 0, slot);
    }
    return 0;
}
