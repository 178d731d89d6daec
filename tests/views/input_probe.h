// The point input, the recorder and the error box of this program: picks come from a
// queue the test fills, prompts, recorded lines and boxes are kept for the test to read
// (this program's definitions take the place of the library's).
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace probe {

struct answer {
    int16_t result = 0;      // 0 a pick (or Esc), else a command id
    int32_t x = 0, y = 0;    // the pick (a window's first corner)
    int16_t response = 1;    // 1 a left pick, 27 Esc
    int16_t size_state = 2;  // gr_getwindow: 2 a window, 1 a click
    int32_t x2 = 0, y2 = 0;  // gr_getwindow's second corner
    double value = 0;        // gr_getdouble
};
answer pick(int32_t x, int32_t y);
answer esc();
answer window(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t size_state = 2);
answer number(double value);

std::deque<answer>& answers();
std::vector<std::string>& prompts();
std::vector<std::string>& lines();  // what the commands handed the recorder
std::vector<std::string>& boxes();  // error boxes
extern bool relative;               // points are recorded relative to start
extern int32_t start[3];
void reset();

}  // namespace probe
