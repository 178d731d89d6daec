// Takes the place of the 3D point getters, the error box and the macro recorder for
// this program: picks come from a queue the test fills; boxes and recorded lines are
// kept for the test to read.
#include "probe.h"

#include <cstring>

#include "../store/drawing_fixture.h"
#include "core/recording.h"
#include "input/point3d.h"

namespace probe3d {

std::deque<answer>& answers() {
    static std::deque<answer> a;
    return a;
}
std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
}
int asked = 0;

}  // namespace probe3d

namespace {

int16_t next(pick3d_result* result) {
    ++probe3d::asked;
    *result = pick3d_result{};
    if (probe3d::answers().empty()) return 27;  // nothing more queued: the user gives up
    const probe3d::answer a = probe3d::answers().front();
    probe3d::answers().pop_front();
    result->view_x = a.view[0];
    result->view_y = a.view[1];
    std::memcpy(result->point, a.point, sizeof result->point);
    result->valid = a.valid;
    result->projected = 1;
    result->command = a.command;
    return a.key;
}

}  // namespace

int16_t gr_getpoint3d(const pick3d_prompt*, int16_t, pick3d_result* result) { return next(result); }
int16_t gr_getpoint3d_snapped(const pick3d_prompt*, pick3d_result* result) { return next(result); }
int16_t pick3d_input(const pick3d_prompt*, pick3d_result* result) { return next(result); }

int error_box(const char* text) {
    shown_boxes().push_back(text ? text : "");
    return 1;
}

void macro_write_line(const char* text) { probe3d::lines().push_back(text); }
bool macro_record_relative(int32_t start[3]) {
    start[0] = start[1] = start[2] = 0;
    return false;
}
