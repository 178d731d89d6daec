// The query texts of the interface: the report of one object and of its size.
#pragma once
#include <cstdint>

extern "C" {
// The text of the query commands (information or size) for one object, at most length
// bytes.
int16_t KroQueryObject(int32_t id, char* text, int16_t length);
int16_t KroQuerySize(int32_t id, char* text, int16_t length);
// The area of the polygon given by its points, in square drawing units.
void KroArea(const int32_t* x, const int32_t* y, int16_t count, double* area);
}  // extern "C"
