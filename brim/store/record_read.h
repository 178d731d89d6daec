// Reading fields of kind-specific record data, which need not be aligned.
#pragma once
#include <cstdint>
#include <cstring>

inline int16_t read_i16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline int32_t read_i32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
