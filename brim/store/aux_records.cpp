// Aux data objects: their records, the aux file, the notification of their types,
// blocks and streams, and making, reading and editing them.
#include "store/aux_records.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/api_address.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "kro_constants.h"
#include "kr/files.h"
#include "kro_records.h"
#include "store/store.h"
#include "store/store_internal.h"
#include "store/temp_names.h"

int16_t aux_create_event = AUX_EVENT_NEW;
int16_t aux_copy_count = 0;
int32_t aux_copy_table[kAuxCopyTableSize] = {};

namespace {

// What one aux data object is bound to: its type (looked up once) and, when its data
// lives in the aux file, the loaded bytes.
struct aux_binding {
    aux_type* type = nullptr;
    bool tried = false;
    bool loaded = false;
    bool held = false;  // its rewrite waits for the end of a hold (aux_hold_writes)
    // The file_epoch at which the file was last known to hold `file_hash`'s bytes at the
    // record's place (0: not known). The loaded bytes may be changed in place by their
    // type without a store, so what the file holds is known by its hash, not by them.
    uint64_t in_file = 0;
    uint64_t file_hash = 0;
    std::vector<uint8_t> data;
};

// A hash of a block's bytes, eight at a time: it tells whether a rewrite gives the file
// what it holds already.
uint64_t bytes_hash(const uint8_t* p, size_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    const auto mix = [&h](uint64_t w) {
        h ^= w * 0xBF58476D1CE4E5B9ull;
        h = ((h << 27) | (h >> 37)) * 0x94D049BB133111EBull;
    };
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        mix(w);
    }
    uint64_t tail = 0;
    for (size_t k = 0; i < n; ++i, ++k) tail |= uint64_t{p[i]} << (8 * k);
    mix(tail);
    return h ^ (h >> 31);
}

// Extra data whose place in the aux file is kept without its bytes (a hole): `count`
// bytes at `at`, given by the writer when the drawing's file is written.
struct aux_deferred {
    int64_t at;
    int64_t count;
    aux_extra_later later;
};

// Per drawing (krd::aux_state): the aux file and the bindings by object id.
struct aux_drawing_state {
    int32_t file = kNoFile;
    char path[kPathSize] = {};
    // A save rebuilds the file beside the one before it: the two take turns at two names.
    int generation = 0;
    std::vector<aux_deferred> deferred;  // in file order, none overlapping
    std::unordered_map<object_id, aux_binding> bound;
    int hold = 0;                 // aux_hold_writes calls not yet released
    std::vector<object_id> held;  // records whose rewrite waits, each once
    // The last stretch of the file read for a record's data, so that the records of a
    // drawing just opened (laid out one behind the other) cost one read for many; it
    // holds while nothing was written to any aux file since (file_writes).
    std::vector<uint8_t> window;
    int64_t window_at = -1;
    uint64_t window_writes = 0;
};

// Bumped by every write to an aux file, and when one is emptied, opened or closed.
uint64_t file_writes = 0;
void file_written() { ++file_writes; }

// Bumped whenever an aux file may be written other than with a record's loaded bytes at
// its place (handed out, written by a type, emptied, rebuilt by a save, read in): what a
// binding knew of the file before holds no longer.
uint64_t file_epoch = 1;
void file_epoch_bump() { ++file_epoch; }

// The file now holds the binding's first `length` loaded bytes at the record's place.
void note_in_file(aux_binding* b, int32_t length) {
    b->in_file = file_epoch;
    b->file_hash = bytes_hash(b->data.data(), length > 0 ? static_cast<size_t>(length) : 0);
}

aux_drawing_state* state_of(krd* drawing, bool make) {
    if (drawing == nullptr) return nullptr;
    if (drawing->aux_state == nullptr && make) drawing->aux_state = new aux_drawing_state;
    return static_cast<aux_drawing_state*>(drawing->aux_state);
}

aux_drawing_state* state(bool make = true) { return state_of(cur_krd, make); }

aux_binding* binding_of(object_id id, bool make) {
    aux_drawing_state* st = state(make);
    if (st == nullptr) return nullptr;
    auto it = st->bound.find(id);
    if (it != st->bound.end()) return &it->second;
    return make ? &st->bound[id] : nullptr;
}

int write_held(aux_drawing_state* st);

void binding_forget(object_id id) {
    if (aux_drawing_state* st = state(false)) {
        write_held(st);
        st->bound.erase(id);
    }
}

bool is_inline(const aux_record* head) { return (head->flags & AUX_DWGPAGE) != 0; }

// Where a dynamic type's extra data starts: at the record's position when the data is
// inline, else right behind the data, so that both have their place.
int32_t extra_start(const aux_record* head) {
    return is_inline(head) ? head->position : head->position + head->length;
}

int64_t file_end(int32_t file) {
    const uint32_t end = file_seek(file, 0, 2);
    return end == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(end);
}

bool seek_to(int32_t file, int64_t position) {
    if (position < 0 || position > 0x7FFFFFFF) return false;
    return file_seek(file, static_cast<int32_t>(position), 0) == static_cast<uint32_t>(position);
}

bool read_at(int32_t file, int64_t position, void* buffer, int32_t count) {
    if (count == 0) return true;
    return seek_to(file, position) && file_read(file, buffer, static_cast<uint32_t>(count)) == count;
}

constexpr int32_t kWindowBytes = 64 * 1024;

