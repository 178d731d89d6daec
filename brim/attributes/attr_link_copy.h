// Linking keyless objects to records that exist (Assign) and copying one object's record
// onto other objects (Copy), in 2D and 3D.
#pragma once
#include <cstdint>
#include <vector>

// Assign over the current selection: always 0.
int32_t attr_link_2d(int32_t handle);
int32_t attr_link_3d(int32_t handle);
// Copy: the source is the one selected object; the targets are picked pass by pass.
int32_t attr_copy_2d(int32_t handle);
int32_t attr_copy_3d(int32_t handle);

// One pass of Copy: the source's record (current in the library) goes to every target
// without key. The number of targets without key; -1 when the pass was ended early.
int attr_copy_pass(int32_t handle, int32_t source, int16_t count, const std::vector<int32_t>& targets, bool in_3d);
