// The dimension commands and the dimension setup file, in their least forms until they
// are built.
#pragma once
#include <cstdint>


int32_t dim_cmd(int16_t id);
int32_t assoc_change_refs_cmd(int16_t mode);
int32_t assoc_make_static_cmd();
