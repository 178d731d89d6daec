// Memory and string services on the global-memory functions of the platform.
#include "core/memory.h"

#include <cstdio>
#include <cstring>

#include "core/drawing_records.h"

void* mem_alloc(uint32_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!h) return nullptr;
    void* p = nullptr;
    if (GlobalSize(h) >= size) p = GlobalLock(h);  // a block of size 0 cannot be locked
    if (p == nullptr) GlobalFree(h);
    return p;
}

void* mem_realloc(void* address, uint32_t size) {
    if (address == nullptr) return nullptr;
    HGLOBAL h = GlobalHandle(address);
    if (!h || size == 0) return nullptr;
    GlobalUnlock(h);
    if (!GlobalReAlloc(h, size, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
        GlobalLock(h);  // the old block stays as it was, locked again
        return nullptr;
    }
    return GlobalLock(h);
}

void mem_free(void* address) {
    if (address == nullptr) return;
    HGLOBAL h = GlobalHandle(address);
    if (!h) return;
    GlobalUnlock(h);
    GlobalFree(h);
}

HGLOBAL mem_handle(void* address) { return GlobalHandle(address); }

void* mem_lock_handle(HGLOBAL handle) {
    void* p = GlobalLock(handle);
    GlobalUnlock(handle);
    return p;
}

char* str_copy_n(char* target, const char* source, int n) {
    if (n < 1) return target;
    std::strncpy(target, source, static_cast<size_t>(n));
    target[n - 1] = '\0';
    return target;
}

void fmt_int(int16_t value, char* target) { std::sprintf(target, "%d", value); }
