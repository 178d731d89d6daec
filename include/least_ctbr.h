// Quillan's exports that the drawing records and the store call.
// least form: Quillan's own header comes with the toolbar library.
#pragma once
#include <cstdint>

extern "C" int32_t CTbrUpdateMenuBarEnabled(const int16_t* ids, const int16_t* flags);
extern "C" int32_t CTbrUpdateMenuBarChecked(const int16_t* ids, const int16_t* flags);
extern "C" int32_t CTbrUpdateStatusBar(int32_t pane, const char* text);