// A record's data from the aux file, through the state's window: false when the file does
// not hold it whole.
bool read_data(aux_drawing_state* st, int64_t position, uint8_t* buffer, int32_t count) {
    if (count == 0) return true;
    auto inside = [&] {
        return st->window_writes == file_writes && st->window_at >= 0 && position >= st->window_at &&
               position + count <= st->window_at + static_cast<int64_t>(st->window.size());
    };
    if (!inside()) {
        if (count > kWindowBytes / 2) return read_at(st->file, position, buffer, count);
        st->window.resize(kWindowBytes);
        st->window_at = -1;
        if (!seek_to(st->file, position)) return false;
        const int32_t got = file_read(st->file, st->window.data(), kWindowBytes);
        st->window.resize(static_cast<size_t>(got > 0 ? got : 0));
        st->window_at = position;
        st->window_writes = file_writes;
        if (!inside()) return false;  // the file ends before the data does
    }
    std::memcpy(buffer, st->window.data() + (position - st->window_at), static_cast<size_t>(count));
    return true;
}

// Appends bytes at the end of the aux file; their position, or -1.
int32_t append_to_file(aux_drawing_state* st, const void* bytes, int32_t count) {
    if (st->file == kNoFile && aux_temp_file(1) == kNoFile) return -1;
    const int64_t end = file_end(st->file);
    if (end < 0 || end + count > 0x7FFFFFFF) return -1;
    file_written();
    if (count > 0 && file_write(st->file, bytes, static_cast<uint32_t>(count)) != count) return -1;
    return static_cast<int32_t>(end);
}

object_header* record_of_id(object_id id) {
    object_header* h = nullptr;
    return obj_locate(id, &h) == 0 ? h : nullptr;
}

constexpr size_t kHeldWriteBytes = 64 * 1024;

// Writes the rewrites that wait, in file order, neighbours together. 0, or -99 when
// one failed: those that failed keep waiting (their bytes are still the loaded ones).
int write_held(aux_drawing_state* st) {
    if (st == nullptr || st->held.empty()) return 0;
    struct block {
        int64_t position;
        int32_t length;
        aux_binding* binding;
    };
    std::vector<block> blocks;
    for (object_id id : st->held) {
        auto it = st->bound.find(id);
        if (it == st->bound.end() || !it->second.held) continue;
        it->second.held = false;
        const object_header* h = record_of_id(id);
        const aux_record* head = h != nullptr && h->type == KIND_AUX_DATA ? aux_head(h) : nullptr;
        if (head == nullptr || is_inline(head) || head->position < 0 || !it->second.loaded) continue;
        if (head->length > 0) blocks.push_back({head->position, head->length, &it->second});
    }
    st->held.clear();
    std::sort(blocks.begin(), blocks.end(), [](const block& a, const block& b) { return a.position < b.position; });
    // A run of neighbours goes out through one buffer of bounded size: a whole drawing's
    // records lie one behind the other, and gathering them into one growing buffer cost
    // more in copies and fresh pages than the write itself.
    std::vector<uint8_t> buffer;
    int failed = 0;
    for (size_t i = 0; i < blocks.size();) {
        size_t j = i + 1;
        int64_t end = blocks[i].position + blocks[i].length;
        while (j < blocks.size() && blocks[j].position == end) end += blocks[j++].length;
        file_written();
        bool written = st->file != kNoFile && seek_to(st->file, blocks[i].position);
        const auto flush = [&] {
            if (written && !buffer.empty())
                written = file_write(st->file, buffer.data(), static_cast<uint32_t>(buffer.size())) ==
                          static_cast<int32_t>(buffer.size());
            buffer.clear();
        };
        for (size_t k = i; k < j && written; ++k) {
            const uint8_t* data = blocks[k].binding->data.data();
            const auto length = static_cast<size_t>(blocks[k].length);
            if (length >= kHeldWriteBytes) {
                flush();
                if (written) written = file_write(st->file, data, blocks[k].length) == blocks[k].length;
                continue;
            }
            if (buffer.size() + length > kHeldWriteBytes) flush();
            if (buffer.capacity() < kHeldWriteBytes) buffer.reserve(kHeldWriteBytes);
            buffer.insert(buffer.end(), data, data + length);
        }
        flush();
        for (size_t k = i; k < j; ++k) {
            if (written)
                note_in_file(blocks[k].binding, blocks[k].length);
            else
                blocks[k].binding->held = true;
        }
        if (!written) failed = -99;
        i = j;
    }
    if (failed != 0)
        for (auto& [id, b] : st->bound)
            if (b.held) st->held.push_back(id);
    return failed;
}

// The aux data records of the current drawing's aux pages, in page order. A record is
// found again by its page and offset while it still lies there, else by its id, since a
// type may change the store while it is notified.
struct aux_slot {
    int page;
    int offset;
    object_id id;
};

std::vector<aux_slot> aux_slots() {
    std::vector<aux_slot> slots;
    krd* d = cur_krd;
    if (d == nullptr || d->pages == nullptr || cur_settings == nullptr) return slots;
    const int last = cur_settings->highest_page < kMaxPages ? cur_settings->highest_page : kMaxPages - 1;
    for (int p = 0; p <= last; ++p) {
        const page_entry* pe = &d->pages[p];
        if (pe->layer < 0) break;
        if (pe->layer > 0 || !page_kind_is_aux(pe->kind) || pe->buffer == nullptr || pe->used <= 0) continue;
        for (int at = 0; at + kObjHeaderBytes <= pe->used;) {
            const auto* h = reinterpret_cast<const object_header*>(pe->buffer + at);
            if (h->segid == 0 || h->bytecn < kObjHeaderBytes) break;
            if (h->type == KIND_AUX_DATA) slots.push_back({p, at, h->segid});
            at += h->bytecn;
        }
    }
    return slots;
}

object_header* refetch(const aux_slot& s) {
    const page_entry* pe = cur_krd != nullptr && cur_krd->pages != nullptr ? &cur_krd->pages[s.page] : nullptr;
    if (pe != nullptr && pe->buffer != nullptr && s.offset + kObjHeaderBytes <= pe->used) {
        auto* h = reinterpret_cast<object_header*>(pe->buffer + s.offset);
        if (h->segid == s.id && h->type == KIND_AUX_DATA && h->bytecn >= kObjHeaderBytes &&
            s.offset + h->bytecn <= pe->used) {
            page_extents_drop(cur_krd, s.page);  // handed out for writing
            return h;
        }
    }
    object_header* h = objid_is_stored(s.id) ? record_of_id(s.id) : nullptr;
    return (h != nullptr && h->type == KIND_AUX_DATA) ? h : nullptr;
}

