// Nested commands: class-200 commands (views, zoom and pan, grids, layers, stored views,
// display options, macro menu commands, help) that run inside a waiting command, which
// then prompts again.
#pragma once
#include <cstdint>

// The commands themselves are the shell's dispatch (shell/nested_commands.h), which
// fills the runners when the library loads.
struct nested_runners {
    void (*run)(int16_t id);      // any nested command, in 2D or 3D
    void (*run_ext)(int16_t id);  // the 3D view, work-plane and grid commands
};
void nested_runners_set(const nested_runners& table);
void nested_command(int16_t id);
void nested_command_ext(int16_t id);
// Whether an id may be sent by a macro as a nested command in the mode.
bool nested_allowed_2d(int16_t id);
bool nested_allowed_3d(int16_t id);
