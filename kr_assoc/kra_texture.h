// Associative area textures (type 10) inside the library.
#pragma once
#include <cstdint>

namespace kra {

// KraCreate for type 10: the record over the current primitive list; 2 or 3.
int32_t texture_create(void* out, void* references, const void* generation);
// Regenerates the texture through the core library's generator: 2 or 3.
int32_t texture_update(void* body);
// A move (displacement), a turn (degrees) or a mirror (line p q) of its stored values.
int32_t texture_place(void* body, int32_t dx, int32_t dy, double turn, const int32_t* p, const int32_t* q);
// A new associative texture of the same values over the copies of its boundary: 2 or 3.
int32_t texture_duplicate(void* body, void* originals, void* copies, int16_t colour);
// Properties against the drawing's texture settings and a master-name buffer (at least
// 13 characters): direction non-zero reads them out of the texture, 0 writes them in.
int32_t texture_properties(void* body, char* name, int16_t direction);
// Every texture whose boundary changed since, regenerated.
int16_t texture_update_dirty();

}  // namespace kra
