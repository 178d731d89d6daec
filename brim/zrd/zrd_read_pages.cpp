// Reading a drawing file's pages straight into one shared block (see zrd_read_pages.h).
#include "zrd/zrd_read_pages.h"

#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "frame/drawing_records.h"
#include "frame/file_layer.h"
#include "store/store.h"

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

// Which pages the last read-ahead filled, and for which drawing.
krd* read_owner = nullptr;
std::vector<bool>& read_pages_done() {
    static std::vector<bool> done;
    return done;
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

int32_t get_i32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

void zrd_pages_read_ahead(int32_t file, int64_t pages_offset, const uint8_t* index, int highest) {
    krd* d = cur_krd;
    std::vector<bool>& done = read_pages_done();
    done.assign(kPageTableEntries, false);
    read_owner = d;
    if (d == nullptr || d->pages == nullptr || index == nullptr || highest < 0 || highest >= kMaxPages) return;

    // The pages to read, in the file's order; the reader advances over every page of a
    // positive size, whether it keeps it or not.
    std::vector<wanted_page> wanted;
    int64_t at = pages_offset;
    for (int p = 0; p <= highest; ++p) {
        const int32_t size = get_i32(index + 8 * p + 4);
        if (size <= 0) continue;
        if (d->pages[p].buffer == nullptr && takes_full_buffer(size)) wanted.push_back({p, at, size});
        at += size;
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
            for (size_t k = i; k <= j; ++k) done[static_cast<size_t>(wanted[k].page)] = true;
        i = j + 1;
    }
}

bool zrd_page_read_ahead(int page) {
    const std::vector<bool>& done = read_pages_done();
    return read_owner == cur_krd && page >= 0 && static_cast<size_t>(page) < done.size() &&
           done[static_cast<size_t>(page)];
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
        read_pages_done().clear();
    }
}
