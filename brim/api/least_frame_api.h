// Developer-interface functions that the frame's commands call.
#pragma once
#include <cstdint>

