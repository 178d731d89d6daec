// The associative dimensioning library's exports that the core library calls.
// least form: kr_assoc's own header comes with the library.
#pragma once
#include <cstdint>

// 2 done, 3 failed.
extern "C" int32_t KraClear(void* body);
// Makes an associative object read from a drawing file usable again (2), or refuses it.
extern "C" int32_t KraLoad(void* body);
// Frees what the library keeps for an associative object that is deleted.
extern "C" int32_t KraDelete(void* body);
extern "C" int32_t KraExtents(void* body, int32_t box[4]);
// Applies a dimension setup or texture name to the object (direction 0) or reads the
// object's own into the buffer (non-zero).
extern "C" int32_t KraEditProperties(void* body, void* setup, int16_t direction);
// Mirrors an associative object about the line through the two points (x, y each): 2
// done, 3 failed.
extern "C" int32_t KraMirror(void* body, const int32_t first[2], const int32_t second[2]);
