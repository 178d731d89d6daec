// Compound files written in one pass, first byte to last: the whole layout is worked out
// from the tree before anything is written, so the size is known from the start and each
// stream's bytes go from the tree to the sink once (a large object is never gathered in a
// buffer that grows, nor written twice; one that lies in a private file goes from there).
//
// Layout (version 3, sectors of 512 bytes, mini sectors of 64 for streams under 4096):
//   header | large streams, each in consecutive sectors | the mini stream | the mini FAT |
//   the directory | the FAT | the DIFAT (when the FAT needs more than 109 sectors)
// Each storage's children form a balanced tree in the format's order (shorter names
// first, then by upper case). A tree the reader would refuse (stg_tree_check) is refused
// before anything is written; names that are empty or equal but for letter case, which
// the reader takes from a file, are written back (an empty name as the format's length
// 2, its terminating zero alone), siblings of equal names in a fixed order.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kr/large_blocks.h"
#include "ole_internal.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kMiniSector = 64;
constexpr uint32_t kMiniCutoff = 4096;
constexpr uint32_t kEntry = 128;
constexpr uint32_t kPerSector = kSector / 4;   // FAT entries in a sector
constexpr uint32_t kHeaderDifat = 109;          // FAT sectors the header lists
constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint64_t sectors_for(uint64_t bytes, uint64_t unit) { return (bytes + unit - 1) / unit; }

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void put_clsid(uint8_t* p, const CLSID& c) {
    put32(p, c.Data1);
    put16(p + 4, c.Data2);
    put16(p + 6, c.Data3);
    std::memcpy(p + 8, c.Data4, 8);
}

// The format's order of names in one storage; names it takes as equal (equal but for
// letter case) stand in the order of their code units.
bool name_before(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char16_t(x - 32);
        if (y >= 'a' && y <= 'z') y = char16_t(y - 32);
        if (x != y) return x < y;
    }
    return a < b;
}

struct entry {
    const stg_node* node = nullptr;
    bool root = false;
    uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    uint32_t start = kEnd;
    uint64_t size = 0;
};

struct layout {
    std::vector<entry> entries;
    std::vector<uint32_t> mini_fat;     // the mini FAT, unpadded
    uint64_t mini_bytes = 0;            // the mini stream's length (whole mini sectors)
    uint32_t large_sectors = 0, mini_stream_sectors = 0, mini_fat_sectors = 0, dir_sectors = 0;
    uint32_t fat_sectors = 0, difat_sectors = 0;
    uint32_t first_mini_stream = 0, first_mini_fat = 0, first_dir = 0, first_fat = 0, first_difat = 0;
    uint32_t total_sectors() const {
        return large_sectors + mini_stream_sectors + mini_fat_sectors + dir_sectors + fat_sectors + difat_sectors;
    }
};

// Adds a storage's children (and theirs) to the directory; the index of the root of the
// balanced tree over them, or kNoStream.
// (The tree was checked first: its depth and names fit the format.)
void add_children(layout& l, const stg_node& dir, uint32_t* tree) {
    *tree = kNoStream;
    std::vector<const stg_node*> sorted;
    for (const auto& c : dir.children) sorted.push_back(c.get());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const stg_node* a, const stg_node* b) { return name_before(a->name, b->name); });
    const uint32_t first = static_cast<uint32_t>(l.entries.size());
    for (const stg_node* c : sorted) {
        entry e;
        e.node = c;
        l.entries.push_back(e);
    }
    // The middle of each range is the parent of the two halves.
    auto build = [&](auto&& self, size_t from, size_t to) -> uint32_t {
        if (from >= to) return kNoStream;
        const size_t mid = from + (to - from) / 2;
        const uint32_t at = first + static_cast<uint32_t>(mid);
        l.entries[at].left = self(self, from, mid);
        l.entries[at].right = self(self, mid + 1, to);
        return at;
    };
    *tree = build(build, 0, sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (!sorted[i]->is_storage) continue;
        uint32_t sub = kNoStream;
        add_children(l, *sorted[i], &sub);
        l.entries[first + i].child = sub;
    }
}