bool live(const object_header* h) { return (h->flags & (OBJ_DELETED | OBJ_PURGE)) == 0; }

aux_stream memory_stream(uint8_t* cursor = nullptr, uint8_t* end = nullptr) { return aux_stream{0, 0, cursor, end}; }

int16_t answer_of(int32_t result) { return static_cast<int16_t>(result); }

void drop_mark(object_header* h) { h->flags = static_cast<int16_t>(h->flags | OBJ_PURGE); }

// Copies `count` bytes from where `from` stands to where `to` stands. A large section (an
// embedded file of hundreds of megabytes) goes in blocks of a megabyte, not in as many
// small reads and writes as the shared buffer would take; the shared buffer serves when
// that block cannot be had. Into a file that is synced when complete (the drawing being
// saved), every 8 MB copied goes to the disk at once and leaves the cache behind it; the
// work file, which may never need the disk, is left to the system.
bool copy_section(int32_t from, int32_t to, int64_t count, bool write_behind = false) {
    constexpr int64_t kWriteBehind = int64_t{8} << 20;
    constexpr int64_t kLargeBlock = int64_t{1} << 20;
    uint8_t local[kIoBufferSize];
    uint8_t* buffer = app->io_buffer != nullptr ? app->io_buffer : local;
    int64_t block = kIoBufferSize;
    std::unique_ptr<uint8_t[]> large;
    if (count > kIoBufferSize) {
        block = std::min(count, kLargeBlock);
        large.reset(new (std::nothrow) uint8_t[static_cast<size_t>(block)]);
        if (large != nullptr) {
            buffer = large.get();
        } else {
            block = kIoBufferSize;
        }
    }
    for (int64_t done = 0; done < count;) {
        const auto chunk = static_cast<int32_t>(std::min(count - done, block));
        if (file_read(from, buffer, static_cast<uint32_t>(chunk)) != chunk) return false;
        if (file_write(to, buffer, static_cast<uint32_t>(chunk)) != chunk) return false;
        if (write_behind && (done + chunk) / kWriteBehind != done / kWriteBehind)
            kr::file_write_behind(HANDLE(static_cast<uint32_t>(to)));
        done += chunk;
    }
    return true;
}

// Where a dynamic record's extra data lies, from its start to the next thing the aux file
// holds: what its type wrote there at the last save. Empty (from == to) when none.
struct extra_range {
    int64_t from = 0, to = 0;
};
extra_range extra_of(aux_drawing_state* st, const aux_record* head, const std::set<int64_t>& starts, int64_t end) {
    const int64_t from = extra_start(head);
    if (st->file == kNoFile || head->position < 0 || from < 0 || from >= end) return {};
    auto next = starts.upper_bound(from);
    return {from, next != starts.end() && *next < end ? *next : end};
}

int64_t stream_position(const aux_stream* stream) {
    if (stream->file != 0) {
        const uint32_t at = file_seek(stream->file, 0, 1);
        return at == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(at);
    }
    return stream->cursor != nullptr ? reinterpret_cast<intptr_t>(stream->cursor) : -1;
}

// The writer gives exactly `count` bytes into the stream, or the write failed.
bool write_exactly(aux_stream* stream, const aux_extra_later& later, int64_t count) {
    const int64_t before = stream_position(stream);
    if (before < 0 || !later.write || !later.write(stream)) return false;
    return stream_position(stream) == before + count;
}

// Keeps the place of `count` bytes at `at` in the aux file for the writer, the file grown
// over it when it ends sooner (a hole: no bytes written, no page cached).
bool defer_at(aux_drawing_state* st, int64_t at, int64_t count, const aux_extra_later& later) {
    if (st->file == kNoFile || at < 0 || count <= 0 || at + count > 0x7FFFFFFF) return false;
    const int64_t end = file_end(st->file);
    if (end < 0) return false;
    file_written();
    file_epoch_bump();
    if (end < at + count) file_truncate(st->file, static_cast<uint32_t>(at + count));
    if (!seek_to(st->file, at + count)) return false;
    auto& list = st->deferred;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const aux_deferred& d) { return d.at < at + count && at < d.at + d.count; }),
               list.end());
    const auto place = std::find_if(list.begin(), list.end(), [&](const aux_deferred& d) { return d.at > at; });
    list.insert(place, aux_deferred{at, count, later});
    return true;
}

// What was kept from `at` on is given up (the file is cut there).
void drop_deferred_from(aux_drawing_state* st, int64_t at) {
    auto& list = st->deferred;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const aux_deferred& d) { return d.at + d.count > at; }),
               list.end());
}

// The places kept are filled with their bytes, for a reader of the aux file itself. False
// when a writer failed (its place then reads as zeros).
bool write_deferred(aux_drawing_state* st) {
    if (st == nullptr || st->deferred.empty()) return true;
    bool ok = st->file != kNoFile;
    file_written();
    file_epoch_bump();
    for (const aux_deferred& d : st->deferred) {
        aux_stream stream{0, st->file, nullptr, nullptr};
        ok = ok && seek_to(st->file, d.at) && write_exactly(&stream, d.later, d.count);
    }
    st->deferred.clear();
    return ok;
}

// The aux file before a save rebuilt it beside: read from, then removed.
struct aux_old_file {
    int32_t file = kNoFile;
    char path[kPathSize] = {};
    std::vector<aux_deferred> deferred;
};

