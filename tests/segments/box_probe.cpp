// Takes the place of the frame's message boxes for this program: error boxes are
// recorded, questions answered from a queue (Yes when it is empty).
#include "box_probe.h"

std::deque<int>& yes_no_answers() {
    static std::deque<int> answers;
    return answers;
}

std::vector<std::string>& asked_questions() {
    static std::vector<std::string> asked;
    return asked;
}

int error_box(const char* text) {
    shown_boxes().push_back(text ? text : "");
    return 1;
}

bool yes_no_box(const char* text, int16_t) {
    asked_questions().push_back(text ? text : "");
    if (yes_no_answers().empty()) return true;
    const int a = yes_no_answers().front();
    yes_no_answers().pop_front();
    return a != 0;
}
