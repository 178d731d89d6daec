// The compiled macro constant table, in registration order: the four 32-bit entries,
// then the 16-bit entries (the IDM_ run in byte order of the names, then the rest by
// theme).
#pragma once
#include <cstdint>

struct LongConstant {
    const char* name;
    int32_t value;
};

struct ShortConstant {
    const char* name;
    int16_t value;
};

extern const LongConstant kLongConstants[];
extern const unsigned kLongConstantCount;
extern const ShortConstant kShortConstants[];
extern const unsigned kShortConstantCount;