// The old file is the drawing's again, as before the rebuild began (the new one, if any,
// already let go).
void take_back(aux_drawing_state* st, aux_old_file& old) {
    st->file = old.file;
    std::memcpy(st->path, old.path, sizeof st->path);
    st->deferred = std::move(old.deferred);
    if (old.file != kNoFile) st->generation--;
}

// Copies a record's extra data from the old file to the end of the new one: the bytes it
// holds moved in blocks, places kept for a writer kept again (their length as it stands).
bool copy_extra(aux_drawing_state* st, const aux_old_file& old, extra_range range) {
    int64_t from = range.from;
    const auto copy_to = [&](int64_t to) {
        if (to <= from) return true;
        const int64_t end = file_end(st->file);
        return end >= 0 && seek_to(old.file, from) && seek_to(st->file, end) && copy_section(old.file, st->file, to - from);
    };
    file_written();
    for (const aux_deferred& d : old.deferred) {
        if (d.at + d.count <= range.from || d.at >= range.to) continue;
        if (d.at < from || !copy_to(d.at)) return false;
        const int64_t count = d.later.size ? d.later.size() : -1;
        const int64_t end = file_end(st->file);
        if (count <= 0 || end < 0 || !defer_at(st, end, count, d.later)) return false;
        from = d.at + d.count;
    }
    return copy_to(range.to);
}

// The save: the aux file is rebuilt in record order, beside the old one, which stays whole
// until the new one is made: the data of every record that is not inline (bound to a type
// or not, deleted or not) is read first, and the extra data that dynamic types wrote at
// the last save is left in the old file. Each type is then asked to write its extra data
// anew; a record whose type is not bound, or every record behind a type that refused the
// save, gets back what it had, copied across file to file (never gathered in memory: an
// embedded file may be a gigabyte). When the new file cannot take a record's bytes (a full
// disk), the old file stays the drawing's with every record's place in it, and the save
// fails: nothing is carried into a later save without its data.
int32_t broadcast_save(aux_drawing_state* st, const std::vector<aux_slot>& slots) {
    file_written();
    file_epoch_bump();
    const int64_t end = st->file != kNoFile ? file_end(st->file) : 0;
    std::set<int64_t> starts;
    for (const aux_slot& s : slots)
        if (const object_header* h = refetch(s))
            if (const aux_record* head = aux_head(h); head != nullptr && head->position >= 0) {
                starts.insert(head->position);
                if (!is_inline(head)) starts.insert(static_cast<int64_t>(head->position) + head->length);
            }
    std::vector<extra_range> extras(slots.size());
    for (size_t k = 0; k < slots.size(); ++k) {
        object_header* h = refetch(slots[k]);
        aux_record* head = h != nullptr ? aux_head(h) : nullptr;
        if (head == nullptr) continue;
        uint8_t* data = nullptr;
        if (!is_inline(head)) aux_load_data(h, &data);
        if (head->flags & AUX_DYNAMIC) extras[k] = extra_of(st, head, starts, end);
    }
    file_written();
    aux_old_file old;
    if (st->file != kNoFile) {
        old.file = st->file;
        std::memcpy(old.path, st->path, sizeof old.path);
        old.deferred = std::move(st->deferred);
        st->deferred.clear();
        st->file = kNoFile;
        st->generation++;
        if (aux_temp_file(1) == kNoFile) {
            // No room beside it: the old file stays the drawing's, untouched.
            take_back(st, old);
            return KRO_ERROR;
        }
    }

    std::vector<int32_t> places(slots.size(), -1);  // each record's place in the old file
    for (size_t k = 0; k < slots.size(); ++k)
        if (const object_header* h = refetch(slots[k]))
            if (const aux_record* head = aux_head(h)) places[k] = head->position;
    bool refused = false, unwritten = false;
    for (size_t k = 0; k < slots.size() && !unwritten; ++k) {
        object_header* h = refetch(slots[k]);
        aux_record* head = h != nullptr ? aux_head(h) : nullptr;
        if (head == nullptr) continue;
        const object_id id = h->segid;
        if (!is_inline(head)) {
            aux_binding* b = binding_of(id, false);
            head->position = (b != nullptr && b->loaded) ? append_to_file(st, b->data.data(), head->length) : -1;
            if (b != nullptr && b->loaded && head->position < 0) {
                unwritten = true;
                break;
            }
        }
        aux_type* type = live(h) ? aux_record_type(h) : nullptr;
        if (!live(h)) {
            if (aux_binding* b = binding_of(id, false)) {
                b->type = nullptr;
                b->tried = false;
            }
        }
        const bool ask = !refused && type != nullptr && type->notify != nullptr;
        if (!(head->flags & AUX_DYNAMIC)) {
            if (!ask) continue;
            uint8_t* data = nullptr;
            aux_load_data(h, &data);
            aux_stream stream = memory_stream();
            const int16_t answer = answer_of(type->notify(AUX_EVENT_SAVE, id, data, &stream));
            if (answer == KRO_ERROR) refused = true;
            if (answer == AUX_ANSWER_DROP && (h = refetch(slots[k])) != nullptr) drop_mark(h);
            continue;
        }
        if (st->file == kNoFile && aux_temp_file(1) == kNoFile) {
            unwritten = true;
            break;
        }
        const int64_t start = file_end(st->file);
        if (start < 0) {
            unwritten = true;
            break;
        }
        if (is_inline(head)) head->position = static_cast<int32_t>(start);
        bool restore = !ask;
        if (ask) {
            uint8_t* data = nullptr;
            aux_load_data(h, &data);
            aux_stream stream{0, st->file, nullptr, nullptr};
            seek_to(st->file, start);
            const int16_t answer = answer_of(type->notify(AUX_EVENT_SAVE, id, data, &stream));
            if (answer == KRO_ERROR) refused = true;
            if (answer == KRO_ERROR || answer == AUX_ANSWER_KEEP) {
                file_written();
                file_truncate(st->file, static_cast<uint32_t>(start));
                drop_deferred_from(st, start);
                restore = true;
            }
            if (answer == AUX_ANSWER_DROP && (h = refetch(slots[k])) != nullptr) drop_mark(h);
        }
        if (restore && extras[k].to > extras[k].from && !copy_extra(st, old, extras[k])) unwritten = true;
    }
    file_written();
    if (unwritten) {
        // The new file is let go; the old one, untouched, is the drawing's again, and each
        // record finds its data where it was.
        if (st->file != kNoFile) file_close_remove(st->file, st->path);
        take_back(st, old);
        for (size_t k = 0; k < slots.size(); ++k)
            if (object_header* h = refetch(slots[k]))
                if (aux_record* head = aux_head(h)) head->position = places[k];
        return KRO_ERROR;
    }
    if (old.file != kNoFile) file_close_remove(old.file, old.path);
    return refused ? KRO_ERROR : KRO_OK;
}

