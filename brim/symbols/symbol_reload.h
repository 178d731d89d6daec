// Relinking symbol instances to their masters after a drawing was read without them (saved
// without its symbols, or opened with the symbol-reload switch on): each symbol instance
// gets the master of its name, loaded from the symbol folders when the drawing has none,
// and so do the symbol instances nested in group masters.
#pragma once
#include <cstdint>

#include "store/object_header.h"

// Relinks every 2D (3D) symbol and group instance of the current drawing. `mode` in: 0
// goes on after a failure (the instance is left pointing at no master), 1 stops at the
// first one; out: in mode 0, 1 when some instance could not be relinked. 0, -98 when the
// user aborted, -99 when a load failed in mode 1. The 2D pass clears the settings' word
// that the drawing holds symbols when it holds none.
int sym_reload_all(int16_t* mode);
int sym3_reload_all(int16_t* mode);

// The 2D pass in 2D mode and then, when it succeeded, the 3D pass in 3D mode, each in mode
// 0; the program's mode is put back. Answers the first non-zero result of the passes;
// `errors` out: 1 when some instance could not be relinked.
int sym_reload_both(int16_t* errors);

// Relinks the symbol instances nested in the master of a group instance, at every depth.
// The answer is kept in the master's load mark, so a second instance of the group is
// answered without walking it again: 0 nothing reloaded, 1 something reloaded, -99 a nested
// symbol could not be loaded (it is left pointing at no master).
int sym_reload_nested(const object_header* group_instance);
int sym3_reload_nested(const object_header* group_instance);
