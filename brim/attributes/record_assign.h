// Giving an object a data record in the attribute database, or editing the record it
// has, and the Edit commands of the 2D and 3D menus.
#pragma once
#include <cstdint>

// 0 done or nothing to do, -99 failed, 119 skipped, KRO_ERROR cancelled.
int32_t attr_assign_2d(int32_t handle, int32_t id, int16_t several);
int32_t attr_assign_3d(int32_t handle, int32_t id, int16_t several);
// The record editor over the current record: 1 OK, 2 Cancel, 119 Skip.
int32_t attr_record_dialog(int16_t count, int32_t handle, int32_t id, int16_t is_new, int16_t command,
                           int16_t several);
// Edit (1210) and 3D Edit (2162) over the current selection.
int32_t attr_edit_command(int16_t command);
