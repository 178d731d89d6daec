// A command a macro chooses as if from the menu, run at once through the dispatcher.
#pragma once
#include <cstdint>

extern "C" int16_t KroMenuEntry(int16_t command, int16_t* button_hit, int16_t* menu_hit);