HRESULT plan(const stg_node& root, layout& l) {
    const HRESULT hr = stg_tree_check(root);
    if (FAILED(hr)) return hr;
    entry r;
    r.node = &root;
    r.root = true;
    l.entries.push_back(r);
    uint32_t tree = kNoStream;
    add_children(l, root, &tree);
    l.entries[0].child = tree;
    // Streams: the large in sectors from the first after the header, the small in the
    // mini stream.
    uint64_t next_sector = 0, next_mini = 0;
    for (entry& e : l.entries) {
        if (e.root || e.node->is_storage) continue;
        e.size = e.node->size();
        if (e.size > 0x7FFFFFFFu) return STG_E_MEDIUMFULL;
        if (e.size == 0) continue;
        if (e.size >= kMiniCutoff) {
            e.start = static_cast<uint32_t>(next_sector);
            next_sector += sectors_for(e.size, kSector);
        } else {
            e.start = static_cast<uint32_t>(next_mini);
            const uint64_t n = sectors_for(e.size, kMiniSector);
            for (uint64_t i = 0; i < n; ++i) l.mini_fat.push_back(i + 1 < n ? static_cast<uint32_t>(next_mini + i + 1) : kEnd);
            next_mini += n;
        }
    }
    if (next_sector > 0x7FFFFFF0u / 2) return STG_E_MEDIUMFULL;
    l.large_sectors = static_cast<uint32_t>(next_sector);
    l.mini_bytes = next_mini * kMiniSector;
    l.mini_stream_sectors = static_cast<uint32_t>(sectors_for(l.mini_bytes, kSector));
    l.mini_fat_sectors = static_cast<uint32_t>(sectors_for(l.mini_fat.size() * 4, kSector));
    l.dir_sectors = static_cast<uint32_t>(sectors_for(l.entries.size() * uint64_t{kEntry}, kSector));
    // The FAT covers every sector, its own and the DIFAT's among them.
    for (;;) {
        const uint32_t fat = static_cast<uint32_t>(sectors_for(l.total_sectors(), kPerSector));
        const uint32_t difat = fat > kHeaderDifat ? static_cast<uint32_t>(sectors_for(fat - kHeaderDifat, kPerSector - 1)) : 0;
        if (fat == l.fat_sectors && difat == l.difat_sectors) break;
        l.fat_sectors = std::max(fat, l.fat_sectors);
        l.difat_sectors = std::max(difat, l.difat_sectors);
    }
    l.first_mini_stream = l.large_sectors;
    l.first_mini_fat = l.first_mini_stream + l.mini_stream_sectors;
    l.first_dir = l.first_mini_fat + l.mini_fat_sectors;
    l.first_fat = l.first_dir + l.dir_sectors;
    l.first_difat = l.first_fat + l.fat_sectors;
    l.entries[0].start = l.mini_stream_sectors > 0 ? l.first_mini_stream : kEnd;
    l.entries[0].size = l.mini_bytes;
    return S_OK;
}

