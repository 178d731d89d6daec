// The database keys of objects.
#pragma once
#include <cstdint>

extern "C" {
int16_t KroDbGetKey(int32_t id, char* key);
int16_t KroDbDelete(int32_t database, int32_t id, const char* key);
}  // extern "C"
