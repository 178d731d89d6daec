// Addresses kept in 32-bit record fields: handles of global memory blocks.
#include "core/api_address.h"

#include <cstring>

#include "kr/handles.h"
#include "zml/zml.h"
#include "win32.h"

namespace {

// The block's memory and size, or null for anything but a live block with memory. The
// lock is taken and given back at once: our blocks never move while they live, and the
// caller copies what it needs before it returns to the add-on.
const uint8_t* block_bytes(int32_t value, size_t* size) {
    const auto h = static_cast<uint32_t>(value);
    if (h == 0 || kr::handle_kind(h) != HandleKind::Global) return nullptr;
    HGLOBAL block{};
    block.v = h;
    *size = GlobalSize(block);
    if (*size == 0) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    GlobalUnlock(block);
    return bytes;
}

}  // namespace

const void* api_address_resolve(int32_t value, uint32_t length) {
    size_t size = 0;
    const uint8_t* bytes = block_bytes(value, &size);
    return bytes != nullptr && length <= size ? bytes : nullptr;
}

bool api_array_fits(const void* address, int64_t count, size_t element) {
    if (address == nullptr || count < 1) return true;
    const int64_t room = ZmlAddressRoom(address);
    return room < 0 || static_cast<uint64_t>(room) / element >= static_cast<uint64_t>(count);
}

const char* api_address_text(int32_t value) {
    size_t size = 0;
    const uint8_t* bytes = block_bytes(value, &size);
    if (bytes == nullptr || std::memchr(bytes, 0, size) == nullptr) return nullptr;
    return reinterpret_cast<const char*>(bytes);
}
