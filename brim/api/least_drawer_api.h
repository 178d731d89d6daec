// Developer-interface functions that the redraw calls, in their least forms until the
// interface builds them.
#pragma once
#include <cstdint>

#include "api/least_file_api.h"  // KroAbort

#include "api/api_list_ops.h"  // KroObjDraw