int32_t broadcast_load(aux_drawing_state* st, const std::vector<aux_slot>& slots) {
    write_deferred(st);  // the types read their extra data from the file itself
    for (const aux_slot& s : slots) {
        object_header* h = refetch(s);
        aux_record* head = h != nullptr ? aux_head(h) : nullptr;
        if (head == nullptr) continue;
        head->type_word = head->data_word = 0;
        binding_forget(h->segid);
        if (!live(h)) continue;
        aux_type* type = aux_record_type(h);
        if (type == nullptr) continue;
        uint8_t* data = nullptr;
        if (aux_load_data(h, &data) != 0 || type->notify == nullptr) continue;
        aux_stream stream = memory_stream();
        if (head->flags & AUX_DYNAMIC) {
            if (st->file == kNoFile) aux_temp_file(1);
            stream.file = st->file;
            const int64_t from = head->position >= 0 ? extra_start(head) : file_end(st->file);
            seek_to(st->file, from >= 0 ? from : 0);
        }
        const object_id id = h->segid;
        if (answer_of(type->notify(AUX_EVENT_LOAD, id, data, &stream)) == AUX_ANSWER_DROP &&
            (h = refetch(s)) != nullptr)
            drop_mark(h);
    }
    if (cadaux_builtin.has_links && cadaux_builtin.has_links()) cadaux_builtin.update_links();
    return KRO_OK;
}

int32_t broadcast_other(int event, const std::vector<aux_slot>& slots) {
    for (const aux_slot& s : slots) {
        object_header* h = refetch(s);
        aux_record* head = h != nullptr ? aux_head(h) : nullptr;
        if (head == nullptr) continue;
        if (!live(h)) {
            binding_forget(h->segid);
            continue;
        }
        aux_type* type = aux_record_type(h);
        if (type != nullptr && type->notify != nullptr) {
            uint8_t* data = nullptr;
            aux_load_data(h, &data);
            aux_stream stream = memory_stream();
            const int16_t answer = answer_of(type->notify(static_cast<int16_t>(event), h->segid, data, &stream));
            if (event == AUX_EVENT_CLOSE_QUERY && answer == KRO_ABORT) return KRO_ABORT;
        }
        if (event == AUX_EVENT_CLEAR && (h = refetch(s)) != nullptr) aux_free_data(h);
    }
    return KRO_OK;
}

}  // namespace

// ---- Records and the aux file --------------------------------------------------------

aux_record* aux_head(object_header* record) {
    return const_cast<aux_record*>(aux_head(static_cast<const object_header*>(record)));
}

const aux_record* aux_head(const object_header* record) {
    if (record == nullptr || record->bytecn < kObjHeaderBytes + kAuxHeadBytes) return nullptr;
    const auto* head = reinterpret_cast<const aux_record*>(obj_data(record));
    if (head->length < 0) return nullptr;
    if (is_inline(head) && head->length > record->bytecn - kObjHeaderBytes - kAuxHeadBytes) return nullptr;
    return head;
}

aux_type* aux_record_type(object_header* record) {
    const aux_record* head = aux_head(record);
    if (head == nullptr) return nullptr;
    aux_binding* b = binding_of(record->segid, true);
    if (b == nullptr) return nullptr;
    if (!b->tried) {
        b->tried = true;
        char name[kAuxTypeNameMax + 1];
        aux_type_name_cut(head->name, name);
        b->type = aux_type_find(name);
    }
    return b->type;
}

int aux_load_data(object_header* record, uint8_t** data) {
    *data = nullptr;
    aux_record* head = aux_head(record);
    if (head == nullptr) return -99;
    if (is_inline(head)) {
        *data = reinterpret_cast<uint8_t*>(head) + kAuxHeadBytes;
        return 0;
    }
    aux_binding* b = binding_of(record->segid, true);
    if (b == nullptr) return -99;
    if (!b->loaded) {
        aux_drawing_state* st = state();
        if (head->length > 0 && (head->position < 0 || st->file == kNoFile)) return -99;
        // Data running past the file's end comes short and is refused so: asking the file
        // for its end first would cost a drawing of many records two more calls each.
        std::vector<uint8_t> bytes(static_cast<size_t>(head->length) + 1);  // never an empty buffer
        if (head->length > 0 && !read_data(st, head->position, bytes.data(), head->length)) return -99;
        b->data = std::move(bytes);
        b->loaded = true;
        note_in_file(b, head->length);
    }
    *data = b->data.data();
    return 0;
}

void aux_free_data(object_header* record) {
    const aux_record* head = aux_head(record);
    if (head == nullptr || is_inline(head)) return;
    write_held(state(false));
    if (aux_binding* b = binding_of(record->segid, false)) {
        b->data = std::vector<uint8_t>();
        b->loaded = false;
    }
}

