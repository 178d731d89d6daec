// The breakpoint table of the macro debugger: 20 source lines for the whole process,
// handed to the engine when a macro runs.
#pragma once
#include <cstdint>

inline constexpr int kBreakpointSlots = 20;

// Sets a breakpoint at `line` (counted from 1): 1 when set, 0 when refused with a
// message (a line that has one, or every slot in use).
int32_t macro_breakpoint_set(int16_t line);
// Clears the breakpoint at `line`: 1 when there was one, 0 (a beep) when not.
int32_t macro_breakpoint_clear(int16_t line);
void macro_breakpoint_clear_all();
// The lines set, in slot order; the count.
int32_t macro_breakpoint_lines(int16_t* lines);
// Hands every breakpoint to the engine for the module running: the slots the engine
// refuses are reported and freed. The number refused.
int32_t macro_breakpoints_reapply(uint32_t module);
