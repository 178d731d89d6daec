// The interactive work-plane commands, and the wait for the next input event that the
// dynamic view moves read.
#pragma once
#include <cstdint>

// The next pointer event of a drag loop: 0 a movement (dx, dy in pixels since the last
// one), else the key that ends it: 32 the first button, 27 another button or Esc, or
// another key's code. A command that arrives ends it as 32 and stays pending.
int16_t gr_wait_event(int32_t* dx, int32_t* dy);
// The commands: 700 locate by a pick, 701 drag, 702 / 704 / 705 the XY, YZ, ZX plane.
void work_plane_locate();
void work_plane_move_dynamic();
