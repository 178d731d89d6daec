// The Dimension menu commands and the associative dimension commands.
#pragma once
#include <cstdint>


int32_t dim_cmd(int16_t id);
int32_t assoc_change_refs_cmd(int16_t mode);
int32_t assoc_make_static_cmd();
