// What the recorder probe kept (see recorder_probe.cpp).
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

std::vector<std::string>& recorded_lines();
std::deque<int32_t>& layer_dialog_answers();
