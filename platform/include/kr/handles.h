// Typed 32-bit handle tables.
//
// Every handle of our Win32 (HWND, HDC, HGLOBAL, ...) and every 32-bit stand-in for a
// pointer that the system keeps in a 32-bit field (a record in a file, an interface
// record, a macro variable) comes from here. A handle names a slot and carries the
// slot's generation, so a handle whose object was freed is never taken for a later one;
// a lookup with the wrong kind or of a dead handle answers nullptr and is never
// dereferenced.
#pragma once
#include <cstdint>

#include "win/types.h"

namespace kr {

// A new live handle of `kind` for `object` (never 0).
uint32_t handle_new(HandleKind kind, void* object);
// The object of a live handle of `kind`, or nullptr.
void* handle_get(uint32_t handle, HandleKind kind);
// The kind of a live handle, or HandleKind::None.
HandleKind handle_kind(uint32_t handle);
// Replaces the object of a live handle; false when it is not live or of another kind.
bool handle_set(uint32_t handle, HandleKind kind, void* object);
// Frees a live handle of `kind`; false (and nothing changes) otherwise.
bool handle_free(uint32_t handle, HandleKind kind);
// Number of live handles of a kind (for tests and leak checks).
uint32_t handle_count(HandleKind kind);

template <typename T, HandleKind K>
T* handle_object(Handle32<K> h) {
    return static_cast<T*>(handle_get(h.v, K));
}

}  // namespace kr
