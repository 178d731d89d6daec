// The developer interface's record types that the selection lists and the store use.
// least form: the interface records come with the record-type table; this header then
// includes theirs instead of declaring these two.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
// One selection item: object id and vertex number (0 for the whole object).
struct KRO_OSL_OBJECT {
    int32_t sid;
    int16_t vid;
    int16_t qpad;
};
// A point of two coordinates in drawing units.
struct KRO_DD_POINT {
    int32_t x;
    int32_t y;
};
#pragma pack(pop)
static_assert(sizeof(KRO_OSL_OBJECT) == 8);
static_assert(sizeof(KRO_DD_POINT) == 8);
