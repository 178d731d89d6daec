// The queue of 3D picks this test program answers the 3D point getters from.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace probe3d {

struct answer {
    int16_t key = 32;              // 32 a pick, 27 Esc, 1 a command
    int32_t view[2] = {0, 0};      // the pick in the view
    int32_t point[3] = {0, 0, 0};  // its 3D point
    int16_t valid = 0;
    int16_t command = 0;
};
inline answer view_pick(int32_t x, int32_t y) {
    answer a;
    a.view[0] = x, a.view[1] = y;
    return a;
}
inline answer point_pick(int32_t x, int32_t y, int32_t z) {
    answer a;
    a.point[0] = x, a.point[1] = y, a.point[2] = z;
    a.view[0] = x, a.view[1] = y;
    a.valid = 1;
    return a;
}
inline answer command(int16_t id) {
    answer a;
    a.key = 1;
    a.command = id;
    return a;
}
inline answer esc() {
    answer a;
    a.key = 27;
    return a;
}

std::deque<answer>& answers();
std::vector<std::string>& lines();
extern int asked;

}  // namespace probe3d