// Writes through the sink: the many small pieces (sectors of tables, directory entries,
// small streams, padding) are gathered into one buffer and given together, so a sink that
// writes a file makes a few large writes, not one per piece; a large stream goes straight
// from the tree to the sink.
struct writer {
    static constexpr size_t kGather = size_t{64} << 10;
    stg_sink& sink;
    bool ok = true;
    std::vector<uint8_t> gathered;
    explicit writer(stg_sink& s) : sink(s) { gathered.reserve(kGather); }
    void flush() {
        if (ok && !gathered.empty()) ok = sink.put(gathered.data(), gathered.size());
        gathered.clear();
    }
    void put(const void* data, size_t count) {
        if (!ok || count == 0) return;
        if (gathered.size() + count > kGather) flush();
        if (count >= kGather) {
            ok = ok && sink.put(data, count);
            return;
        }
        const auto* p = static_cast<const uint8_t*>(data);
        gathered.insert(gathered.end(), p, p + count);
    }
    // A stream's contents, from memory or from the private file they lie in (given to
    // the sink as such, after what was gathered before them).
    void contents(const stg_node& stream) {
        if (!stream.in_file) {
            put(stream.bytes.data(), stream.bytes.size());
            return;
        }
        const stg_file_bytes& f = *stream.in_file;
        flush();
        ok = ok && sink.put_from(*f.file, f.offset, f.size);
    }
    void zeros(size_t count) {
        static const uint8_t none[kSector] = {};
        while (ok && count > 0) {
            const size_t n = std::min<size_t>(count, sizeof none);
            put(none, n);
            count -= n;
        }
    }
    // Whole sectors of 32-bit values, padded with `fill`.
    void table(const std::vector<uint32_t>& values, uint32_t sectors, uint32_t fill) {
        uint8_t block[kSector];
        size_t at = 0;
        for (uint32_t s = 0; s < sectors; ++s) {
            for (uint32_t i = 0; i < kPerSector; ++i, ++at) put32(block + 4 * i, at < values.size() ? values[at] : fill);
            put(block, kSector);
        }
    }
    // A chain of `count` consecutive sectors from `first` in the FAT.
    static void chain(std::vector<uint32_t>& fat, uint32_t first, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i) fat[first + i] = i + 1 < count ? static_cast<uint32_t>(first + i + 1) : kEnd;
    }
};

void entry_bytes(const entry& e, uint8_t out[kEntry]) {
    std::memset(out, 0, kEntry);
    const std::u16string name = e.root ? std::u16string(u"Root Entry") : e.node->name;
    for (size_t i = 0; i < name.size(); ++i) put16(out + 2 * i, name[i]);
    put16(out + 64, static_cast<uint32_t>((name.size() + 1) * 2));
    out[66] = e.root ? 5 : e.node->is_storage ? 1 : 2;
    out[67] = 1;  // black: the tree is balanced, no colour is needed to keep it so
    put32(out + 68, e.left);
    put32(out + 72, e.right);
    put32(out + 76, e.child);
    if (e.root || e.node->is_storage) put_clsid(out + 80, e.node->clsid);
    put32(out + 116, e.start);
    put32(out + 120, static_cast<uint32_t>(e.size));
}

void unused_entry(uint8_t out[kEntry]) {
    std::memset(out, 0, kEntry);
    put32(out + 68, kNoStream);
    put32(out + 72, kNoStream);
    put32(out + 76, kNoStream);
}

}  // namespace

HRESULT stg_tree_size(const stg_node& root, uint64_t* size) {
    layout l;
    const HRESULT hr = plan(root, l);
    if (SUCCEEDED(hr)) *size = kSector + uint64_t{l.total_sectors()} * kSector;
    return hr;
}

