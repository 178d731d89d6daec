// Addresses that callers of the developer interface keep in 32-bit record fields (the
// name and data of KRO_AUX_DEFN and their like).
//
// A pointer does not fit such a field on this platform, so the field carries the 32-bit
// handle of a live global memory block (GlobalAlloc) that holds the bytes. A number that
// is not such a handle, or a block too small for what the caller says it holds, is
// refused: nothing is read through it.
#pragma once
#include <cstdint>

// The first byte of the block named by `value` when the block holds at least `length`
// bytes; null otherwise (0 is refused too, even for a length of 0).
const void* api_address_resolve(int32_t value, uint32_t length);
// The text of the block named by `value` when it ends with a zero inside the block; null
// otherwise.
const char* api_address_text(int32_t value);
