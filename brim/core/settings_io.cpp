// The settings and strings sections of a drawing file, written and read field by field
// in little-endian order whatever the machine.
#include "core/settings_io.h"

#include <cstring>

#include "core/number_entry.h"

namespace {

// The numeric fields of the settings section. Bytes outside them are stored as they
// stand (they belong to the parts that use them, or are texts).
struct numeric_field {
    // Byte offset of the first value from the start of the record. The section uses the same
    // layout, so it is also the offset in the file.
    uint16_t offset;
    uint8_t width;  // 2, 4 or 8 (a double)
    // Values that follow each other without a gap: {16, 2, 6} stands for 2-byte numbers at 16, 18,
    // 20, 22, 24 and 26.
    uint8_t count;
};

// The entries must match the layout of settings_record. A number left out of the table would be
// stored in the machine's own byte order, and a text listed here would be reversed on a big-endian
// machine.
constexpr numeric_field kSection0Fields[] = {
    {0, 4, 4},     {16, 2, 6},   {384, 4, 20},  {464, 4, 6},   {488, 2, 7},
    // the eleven 3D grids are listed below, one entry each
    {1904, 8, 3},  {1928, 4, 2}, {1936, 4, 2},  {2016, 8, 6}, {2064, 8, 1},  {2080, 8, 1},
    {2120, 4, 1},  {2128, 4, 6}, {2168, 4, 10}, {2212, 4, 3},  {2240, 4, 4},  {2308, 4, 6},
    {2344, 4, 2},  {2352, 4, 3}, {2376, 2, 1},  {2390, 2, 14}, {2420, 2, 5},  {2432, 2, 18}, {2500, 2, 9},
    {2566, 2, 20}, {2608, 2, 3}, {2630, 2, 3},  {2636, 2, 3},  {2646, 2, 3},  {2652, 2, 5},
    {2662, 2, 5},
};

// Shifting the value makes the result independent of the host's byte order: 0x0102 with width 2
// becomes the bytes 02 01.
void put_le(uint8_t* p, uint64_t v, int width) {
    for (int i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each byte is widened to 64 bits before the shift, because a shift by 32 or more would overflow
// an int.
uint64_t get_le(const uint8_t* p, int width) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// The field's value in memory, as an unsigned number of its width.
uint64_t load_native(const uint8_t* p, int width) {
    // memcpy is used because the bytes need not be aligned for the type. A double travels as its
    // bit pattern and is not converted.
    if (width == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    if (width == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The value goes through a variable of the exact width, so the low bytes are the ones stored on a
// big-endian machine too.
void store_native(uint8_t* p, uint64_t v, int width) {
    if (width == 2) {
        const uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(p, &w, 2);
    } else if (width == 4) {
        const uint32_t w = static_cast<uint32_t>(v);
        std::memcpy(p, &w, 4);
    } else {
        std::memcpy(p, &v, 8);
    }
}

// Calls fn(offset, width) once for every number of the section. Writing and reading both go
// through it, so they convert the same fields.
template <typename Fn>
void for_each_numeric(Fn fn) {
    for (const numeric_field& f : kSection0Fields)
        for (int i = 0; i < f.count; ++i) fn(f.offset + i * f.width, f.width);
    for (int g = 0; g < 11; ++g) {
        // One grid takes 40 bytes: nine 4-byte numbers, then a 2-byte one at 36, with the last two
        // bytes copied as they stand. Grid 10 starts at 1864 and ends at 1904, where the table
        // goes on.
        const int base = 1464 + 40 * g;
        for (int i = 0; i < 9; ++i) fn(base + 4 * i, 4);
        fn(base + 36, 2);
    }
}

}  // namespace

// The index of a slot is also its word in the section's offset table, so changing the order
// changes the file format.
const settings_string_slot kSettingsStrings[kSettingsStringCount] = {
    {2692, 260}, {2952, 260}, {3212, 260}, {3472, 260}, {3732, 260}, {3992, 260}, {4252, 260},
    {4512, 260}, {4772, 260}, {5032, 260}, {5292, 260}, {5552, 260}, {6332, 256},
    {6588, 32},  {6620, 32},  {6652, 32},  {6684, 32},  {6716, 32},  {6748, 32},  {6780, 32},
    {6812, 32},  {6844, 32},  {6876, 32},  {6908, 32},  {6940, 32},  {6972, 32},  {7004, 32},
    {7036, 32},  {7068, 32},  {7100, 64},  {7164, 64},  {7228, 64},  {7292, 64},  {7356, 64},
    {7420, 64},  {7484, 64},  {7548, 64},  {7612, 64},  {7676, 64},  {7740, 64},  {7804, 64},
};

void settings_section0_write(const settings_record* rec, uint8_t* out) {
    const auto* raw = reinterpret_cast<const uint8_t*>(rec);
    // Everything is copied first, texts and gaps included; the numbers are then overwritten in
    // file order.
    std::memcpy(out, raw, kSettingsSection0Size);
    for_each_numeric([&](int offset, int width) { put_le(out + offset, load_native(raw + offset, width), width); });
}

int settings_section0_read(settings_record* rec, const uint8_t* bytes, size_t size) {
    // Tested before the copy, so that a section that is too large leaves the record untouched.
    if (size > static_cast<size_t>(kSettingsRecordSize)) return -96;
    auto* raw = reinterpret_cast<uint8_t*>(rec);
    std::memcpy(raw, bytes, size);
    for_each_numeric([&](int offset, int width) {
        // A shorter section is accepted. Only numbers that lie wholly inside it are converted:
        // with 2500 bytes, the number at 2498 is and the one at 2500 is not.
        if (static_cast<size_t>(offset + width) <= size) store_native(raw + offset, get_le(bytes + offset, width), width);
    });
    return 0;
}

void settings_symbol_place_check(settings_record* rec) {
    auto scale = [](double* v) {
        // The test is written as a negation so that a NaN, for which every comparison fails, is
        // replaced as well.
        if (!(*v >= 0.001 && *v <= 1000.0)) *v = 1.0;
    };
    auto angle = [](double* v) {
        if (!(*v >= 0.0 && *v <= 360.0)) *v = 0.0;
    };
    for (double& v : rec->symbol_scale_2d) scale(&v);
    for (double& v : rec->symbol_scale_3d) scale(&v);
    angle(&rec->symbol_rotation_2d);
    for (double& v : rec->symbol_rotation_3d) angle(&v);
}

void settings_display_form_check(settings_record* rec) { rec->scaled_units = display_form_stored(rec->scaled_units); }

std::vector<uint8_t> settings_section4_build(const settings_record* rec) {
    const auto* raw = reinterpret_cast<const uint8_t*>(rec);
    std::vector<uint8_t> out(kSettingsStringTableSize, 0);
    for (int k = 0; k < kSettingsStringCount; ++k) {
        const settings_string_slot& s = kSettingsStrings[k];
        const char* text = reinterpret_cast<const char*>(raw + s.offset);
        const size_t len = strnlen(text, s.size - 1u);  // a slot without its zero is cut
        // The offset is taken before the text is appended, so it points at the text's first byte.
        // The first text starts right behind the table, at 168, and an empty text still takes one
        // byte for its zero.
        put_le(out.data() + 4 * k, out.size(), 4);
        out.insert(out.end(), text, text + len);
        out.push_back(0);
    }
    return out;  // word 41 stays 0
}

int settings_section4_read(settings_record* rec, const uint8_t* bytes, size_t size) {
    if (size < static_cast<size_t>(kSettingsStringTableSize)) return -96;
    // Check the whole table before anything is copied, so that a damaged section leaves
    // the record as it was.
    uint32_t offsets[kSettingsStringCount];
    for (int k = 0; k < kSettingsStringCount; ++k) {
        offsets[k] = static_cast<uint32_t>(get_le(bytes + 4 * k, 4));
        // A text must start behind the table and before the end of the section. Order and overlap
        // are not tested, so two words may point at the same text.
        if (offsets[k] < static_cast<uint32_t>(kSettingsStringTableSize) || offsets[k] >= size) return -96;
        // With a zero found before the end, the strnlen below cannot run out of the section.
        if (std::memchr(bytes + offsets[k], 0, size - offsets[k]) == nullptr) return -96;
    }
    auto* raw = reinterpret_cast<uint8_t*>(rec);
    for (int k = 0; k < kSettingsStringCount; ++k) {
        const settings_string_slot& s = kSettingsStrings[k];
        const char* text = reinterpret_cast<const char*>(bytes + offsets[k]);
        const size_t len = strnlen(text, s.size - 1u);
        // Clearing the whole slot removes the rest of a longer old text and supplies the
        // terminating zero, as at most size - 1 characters are copied.
        std::memset(raw + s.offset, 0, s.size);
        std::memcpy(raw + s.offset, text, len);
    }
    return 0;
}
