// Message boxes of the tests: recorded and answered, never shown.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"

std::deque<int>& yes_no_answers();
std::vector<std::string>& asked_questions();