HRESULT stg_tree_write(const stg_node& root, stg_sink& sink) {
    layout l;
    HRESULT hr = plan(root, l);
    if (FAILED(hr)) return hr;
    const uint64_t total = kSector + uint64_t{l.total_sectors()} * kSector;
    if (!sink.start(total)) return STG_E_MEDIUMFULL;
    writer w{sink};

    // The header.
    uint8_t head[kSector] = {};
    std::memcpy(head, kSignature, 8);
    put16(head + 24, 0x003E);
    put16(head + 26, 0x0003);
    put16(head + 28, 0xFFFE);
    put16(head + 30, 9);
    put16(head + 32, 6);
    put32(head + 44, l.fat_sectors);
    put32(head + 48, l.first_dir);
    put32(head + 56, kMiniCutoff);
    put32(head + 60, l.mini_fat_sectors > 0 ? l.first_mini_fat : kEnd);
    put32(head + 64, l.mini_fat_sectors);
    put32(head + 68, l.difat_sectors > 0 ? l.first_difat : kEnd);
    put32(head + 72, l.difat_sectors);
    for (uint32_t i = 0; i < kHeaderDifat; ++i) put32(head + 76 + 4 * i, i < l.fat_sectors ? l.first_fat + i : kFree);
    w.put(head, kSector);

    // The large streams, then the small ones in the mini stream, each from the tree.
    for (const entry& e : l.entries)
        if (!e.root && !e.node->is_storage && e.size >= kMiniCutoff) {
            w.contents(*e.node);
            w.zeros(sectors_for(e.size, kSector) * kSector - e.size);
        }
    for (const entry& e : l.entries)
        if (!e.root && !e.node->is_storage && e.size > 0 && e.size < kMiniCutoff) {
            w.contents(*e.node);
            w.zeros(sectors_for(e.size, kMiniSector) * kMiniSector - e.size);
        }
    w.zeros(uint64_t{l.mini_stream_sectors} * kSector - l.mini_bytes);
    w.table(l.mini_fat, l.mini_fat_sectors, kFree);

    // The directory, filled out to whole sectors with unused entries.
    uint8_t block[kEntry];
    for (const entry& e : l.entries) {
        entry_bytes(e, block);
        w.put(block, kEntry);
    }
    for (uint64_t i = l.entries.size(); i < uint64_t{l.dir_sectors} * (kSector / kEntry); ++i) {
        unused_entry(block);
        w.put(block, kEntry);
    }

    // The FAT: every chain above, the FAT's and DIFAT's own sectors marked.
    std::vector<uint32_t> fat(l.total_sectors(), kFree);
    for (const entry& e : l.entries)
        if (!e.root && !e.node->is_storage && e.size >= kMiniCutoff) writer::chain(fat, e.start, sectors_for(e.size, kSector));
    writer::chain(fat, l.first_mini_stream, l.mini_stream_sectors);
    writer::chain(fat, l.first_mini_fat, l.mini_fat_sectors);
    writer::chain(fat, l.first_dir, l.dir_sectors);
    for (uint32_t i = 0; i < l.fat_sectors; ++i) fat[l.first_fat + i] = kFatSect;
    for (uint32_t i = 0; i < l.difat_sectors; ++i) fat[l.first_difat + i] = kDifSect;
    w.table(fat, l.fat_sectors, kFree);

    // The DIFAT: the FAT sectors past the header's 109, 127 a sector and the next's place.
    for (uint32_t s = 0; s < l.difat_sectors; ++s) {
        uint8_t d[kSector];
        for (uint32_t i = 0; i < kPerSector - 1; ++i) {
            const uint64_t n = kHeaderDifat + uint64_t{s} * (kPerSector - 1) + i;
            put32(d + 4 * i, n < l.fat_sectors ? l.first_fat + static_cast<uint32_t>(n) : kFree);
        }
        put32(d + kSector - 4, s + 1 < l.difat_sectors ? l.first_difat + s + 1 : kEnd);
        w.put(d, kSector);
    }
    w.flush();
    return w.ok ? S_OK : STG_E_WRITEFAULT;
}

namespace {

// A container of bytes filled from its end, its room made once.
template <typename Container>
HRESULT write_into(const stg_node& root, Container* out) {
    struct container_sink final : stg_sink {
        Container* out;
        explicit container_sink(Container* o) : out(o) {}
        bool start(uint64_t size) override {
            out->clear();
            kr::reserve_large(*out, static_cast<size_t>(size));
            return true;
        }
        bool put(const void* data, size_t count) override {
            const auto* p = static_cast<const typename Container::value_type*>(data);
            out->insert(out->end(), p, p + count);
            return true;
        }
    };
    container_sink sink(out);
    try {
        return stg_tree_write(root, sink);
    } catch (const std::bad_alloc&) {
        out->clear();
        return STG_E_INSUFFICIENTMEMORY;
    }
}

}  // namespace

HRESULT stg_tree_write(const stg_node& root, std::string* bytes) { return write_into(root, bytes); }
HRESULT stg_tree_write(const stg_node& root, std::vector<uint8_t>* bytes) { return write_into(root, bytes); }
