// The reference table and its records in the drawing file.
#include "store/ref_records.h"

#include <cstring>
#include <vector>

#include "core/drawing_parts.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"

namespace {

// Zeroing comes first because ref_entry_states_reserve chooses between a new block and a
// reallocation by whether layer_states is null. If the reservation fails, number_layers stays 0
// and the pointer stays null, which ref_table_init looks for.
void entry_new(ref_entry* e, int16_t layers) {
    std::memset(e, 0, sizeof *e);
    e->active = 1;
    e->scale = 1.0;
    e->ratio = 1.0;
    if (ref_entry_states_reserve(e, layers) == 0) e->number_layers = layers;
}

// The length word of a name: its length and the zero, or 0 for an empty name.
int16_t name_word(const char* name) {
    // The bound keeps the result, zero included, within kRefNameSize: "abc" gives 4, and a field
    // without a terminator gives kRefNameSize.
    const size_t n = strnlen(name, kRefNameSize - 1);
    return n == 0 ? 0 : static_cast<int16_t>(n + 1);
}

void put_i16(std::vector<uint8_t>& out, int16_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 2);
}

int16_t get_i16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// A name of `length` bytes (its zero included) into a 260-byte field.
bool take_name(char* field, const uint8_t* bytes, int16_t length) {
    // Clearing the whole field leaves no rest of a longer earlier name; a length of 0 thus gives
    // an empty name.
    std::memset(field, 0, kRefNameSize);
    if (length < 0 || length > kRefNameSize) return false;
    if (length > 0) {
        std::memcpy(field, bytes, static_cast<size_t>(length));
        // The last byte is forced to zero, so the field is terminated whatever the file held
        // there.
        field[length - 1] = '\0';
    }
    return true;
}

}  // namespace

// Grows the state array and never shrinks it. With room for 4 and a count of 6, 12 bytes are
// requested, states 0 to 3 are kept and 4 and 5 become selectable. On failure the entry's fields
// are unchanged; number_layers is left to the caller in either case.
int ref_entry_states_reserve(ref_entry* entry, int count) {
    if (count < 0 || count > 0x7FFF) return -99;
    const int have = entry->layer_states != nullptr ? entry->layer_states_room : 0;
    if (entry->layer_states != nullptr && count <= have) return 0;
    // A count of 0 still takes one word, so a successful call leaves layer_states non-null.
    const uint32_t bytes = static_cast<uint32_t>(count > 0 ? count : 1) * 2u;
    auto* states = static_cast<int16_t*>(entry->layer_states == nullptr ? mem_alloc(bytes)
                                                                        : mem_realloc(entry->layer_states, bytes));
    if (states == nullptr) return -99;
    for (int i = have; i < count; ++i) states[i] = kRefLayerSelectable;
    entry->layer_states = states;
    entry->layer_states_room = count;
    return 0;
}

// A negative count resets the current drawing's references and then builds a table of the minimum
// size. Any other count only makes sure of room: a table that is already large enough is left as
// it is, entries included.
int ref_table_init(int count) {
    krd* d = cur_krd;
    if (d == nullptr) return -99;
    if (count < 0) {
        ref_table_free(d);
        if (d->ref_stream_file != kNoFile) file_close(d->ref_stream_file);
        d->ref_stream_file = -1;
        if (cur_settings != nullptr) {
            cur_settings->ref_count = 0;
            cur_settings->ref_mode = 0;
            cur_settings->ref_path[0] = '\0';
        }
        count = kRefTableMinimum;
    }
    if (count < kRefTableMinimum) count = kRefTableMinimum;
    if (count > 0x7FFF) return -99;
    const int have = d->ref_table != nullptr ? d->ref_table_size : 0;
    if (count <= have) return 0;
    const uint32_t bytes = static_cast<uint32_t>(count) * sizeof(ref_entry);
    auto* table = static_cast<ref_entry*>(d->ref_table == nullptr ? mem_alloc(bytes) : mem_realloc(d->ref_table, bytes));
    if (table == nullptr) return -99;
    d->ref_table = table;
    for (int i = have; i < count; ++i) entry_new(&table[i], d->layer_count);
    // The size is set before the state arrays are checked, so that after a failure ref_table_free
    // still reaches every entry and frees the arrays that were made.
    d->ref_table_size = static_cast<int16_t>(count);
    for (int i = have; i < count; ++i)
        if (table[i].layer_states == nullptr) return -99;
    return 0;
}

// The state arrays go first, since their only pointers lie in the table. Clearing the pointer and
// size lets ref_table_init start afresh on the same drawing.
void ref_table_free(krd* drawing) {
    if (drawing->ref_table != nullptr)
        for (int i = 0; i < drawing->ref_table_size; ++i) mem_free(drawing->ref_table[i].layer_states);
    mem_free(drawing->ref_table);
    drawing->ref_table = nullptr;
    drawing->ref_table_size = 0;
}

