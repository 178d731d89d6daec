// Reading a drawing file's pages straight into one shared block (see zrd_read_pages.h).
#include "zrd/zrd_read_pages.h"

#include <sys/mman.h>

#include <vector>

#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "store/store.h"
#include "zrd/zrd.h"

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

struct page_block {
    krd* owner;
    void* base;
    size_t bytes;
};

std::vector<page_block>& blocks() {
    static std::vector<page_block> list;
    return list;
}

// Where the last read-ahead read each page from (-1: not read), and for which drawing.
krd* read_owner = nullptr;
std::vector<int64_t>& read_from() {
    static std::vector<int64_t> from;
    return from;
}

struct wanted_page {
    int page;
    int64_t at;    // in the file
    int32_t size;
};

// The store gives a page of this size a buffer of the largest size (page_reserve's rule).
bool takes_full_buffer(int32_t size) {
    return !app->small_records && size > 0 && size <= kPageMaxBytes && 2048 * (size / 1024 + 2) >= kPageMaxBytes;
}

bool read_run(int32_t file, int64_t at, uint8_t* into, int64_t bytes) {
    if (at < 0 || at > 0x7FFFFFFF || bytes <= 0 || bytes > 0x7FFFFFFF) return false;
    if (file_seek(file, static_cast<int32_t>(at), 0) != static_cast<uint32_t>(at)) return false;
    return file_read(file, into, static_cast<uint32_t>(bytes)) == static_cast<int32_t>(bytes);
}

}  // namespace

void zrd_pages_read_ahead(int32_t file, const std::vector<zrd_page_place>& places, int64_t section_offset,
                          int64_t section_size) {
    krd* d = cur_krd;
    std::vector<int64_t>& from = read_from();
    from.assign(kPageTableEntries, -1);
    read_owner = d;
    if (d == nullptr || d->pages == nullptr || places.size() > static_cast<size_t>(kMaxPages)) return;

    // The pages to read, in the file's order.
    std::vector<wanted_page> wanted;
    for (size_t p = 0; p < places.size(); ++p) {
        const zrd_page_place& place = places[p];
        if (place.forward < section_offset || place.forward + place.size > section_offset + section_size) continue;
        if (d->pages[p].buffer == nullptr && takes_full_buffer(place.size))
            wanted.push_back({static_cast<int>(p), place.forward, place.size});
    }
    if (wanted.empty()) return;

    const size_t need = wanted.size() * kPageMaxBytes;
    const size_t bytes = need + kHugePage;  // room to start on a huge page
    void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return;
    auto* first = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1));
    // Fewer, larger faults; without huge pages the read still faults each page in once.
    madvise(first, need, MADV_HUGEPAGE);
    blocks().push_back({d, base, bytes});

    for (size_t i = 0; i < wanted.size(); ++i) {
        page_entry* pe = &d->pages[wanted[i].page];
        pe->buffer = first + i * kPageMaxBytes;
        pe->capacity = static_cast<int16_t>(kPageMaxBytes);
        pe->used = 0;
    }
    // Full pages back to back in the file lie back to back in the block: one read a run.
    for (size_t i = 0; i < wanted.size();) {
        size_t j = i;
        int64_t run = wanted[i].size;
        while (j + 1 < wanted.size() && wanted[j].size == kPageMaxBytes &&
               wanted[j + 1].at == wanted[j].at + wanted[j].size) {
            ++j;
            run += wanted[j].size;
        }
        if (read_run(file, wanted[i].at, d->pages[wanted[i].page].buffer, run))
            for (size_t k = i; k <= j; ++k) from[static_cast<size_t>(wanted[k].page)] = wanted[k].at;
        i = j + 1;
    }
}

bool zrd_page_read_ahead(int page, int64_t at) {
    const std::vector<int64_t>& from = read_from();
    return read_owner == cur_krd && page >= 0 && static_cast<size_t>(page) < from.size() &&
           from[static_cast<size_t>(page)] == at && at >= 0;
}

void zrd_page_blocks_release(krd* drawing) {
    std::vector<page_block>& list = blocks();
    for (size_t i = 0; i < list.size();) {
        if (list[i].owner == drawing) {
            munmap(list[i].base, list[i].bytes);
            list[i] = list.back();
            list.pop_back();
        } else {
            ++i;
        }
    }
    if (read_owner == drawing) {
        read_owner = nullptr;
        read_from().clear();
    }
}

namespace {
// Pages the store lets go no longer need the file's mapped blocks; a new page table
// starts without the old file's sections.
const notice_fill<krd*> pages_made_fill{store_pages_made, [](krd* drawing) {
    zrd_old_sections_clear();
    zrd_page_blocks_release(drawing);
}};
const notice_fill<krd*> pages_released_fill{store_pages_released, zrd_page_blocks_release};
}  // namespace
