// Large blocks of memory (an embedded file of hundreds of megabytes and the copies made
// of it): each page the first write touches is a fault of its own, and on a virtual
// machine a fault costs tens of microseconds, so a block of 100 MB filled page by page
// costs a second. These ask the system for huge pages and to fault the block in at once.
#pragma once
#include <cstddef>

namespace kr {

// Advises on a block that is about to be written (what it already holds is kept). Does
// nothing for a block under a few megabytes, or where the system has neither advice.
void advise_large(void* data, size_t bytes);

// Reserves room for `total` elements in a contiguous container and advises on the part
// not yet written.
template <typename Container>
void reserve_large(Container& c, size_t total) {
    if (total <= c.capacity()) return;
    c.reserve(total);
    advise_large(c.data() + c.size(), (c.capacity() - c.size()) * sizeof(*c.data()));
}

}  // namespace kr
