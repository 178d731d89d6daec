// Memory and string services: the lowest layer of the core library.
#pragma once
#include <cstdint>

#include "win32.h"

// A zero-filled block of `size` bytes whose address stays fixed until it is resized or
// freed; NULL on any failure (including size 0). Nothing is shown on failure.
void* mem_alloc(uint32_t size);
// Resizes the block at `address`; new bytes read as zero. NULL on failure, and then the
// old block is unchanged. A NULL address yields NULL and allocates nothing.
void* mem_realloc(void* address, uint32_t size);
// Frees a block; NULL and addresses that do not start a block are ignored.
void mem_free(void* address);
// Frees a block and clears the pointer that held it.
template <typename T>
void mem_release(T*& address) {
    mem_free(address);
    address = nullptr;
}
// The global-memory handle of a block (for the clipboard), and back.
HGLOBAL mem_handle(void* address);
void* mem_lock_handle(HGLOBAL handle);

// Copies at most n bytes of source, zero-fills the rest of target after a shorter
// source, and always ends target with a NUL at n - 1. n must be at least 1.
char* str_copy_n(char* target, const char* source, int n);
// The 16-bit value as decimal text.
void fmt_int(int16_t value, char* target);

