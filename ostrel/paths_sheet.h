// The search paths sheet: the nine miscellaneous, sixteen symbol and eight macro folders.
#pragma once
#include <cstdint>

#include "win32.h"

inline constexpr int kPathSlots = 33, kPathWidth = 260;

// `paths`: 33 slots of 260 bytes (9 misc, 16 symbol, 8 macro). Answers 1 (OK: every
// argument rewritten), 2 (Cancel: nothing written), 3 (no parent window).
extern "C" int32_t CDlgEditPaths(char* paths, int16_t* symbol_flags, int16_t* macro_flags, int16_t* symbol_index,
                                 int16_t* macro_index, HWND parent);