int aux_store_new(object_header* record, const void* data) {
    aux_record* head = aux_head(record);
    if (head == nullptr || is_inline(head)) return -99;
    aux_binding* b = binding_of(record->segid, true);
    if (b == nullptr) return -99;
    b->data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + head->length);
    b->data.push_back(0);
    b->loaded = true;
    head->position = -1;
    if (aux_store_block(record) != 0) {
        aux_free_data(record);
        return -99;
    }
    return 0;
}

int aux_store_block(object_header* record) {
    aux_record* head = aux_head(record);
    aux_binding* b = head != nullptr ? binding_of(record->segid, false) : nullptr;
    if (head == nullptr || is_inline(head) || b == nullptr || !b->loaded) return -99;
    aux_drawing_state* st = state();
    if (head->position < 0) {
        b->held = false;  // what waited for the old place is written here
        const int32_t at = append_to_file(st, b->data.data(), head->length);
        if (at < 0) return -99;
        head->position = at;
        note_in_file(b, head->length);
        return 0;
    }
    if (st->hold > 0 && st->file != kNoFile) {
        if (!b->held) st->held.push_back(record->segid);
        b->held = true;
        return 0;
    }
    b->in_file = 0;
    if (st->file == kNoFile || !seek_to(st->file, head->position)) return -99;
    file_written();
    if (head->length > 0 && file_write(st->file, b->data.data(), static_cast<uint32_t>(head->length)) != head->length)
        return -99;
    note_in_file(b, head->length);
    return 0;
}

int32_t aux_temp_file(int open) {
    aux_drawing_state* st = state(open != 0);
    if (st == nullptr) return kNoFile;
    file_written();
    file_epoch_bump();
    st->held.clear();  // the file is emptied or goes: nothing of it is written again
    st->deferred.clear();
    for (auto& [id, b] : st->bound) b.held = false;
    if (!open) {
        if (st->file != kNoFile) file_close_remove(st->file, st->path);
        st->file = kNoFile;
        return kNoFile;
    }
    if (st->file != kNoFile) {
        file_truncate(st->file, 0);
        return st->file;
    }
    const char* tag = st->generation % 2 == 0 ? "AUX" : "AUY";
    if (drawing_temp_path(cur_krd, TEMP_FOLDER_WORK_FILES, tag, st->path) != 0) return kNoFile;
    st->file = kropen(st->path, kOpenCreate, kShareDenyWrite, 0);
    return st->file;
}

int32_t aux_file_handle() {
    aux_drawing_state* st = state(false);
    write_held(st);
    write_deferred(st);
    file_written();  // whoever asks may write to it
    file_epoch_bump();
    return st != nullptr ? st->file : kNoFile;
}


int aux_section_copy(int save, int32_t file, int32_t position, int32_t* size) {
    if (save) {
        *size = 0;
        aux_drawing_state* st = state(false);
        if (st == nullptr || st->file == kNoFile) return 0;
        if (write_held(st) != 0) return -99;
        const int64_t total = file_end(st->file);
        if (total < 0 || total > 0x7FFFFFFF || !seek_to(st->file, 0) || !seek_to(file, position)) return -99;
        // The places kept for a writer get their bytes here, straight into the drawing.
        int64_t from = 0;
        for (const aux_deferred& d : st->deferred) {
            if (d.at < from || d.at + d.count > total || !copy_section(st->file, file, d.at - from, true)) return -99;
            aux_stream out{0, file, nullptr, nullptr};
            if (!write_exactly(&out, d.later, d.count)) return -99;
            from = d.at + d.count;
            if (!seek_to(st->file, from)) return -99;
        }
        if (!copy_section(st->file, file, total - from, true)) return -99;
        *size = static_cast<int32_t>(total);
        return 0;
    }
    // A load replaces whatever aux data the drawing held.
    aux_temp_file(0);
    if (aux_drawing_state* st = state(false)) st->bound.clear();
    if (aux_temp_file(1) == kNoFile) return -99;
    const int32_t aux = aux_file_handle();
    if (*size < 0 || !seek_to(file, position)) return -99;
    file_written();
    return copy_section(file, aux, *size) ? 0 : -99;
}

int32_t aux_broadcast(int event) {
    if (cur_krd == nullptr) return KRO_OK;
    write_held(state(false));
    const std::vector<aux_slot> slots = aux_slots();
    int32_t result = KRO_OK;
    if (event == AUX_EVENT_SAVE) {
        result = broadcast_save(state(), slots);
    } else if (event == AUX_EVENT_LOAD) {
        result = broadcast_load(state(), slots);
    } else {
        if (event == AUX_EVENT_CLEAR && state(false) == nullptr && slots.empty()) return KRO_OK;
        result = broadcast_other(event, slots);
    }
    if (event == AUX_EVENT_CLEAR) {
        if (cadaux_builtin.has_links && cadaux_builtin.has_links()) cadaux_builtin.forget_links();
        aux_state_free(cur_krd);
    }
    return result;
}

int32_t aux_notify_object(object_header* record, int event) {
    write_held(state(false));
    aux_type* type = aux_record_type(record);
    int32_t answer = KRO_OK;
    if (type != nullptr && type->notify != nullptr) {
        uint8_t* data = nullptr;
        aux_load_data(record, &data);
        aux_stream stream = memory_stream();
        answer = answer_of(type->notify(static_cast<int16_t>(event), record->segid, data, &stream));
    }
    // A deleted object's record is about to be cut out of its page.
    if (event == AUX_EVENT_DELETED) binding_forget(record->segid);
    return answer;
}

void aux_hold_writes() {
    if (aux_drawing_state* st = state()) st->hold++;
}

int aux_release_writes() {
    aux_drawing_state* st = state(false);
    if (st == nullptr || st->hold <= 0) return 0;
    if (--st->hold > 0) return 0;
    return write_held(st);
}

