// The dialogs that macros open by number (KroLaunchDialogBox).
#pragma once
#include <cstdint>

extern "C" int32_t KroLaunchDialogBox(int32_t number);
// What a recording writes to open dialog `number` again: its registered constant, or
// the number itself where no constant opens that dialog. Null for a number no dialog has.
const char* launcher_recorded_name(int32_t number, char* out, int size);

extern "C" int32_t KroLaunchDialogBox(int32_t number);
