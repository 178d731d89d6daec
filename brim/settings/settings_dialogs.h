// The settings dialogs of the core library that are built.
#pragma once
#include <cstdint>

// The grid settings command: the 2D grid's spacing in the grid size dialog.
int32_t grid_dialog_command();
