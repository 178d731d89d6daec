// The contour curve command (1851): picked points grow a smooth curve span by span.
#pragma once
#include <cstdint>

int32_t cmd_curve_contour();
