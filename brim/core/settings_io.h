// The two drawing-file sections that hold a settings_record: the settings section
// (the record's first 2678 bytes, little-endian) and the strings section (a table of
// 42 int32 offsets, then the 41 texts, each ended by a zero).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/settings_record.h"

struct settings_string_slot {
    uint16_t offset;  // record offset of the text
    uint16_t size;    // slot size, the terminating zero included
};
// The 41 text slots in section order.
extern const settings_string_slot kSettingsStrings[kSettingsStringCount];

// Writes the settings section: exactly kSettingsSection0Size bytes.
void settings_section0_write(const settings_record* rec, uint8_t* out);
// Reads a settings section of `size` bytes into the start of the record; the rest of
// the record keeps its values. -96 when the section is larger than the record, else 0.
int settings_section0_read(settings_record* rec, const uint8_t* bytes, size_t size);
// Makes the symbol placement values of a record read from a file usable: a scale
// outside 0.001-1000 becomes 1, a rotation outside 0-360 becomes 0 (older files hold
// zeros there).
void settings_symbol_place_check(settings_record* rec);
// Puts the display-form word of a record read from a file into its stored form (2
// decimal, 1 fractions), so that a drawing saved with the interface's value there is
// shown, and saved again, as it was meant.
void settings_display_form_check(settings_record* rec);
// Whether a settings section of `size` bytes holds the display-form word.
inline bool settings_section_holds_display_form(size_t size) {
    return offsetof(settings_record, scaled_units) + sizeof(int16_t) <= size;
}

// The strings section of a record, built in one buffer.
std::vector<uint8_t> settings_section4_build(const settings_record* rec);
// Copies the 41 texts of a strings section into their slots, each cut to its slot.
// -96 (and the record unchanged) when the offset table or a text does not lie inside
// the section; else 0.
int settings_section4_read(settings_record* rec, const uint8_t* bytes, size_t size);
