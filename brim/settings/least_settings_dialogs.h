// The settings dialogs of the core library, in their least forms until they are built.
#pragma once
#include <cstdint>

int32_t unit_dialog_command();
int32_t drawing_dialog_command();
