// Takes the place of the macro recorder's file output for this program: recorded lines
// and comments are kept for the tests to read. Also answers the layer number dialog
// from a queue the tests fill.
#include <deque>

#include "recorder_probe.h"
#include "core/recording.h"

std::vector<std::string>& recorded_lines() {
    static std::vector<std::string> lines;
    return lines;
}

std::deque<int32_t>& layer_dialog_answers() {
    static std::deque<int32_t> answers;
    return answers;
}

void macro_write_line(const char* text) { recorded_lines().push_back(text ? text : ""); }
void macro_write_comment(const char* text) { recorded_lines().push_back(std::string("' ") + (text ? text : "")); }

int32_t layer_number_dialog(int16_t mode) {
    (void)mode;
    if (layer_dialog_answers().empty()) return 0;
    const int32_t answer = layer_dialog_answers().front();
    layer_dialog_answers().pop_front();
    return answer;
}
