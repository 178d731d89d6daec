// The drawing information and units dialogs.
#pragma once
#include <cstdint>

int32_t unit_dialog_command();
int32_t drawing_dialog_command();
