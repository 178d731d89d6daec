// The strings library: macro binding tables and recording templates.
#pragma once
#include <cstdint>

// The command id of an IDM_ name, compared without regard to case, in the low 16 bits;
// all ones in the low 16 bits when the name is not a command name.
extern "C" int32_t get_idm_value(const char* name);
