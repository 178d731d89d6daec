// Expanding (exploding) symbol and group instances into ordinary objects, and the
// commands and interface functions that do it.
#pragma once
#include <cstdint>

#include "store/object_header.h"
#include "store/objid.h"
#include "store/osl.h"

// The state of one expansion: the master copy table and its counter. Callers reset it
// before every outermost expansion.
void expand_reset();

// Replaces an instance by copies of its master's members placed where the instance shows
// them: top level (all_levels 0) keeps nested instances as instances placed by the
// composed transform, all levels expands them too. is_group 0 for a symbol: its nested
// group and aux instances are pointed at ordinary masters first. 0, or -99 with the
// drawing as it was (every copy made so far removed, every member pointed back).
int expand_instance_2d(object_id instance, int is_group, int all_levels);
int expand_instance_3d(object_id instance, int is_group, int all_levels);

// The id of an ordinary group master (page kind 1000; 3D 11000) equal to the master of
// the given group instance, copied once per expansion; -990 on failure.
object_id group_master_to_top(const object_header* instance);
object_id group3_master_to_top(const object_header* instance);

// 0 when a 3D instance may be exploded, -99 when not: a turned instance needs equal x and
// y scales, y and z scales must be equal, and a nested instance of unequal scales refuses
// when either it or the outer instance is turned (one nesting level is looked at).
int sym3_can_expand(object_id instance);

extern "C" {
int16_t KroEditExpand(int32_t id, int16_t level);
int16_t KroObjExpand(osl* list, int16_t kinds, int16_t level);
}
