// The associative dimensioning library's drawing export that the object drawers call.
// least form: kr_assoc's own header comes with the library.
#pragma once
#include <cstdint>

// Draws an associative object from its stored primitives in a colour (0 erases), line
// style and weight: 2 done, 3 failed.
extern "C" int32_t KraDraw(void* body, int16_t colour, int16_t style, int16_t weight);
