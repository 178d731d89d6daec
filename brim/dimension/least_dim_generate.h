// The dimension types whose geometry is not built yet (angular, radial, diametric,
// centre marks, leaders, ordinates), in their least forms.
#pragma once
#include <cstdint>


int32_t dim_generate_other(int16_t type, void* record, int32_t* xs, int32_t* ys);
