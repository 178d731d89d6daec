#include "kr/large_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kr {

void advise_large(void* data, size_t bytes) {
    constexpr size_t kLarge = size_t{4} << 20;
    if (data == nullptr || bytes < kLarge) return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (to <= from) return;
    // Both only hasten: where the system has neither, the writes fault the pages in.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
}

}  // namespace kr
