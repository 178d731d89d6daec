// Global memory blocks: a handle per block and an index from address to handle, so
// that GlobalHandle finds the block of an address as Win32 does.
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "kr/handles.h"
#include "win/kernel.h"

namespace {

struct Block {
    void* data;
    SIZE_T size;
    UINT lock_count;
    UINT flags;
};

std::unordered_map<const void*, uint32_t>& by_address() {
    static std::unordered_map<const void*, uint32_t> m;
    return m;
}

Block* block_of(HGLOBAL h) { return kr::handle_object<Block>(h); }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // calloc gives zero-filled memory whatever the flags: cheaper than a second pass and
    // harmless for callers that did not ask for GMEM_ZEROINIT.
    void* data = bytes ? std::calloc(1, bytes) : nullptr;
    if (bytes && data == nullptr) return HGLOBAL();
    Block* b = new Block{data, bytes, 0, flags};
    uint32_t h = kr::handle_new(HandleKind::Global, b);
    if (h == 0) {
        std::free(data);
        delete b;
        return HGLOBAL();
    }
    if (data) by_address()[data] = h;
    return HGLOBAL(h);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
    Block* b = block_of(mem);
    if (b == nullptr) return HGLOBAL();
    if (bytes == 0) {
        // Win32 discards a moveable block resized to zero; we keep the handle, empty.
        if (b->data) by_address().erase(b->data);
        std::free(b->data);
        b->data = nullptr;
        b->size = 0;
        return mem;
    }
    void* data = std::realloc(b->data, bytes);
    if (data == nullptr) return HGLOBAL();  // the old block is unchanged
    if (bytes > b->size && (flags & GMEM_ZEROINIT))
        std::memset(static_cast<char*>(data) + b->size, 0, bytes - b->size);
    if (b->data) by_address().erase(b->data);
    by_address()[data] = mem.v;
    b->data = data;
    b->size = bytes;
    return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    Block* b = block_of(mem);
    if (b == nullptr) return mem;
    if (b->data) by_address().erase(b->data);
    std::free(b->data);
    kr::handle_free(mem.v, HandleKind::Global);
    delete b;
    return HGLOBAL();
}

LPVOID GlobalLock(HGLOBAL mem) {
    Block* b = block_of(mem);
    if (b == nullptr || b->data == nullptr) return nullptr;
    b->lock_count++;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    Block* b = block_of(mem);
    if (b == nullptr || b->lock_count == 0) return FALSE;
    b->lock_count--;
    return b->lock_count != 0;
}

SIZE_T GlobalSize(HGLOBAL mem) {
    Block* b = block_of(mem);
    return b ? b->size : 0;
}

HGLOBAL GlobalHandle(LPCVOID address) {
    auto it = by_address().find(address);
    return it == by_address().end() ? HGLOBAL() : HGLOBAL(it->second);
}

UINT GlobalFlags(HGLOBAL mem) {
    Block* b = block_of(mem);
    return b ? (b->lock_count & 0xFF) : 0x8000;  // GMEM_INVALID_HANDLE
}
