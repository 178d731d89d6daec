// Services of the geometry and editing commands that the store calls, in their least
// forms until those are built.
#pragma once
#include <cstdint>

#include "store/object_header.h"
#include "store/objid.h"

int obj_recalc_extents(object_id id);