// Each record is the fixed part, two name length words, the names with their zeros, and one word
// per layer. The size stays 0 on every failure and when there are no references.
int ref_section_write(int32_t file, int32_t* size) {
    *size = 0;
    const krd* d = cur_krd;
    const int count = cur_settings != nullptr ? cur_settings->ref_count : 0;
    if (count <= 0) return 0;
    if (d->ref_table == nullptr || count > d->ref_table_size) return -99;
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        const ref_entry& e = d->ref_table[i];
        const auto* fixed = reinterpret_cast<const uint8_t*>(&e);
        // The start of ref_entry is written as it lies in memory, so changing the order or types
        // of its leading fields changes the file format.
        out.insert(out.end(), fixed, fixed + kRefRecordFixedBytes);
        const int16_t n1 = name_word(e.file_name), n2 = name_word(e.layer_file_name);
        put_i16(out, n1);
        put_i16(out, n2);
        if (n1 > 0) {
            // The length word counts the zero: for "abc" it is 4, so three characters are copied
            // and the zero is added separately.
            out.insert(out.end(), e.file_name, e.file_name + n1 - 1);
            out.push_back(0);
        }
        if (n2 > 0) {
            out.insert(out.end(), e.layer_file_name, e.layer_file_name + n2 - 1);
            out.push_back(0);
        }
        // Exactly number_layers words are written even if the array is shorter; layers without a
        // stored state go out as hidden, which keeps the next record in step.
        for (int k = 0; k < e.number_layers; ++k)
            put_i16(out, e.layer_states != nullptr && k < e.layer_states_room ? e.layer_states[k] : kRefLayerHidden);
    }
    if (out.size() > 0x7FFFFFFF) return -99;
    if (file_write(file, out.data(), static_cast<uint32_t>(out.size())) != static_cast<int32_t>(out.size())) return -99;
    *size = static_cast<int32_t>(out.size());
    return 0;
}

// Expects ref_count to be set already, and reads the whole section into memory before parsing it.
// A failure partway returns -99 with the earlier entries already overwritten.
int ref_section_read(int32_t file, int32_t position, int32_t size) {
    const int count = cur_settings->ref_count;
    if (count <= 0) return size == 0 ? 0 : -99;
    // Every record takes at least its fixed part and two length words: a count the
    // section cannot hold is refused before any table is made for it.
    if (size <= 0 || static_cast<int64_t>(count) * (kRefRecordFixedBytes + 4) > size) return -99;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file_seek(file, position, 0) != static_cast<uint32_t>(position)) return -99;
    if (file_read(file, bytes.data(), static_cast<uint32_t>(size)) != size) return -99;
    if (ref_table_init(count) != 0) return -99;
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        ref_entry* e = &cur_krd->ref_table[i];
        // Each check subtracts the position from the size instead of adding to the position, so it
        // cannot overflow; the position never passes the end because every advance is checked
        // first.
        if (bytes.size() - at < kRefRecordFixedBytes + 4) return -99;
        const uint8_t* r = bytes.data() + at;
        std::memcpy(e, r, kRefRecordFixedBytes);  // the table's own states pointer lies beyond
        // The length words directly follow the fixed part, so the literal offsets 56 and 58 hold
        // only while kRefRecordFixedBytes is 56.
        const int16_t n1 = get_i16(r + 56), n2 = get_i16(r + 58);
        at += kRefRecordFixedBytes + 4;
        if (n1 < 0 || n2 < 0 || bytes.size() - at < static_cast<size_t>(n1) + static_cast<size_t>(n2)) return -99;
        if (!take_name(e->file_name, bytes.data() + at, n1)) return -99;
        at += static_cast<size_t>(n1);
        if (!take_name(e->layer_file_name, bytes.data() + at, n2)) return -99;
        at += static_cast<size_t>(n2);
        const int16_t layers = e->number_layers;
        if (layers < 0 || bytes.size() - at < 2u * static_cast<size_t>(layers)) return -99;
        // A reference drawing may have more layers than the array this table made.
        if (ref_entry_states_reserve(e, layers) != 0) return -99;
        std::memcpy(e->layer_states, bytes.data() + at, 2u * static_cast<size_t>(layers));
        at += 2u * static_cast<size_t>(layers);
    }
    // Leftover bytes mean that the count and the records disagree, so they fail the read too.
    return at == bytes.size() ? 0 : -99;
}

namespace {
// Both arguments are ignored: the table is made for cur_krd, which must already be the drawing
// concerned.
int references_make(krd*, int) {
    ref_table_init(-1);
    return 1;
}
const drawing_part references_part{40, references_make, 30, ref_table_free};
// Constructed during static initialization, so the part needs no explicit registering call here.
const drawing_part_registration references_registration{&references_part};
}  // namespace
