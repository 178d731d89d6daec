// Addresses that callers of the developer interface keep in 32-bit record fields (the
// name and data of KRO_AUX_DEFN and their like).
//
// A pointer does not fit such a field on this platform, so the field carries the 32-bit
// handle of a live global memory block (GlobalAlloc) that holds the bytes. A number that
// is not such a handle, or a block too small for what the caller says it holds, is
// refused: nothing is read through it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The first byte of the block named by `value` when the block holds at least `length`
// bytes; null otherwise (0 is refused too, even for a length of 0).
const void* api_address_resolve(int32_t value, uint32_t length);
// The text of the block named by `value` when it ends with a zero inside the block; null
// otherwise.
const char* api_address_text(int32_t value);

// Whether `count` elements of `element` bytes from `address` lie inside the variable a
// macro passed there: a count beyond a macro's array would read or write past its end.
// An address that is no macro's variable (a program calling the interface) is its
// caller's to size, as is a count below 1.
bool api_array_fits(const void* address, int64_t count, size_t element);

// Copies the caller's record at `from` into `to` when the macro's variable there holds
// all of it (always for a program's own record); false, copying nothing, otherwise.
// Records are copied byte by byte: a macro's record may lie at any address.
template <class T>
bool api_record_read(T& to, const void* from) {
    if (from == nullptr || !api_array_fits(from, 1, sizeof to)) return false;
    std::memcpy(&to, from, sizeof to);
    return true;
}

// Copies `from` into the caller's record at `to` on the same terms.
template <class T>
bool api_record_write(void* to, const T& from) {
    if (to == nullptr || !api_array_fits(to, 1, sizeof from)) return false;
    std::memcpy(to, &from, sizeof from);
    return true;
}