void aux_state_free(krd* drawing) {
    auto* st = static_cast<aux_drawing_state*>(drawing != nullptr ? drawing->aux_state : nullptr);
    if (st == nullptr) return;
    if (st->file != kNoFile) file_close_remove(st->file, st->path);
    file_written();
    file_epoch_bump();
    delete st;
    drawing->aux_state = nullptr;
}

// ---- Streams and blocks -----------------------------------------------------------------

extern "C" int32_t aux_stream_read(aux_stream* stream, void* buffer, int32_t count) {
    if (stream == nullptr || count < 0) return 0;
    if (count == 0) return 0;
    if (stream->file != 0) return file_read(stream->file, buffer, static_cast<uint32_t>(count)) == count ? count : 0;
    if (stream->cursor == nullptr || (stream->end != nullptr && stream->end - stream->cursor < count)) return 0;
    std::memcpy(buffer, stream->cursor, static_cast<size_t>(count));
    stream->cursor += count;
    return count;
}

extern "C" int32_t aux_stream_write(aux_stream* stream, const void* buffer, int32_t count) {
    if (stream == nullptr || count <= 0) return 0;
    if (stream->file != 0) {
        file_written();  // a type writes its extra data into the aux file
        file_epoch_bump();
        // A large write (an embedded file going into the drawing) goes in pieces, the disk
        // asked to start on each: the drawing's sync at the end then waits for the last
        // pieces only, and the written pages neither pile up dirty nor fill the cache.
        constexpr int32_t kPiece = 8 << 20;
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        for (int32_t done = 0; done < count;) {
            const int32_t n = std::min(kPiece, count - done);
            if (file_write(stream->file, bytes + done, static_cast<uint32_t>(n)) != n) return 0;
            done += n;
            if (count > kPiece) kr::file_write_behind(HANDLE(static_cast<uint32_t>(stream->file)));
        }
        return count;
    }
    if (stream->cursor == nullptr || (stream->end != nullptr && stream->end - stream->cursor < count)) return 0;
    std::memcpy(stream->cursor, buffer, static_cast<size_t>(count));
    stream->cursor += count;
    return count;
}

int32_t aux_stream_write_later(aux_stream* stream, const aux_extra_later& later) {
    const int64_t count = later.size ? later.size() : -1;
    if (stream == nullptr || count <= 0 || count > 0x7FFFFFFF) return 0;
    aux_drawing_state* st = state(false);
    if (stream->file != 0 && st != nullptr && stream->file == st->file) {
        const int64_t at = stream_position(stream);
        return defer_at(st, at, count, later) ? static_cast<int32_t>(count) : 0;
    }
    return write_exactly(stream, later, count) ? static_cast<int32_t>(count) : 0;
}

int aux_write_block(int32_t file, object_id id, object_header* record) {
    const aux_record* head = aux_head(record);
    uint8_t* data = nullptr;
    if (head == nullptr || aux_load_data(record, &data) != 0) return -99;
    aux_record out = *head;
    out.type_word = out.data_word = 0;
    const int32_t length = head->length;
    const bool dynamic = (head->flags & AUX_DYNAMIC) != 0;
    if (file_write(file, &out, kAuxHeadBytes) != kAuxHeadBytes) return -99;
    if (length > 0 && file_write(file, data, static_cast<uint32_t>(length)) != length) return -99;
    aux_type* type = dynamic ? aux_record_type(record) : nullptr;
    if (type != nullptr && type->notify != nullptr) {
        aux_stream stream{0, file, nullptr, nullptr};
        type->notify(AUX_EVENT_SAVE, id, data, &stream);
    }
    return 0;
}

object_id aux_read_block(aux_stream* stream, int page_kind) {
    aux_record head;
    if (aux_stream_read(stream, &head, kAuxHeadBytes) != kAuxHeadBytes) return kStoreOff;
    if (head.length < 0) return kStoreOff;
    int32_t flags = head.flags;
    if (page_kind == PAGE_AUX_TYPED || page_kind == PAGE_AUX_TYPED_3D) flags |= AUX_TMPPAGE;
    char name[kAuxTypeNameMax + 1];
    aux_type_name_cut(head.name, name);
    const uint8_t* data = nullptr;
    std::vector<uint8_t> copy;
    if (stream->file != 0) {
        copy.resize(static_cast<size_t>(head.length) + 1);
        if (head.length > 0 && aux_stream_read(stream, copy.data(), head.length) != head.length) return kStoreOff;
        data = copy.data();
    } else {
        if (stream->cursor == nullptr || (stream->end != nullptr && stream->end - stream->cursor < head.length))
            return kStoreOff;
        data = stream->cursor;
        stream->cursor += head.length;
    }
    aux_create_event = 0;
    const object_id id = aux_create_object(name, data, head.length, flags, page_kind <= PAGE_LAYER_3D ? 10 : 11);
    if (id == KRO_ERROR) return 0;
    object_header* h = record_of_id(id);
    aux_record* made = aux_head(h);
    if (made == nullptr) return kStoreOff;
    made->copy_index = head.copy_index;
    uint8_t* bytes = nullptr;
    aux_load_data(h, &bytes);
    aux_type* type = aux_record_type(h);
    if (type != nullptr && type->notify != nullptr) type->notify(AUX_EVENT_LOAD, id, bytes, stream);
    if ((h = record_of_id(id)) != nullptr) obj_mark_modified(h);
    return id;
}

// ---- Making, reading and editing ----------------------------------------------------------

