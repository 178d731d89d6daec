// Developer-interface functions that the frame's commands call.
#pragma once
#include <cstdint>

#include "api/api_list_ops.h"  // KroObjDraw
#include "api/api_osl.h"       // KroOslClear
