// Exploding a 2D symbol or group instance into drawing objects: copies of its master's
// members placed as the instance places them.
#pragma once
#include <vector>

#include "store/objid.h"

// Explodes the instance (symbol or group, kinds 6 and 7) in one undo group of the
// caller's: the new objects are logged as made and the instance deleted. With
// all_levels the nested instances made are exploded too. The new objects' ids go to
// made. 0, or -99 with nothing changed.
int expand_instance_2d(object_id id, bool all_levels, std::vector<object_id>* made);