object_id aux_create_object(const char* name, const void* data, int32_t count, int32_t flags, int16_t type) {
    const int16_t event = aux_create_event;
    aux_create_event = AUX_EVENT_NEW;
    if (name == nullptr || count < 0 || (count > 0 && data == nullptr) || cur_krd == nullptr) return KRO_ERROR;
    char cut[kAuxTypeNameMax + 1];
    aux_type_name_cut(name, cut);
    aux_type* aux = aux_type_find(cut);
    if (aux == nullptr) return KRO_ERROR;

    aux_record head{};
    head.length = count;
    head.position = -1;
    head.flags = flags & ~AUX_DWGPAGE;
    std::memcpy(head.name, cut, sizeof cut);
    bool in_record = false;
    if (!(flags & AUX_NODWGPAGE)) {
        if (count + kObjHeaderBytes + kAuxHeadBytes <= kAuxInlineLimit) {
            in_record = true;
            head.flags |= AUX_DWGPAGE;
        } else if (flags & AUX_DYNAMIC) {
            return KRO_ERROR;
        }
    }
    const int page_kind = (type == 10 ? PAGE_AUX : PAGE_AUX_3D) + ((flags & AUX_TMPPAGE) ? 1000 : 0);
    app->current_point[0] = 0;
    app->current_point[1] = 0;
    int32_t temp = 0;
    if (obj_begin_checked(KIND_AUX_DATA, 0, page_kind, &temp) != 0) return KRO_ERROR;
    bool built = obj_append_data(temp, &head, kAuxHeadBytes) == 0;
    if (built && in_record && count > 0) built = obj_append_data(temp, data, count) == 0;
    if (built && !in_record) built = aux_store_new(record_of_id(temp), data) == 0;
    if (!built) {
        binding_forget(temp);
        obj_end(temp, 0, 0, 0);
        return KRO_ERROR;
    }
    object_id id = 0;
    const int ended = obj_end_and_draw(temp, &id, 1, 0);
    aux_drawing_state* st = state();
    auto taken = st->bound.extract(temp);
    if (ended != 0 || id == 0 || id == kStoreOff) return KRO_ERROR;
    aux_binding& b = st->bound[id];
    if (!taken.empty()) b = std::move(taken.mapped());
    b.type = aux;
    b.tried = true;
    if (event == 0) return id;

    object_header* h = record_of_id(id);
    uint8_t* bytes = nullptr;
    if (h == nullptr || aux_load_data(h, &bytes) != 0) return KRO_ERROR;
    if (aux->notify != nullptr) {
        aux_stream stream = memory_stream();
        if (answer_of(aux->notify(event, id, bytes, &stream)) == KRO_ERROR) {
            if ((h = record_of_id(id)) != nullptr) {
                aux_record* made = aux_head(h);
                if (made != nullptr) made->flags &= ~AUX_NOPACK;
                drop_mark(h);
                aux_free_data(h);
            }
            return KRO_ERROR;
        }
    }
    if ((h = record_of_id(id)) != nullptr) obj_mark_modified(h);
    return id;
}

extern "C" int32_t KroObjCreateAux(const KRO_AUX_DEFN* definition) {
    if (definition == nullptr) return KRO_ERROR;
    // The name and the data are global memory blocks named by their handles; a number
    // that names none, or a block shorter than the count, is refused.
    if (definition->cnt < 0) return KRO_ERROR;
    const char* name = api_address_text(definition->name);
    const void* data = definition->cnt == 0 && definition->dataptr == 0
                           ? nullptr
                           : api_address_resolve(definition->dataptr, static_cast<uint32_t>(definition->cnt));
    if (name == nullptr || (definition->cnt > 0 && data == nullptr)) return KRO_ERROR;
    return aux_create_object(name, data, definition->cnt, definition->flags, definition->type);
}

extern "C" int32_t KroGetAuxData(int32_t id, char* name, void* data, int32_t length) {
    object_header* h = record_of_id(id);
    if (h == nullptr || h->type != KIND_AUX_DATA || (h->flags & (OBJ_DELETED | OBJ_PURGE))) return 0;
    const aux_record* head = aux_head(h);
    if (head == nullptr) return 0;
    if (name != nullptr) aux_type_name_cut(head->name, name);
    uint8_t* bytes = nullptr;
    if (aux_load_data(h, &bytes) != 0) return 0;
    const int32_t n = length < head->length ? (length > 0 ? length : 0) : head->length;
    if (!api_array_fits(data, n, 1)) return 0;
    if (n > 0 && data != nullptr) std::memcpy(data, bytes, static_cast<size_t>(n));
    return n;
}

extern "C" int32_t KroEditAuxData(int32_t id, const void* data, int32_t length) {
    object_header* h = record_of_id(id);
    if (h == nullptr || h->type != KIND_AUX_DATA || length < 0 || (length > 0 && data == nullptr)) return 0;
    aux_record* head = aux_head(h);
    uint8_t* bytes = nullptr;
    if (head == nullptr || aux_load_data(h, &bytes) != 0) return 0;
    int32_t stored = 0;
    if (is_inline(head)) {
        // The record cannot grow in its page: longer data is cut to the stored length.
        stored = length < head->length ? length : head->length;
        if (stored > 0) std::memmove(bytes, data, static_cast<size_t>(stored));
    } else if (length > head->length) {
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
        const int32_t old_length = head->length, old_position = head->position;
        head->length = length;
        if (aux_store_new(h, copy.data()) != 0) {
            // The old block is still in the file where it was.
            head->length = old_length;
            head->position = old_position;
            return 0;
        }
        stored = length;
    } else {
        // A regeneration mostly gives a record the bytes it has: those need no write when
        // the file is known to hold them already (the block has its place, nothing waits,
        // the last write did not fail, nobody else wrote to the file since, and the bytes
        // hash as those last written or read there).
        const aux_binding* b = binding_of(h->segid, false);
        const bool in_file = b != nullptr && head->position >= 0 && !b->held && b->in_file == file_epoch &&
                             length == head->length &&
                             b->file_hash == bytes_hash(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
        if (length > 0 && bytes != data) std::memmove(bytes, data, static_cast<size_t>(length));
        if (!in_file && aux_store_block(h) != 0) return 0;
        stored = length;
    }
    obj_mark_modified(h);
    return stored;
}
