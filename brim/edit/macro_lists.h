// Selection lists as macros hold them: a macro keeps a list in a 32-bit long, so the
// lists it makes reach it as handles, and the functions that take a list get the list
// of a live handle (0 stays the drawing's own selection). A handle whose list is gone
// is refused with KRO_ERROR and never followed.
#pragma once
#include <cstdint>

#include "store/osl.h"

// The handle a macro gets for a list just made (0 for none); a handle that named an
// earlier list at the same place dies.
uint32_t macro_list_new_handle(osl* list);
// The list of a handle: true with *list set (null for 0), false when the handle names
// no list of an open drawing.
bool macro_list_of(uint32_t handle, osl** list);

// The macro forms of the functions that make and free a list: a list made gets a new
// handle (a callback number other than 0 makes none: a macro has no code to call back);
// a list freed takes its handle with it.
int32_t macro_KroCreateLocalOsl(int16_t colour, int32_t callback_word, int16_t flags);
int16_t macro_KroFreeLocalOsl(int32_t handle);

// The engine's resolver: the routine a macro calls in place of a registered function
// that takes or gives a list, or null for every other function.
void* macro_list_function(const char* library, const char* name, int32_t ordinal);
