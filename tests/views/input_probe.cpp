// Scripted point input, a recorder that keeps its lines and an error box that keeps its
// texts, in the place of the library's.
#include "input_probe.h"

#include "core/number_entry.h"
#include "core/recording.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "macro/recording.h"

namespace probe {

answer pick(int32_t x, int32_t y) {
    answer a;
    a.x = x;
    a.y = y;
    return a;
}
answer esc() {
    answer a;
    // Only the response marks an Esc: result stays 0 and the coordinates stay 0, 0.
    a.response = 27;
    return a;
}
answer window(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t size_state) {
    answer a = pick(x1, y1);
    a.x2 = x2;
    a.y2 = y2;
    a.size_state = size_state;
    return a;
}
answer number(double value) {
    answer a;
    a.value = value;
    return a;
}

// The queue is built on the first call and returned by reference, so tests fill and clear the same
// object the input functions read.
std::deque<answer>& answers() {
    static std::deque<answer> queue;
    return queue;
}
std::vector<std::string>& prompts() {
    static std::vector<std::string> list;
    return list;
}
std::vector<std::string>& lines() {
    static std::vector<std::string> list;
    return list;
}
std::vector<std::string>& boxes() {
    static std::vector<std::string> list;
    return list;
}
bool relative = false;
int32_t start[3] = {0, 0, 0};

// The lists and flags outlive a single test, so leftovers would reach the next one unless cleared
// here.
void reset() {
    answers().clear();
    prompts().clear();
    lines().clear();
    boxes().clear();
    relative = false;
    start[0] = start[1] = start[2] = 0;
}

// The next answer; an empty queue answers Esc, so that every loop ends.
answer next(const char* prompt) {
    // The prompt is kept before the queue is checked, so the one answered by the implied Esc
    // counts too: one queued pick in a looping command gives two prompts.
    prompts().push_back(prompt ? prompt : "");
    if (answers().empty()) return esc();
    // Copied, because pop_front destroys the element.
    const answer a = answers().front();
    answers().pop_front();
    return a;
}

}  // namespace probe

int16_t gr_getpoint(const char* prompt, int32_t* x, int32_t* y, int16_t* response) {
    const probe::answer a = probe::next(prompt);
    *x = a.x;
    *y = a.y;
    *response = a.response;
    return a.result;
}

int16_t gr_getwindow(const char* prompt, double, int32_t first[2], int32_t second[2], int16_t* size_state,
                     int16_t* response) {
    // One answer supplies both corners, so a window adds a single prompt.
    const probe::answer a = probe::next(prompt);
    first[0] = a.x;
    first[1] = a.y;
    second[0] = a.x2;
    second[1] = a.y2;
    *size_state = a.size_state;
    *response = a.response;
    return a.result;
}

int16_t gr_getdouble(const char* prompt, double, double, double* value) {
    const probe::answer a = probe::next(prompt);
    // On Esc the caller's value is left unwritten.
    if (a.response == 27) return -99;
    *value = a.value;
    return 0;
}

int16_t gr_getpoint3d(const prompt3d* prompt, int16_t, pick3d* pick) {
    const probe::answer a = probe::next(prompt->text);
    *pick = pick3d{};
    pick->view_x = a.x;
    pick->view_y = a.y;
    // A nonzero result wins over the response and is reduced to 1; the command id itself is not
    // passed on.
    if (a.result != 0) return 1;
    return a.response == 27 ? 27 : 32;
}

void macro_write_line(const char* text) { probe::lines().push_back(text); }

// Comments share the list with code lines, which keeps their order; the prefix tells them apart.
void macro_write_comment(const char* text) { probe::lines().push_back(std::string("' ") + text); }

bool macro_record_relative(int32_t start[3]) {
    // The parameter hides the namespace's array, hence the qualifier. The point is filled in even
    // when false is returned.
    for (int i = 0; i < 3; ++i) start[i] = probe::start[i];
    return probe::relative;
}

int error_box(const char* text) {
    probe::boxes().push_back(text ? text : "");
    return 1;
}
