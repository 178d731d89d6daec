// The reference table of a drawing: one ref_entry per attached reference drawing, with
// its layer states, and section 3 of the drawing file that stores it.
#pragma once
#include <cstddef>
#include <cstdint>

struct krd;

inline constexpr int kRefNameSize = 260;
inline constexpr int kRefEntryBytes = 576;  // the fixed layout of streams and RFS files
inline constexpr int kRefRecordFixedBytes = 56;  // the part a drawing file stores
inline constexpr int kRefTableMinimum = 8;

// Layer states: 0 not shown, 1 shown, 2 shown and selectable.
inline constexpr int16_t kRefLayerHidden = 0;
inline constexpr int16_t kRefLayerShown = 1;
inline constexpr int16_t kRefLayerSelectable = 2;

// One reference. Bytes 0-575 are the entry's file layout (the word at 48 is the layer-state
// pointer of the file form: kept as it was read, meaningless here); the native pointer to
// the layer states follows.
struct ref_entry {
    double rotation;           // 0   degrees
    double scale;              // 8   0 is taken as 1.0; negative mirrors in x
    double ratio;              // 16  unit ratio from the reference to this drawing
    int32_t position[2];       // 24
    int32_t window_left;       // 32
    int32_t window_right;      // 36
    int32_t window_top;        // 40
    int32_t window_bottom;     // 44
    uint32_t layer_states_word;  // 48
    int16_t active;            // 52  1 attached
    int16_t number_layers;     // 54  length of the layer-state array
    char file_name[kRefNameSize];        // 56
    char layer_file_name[kRefNameSize];  // 316
    int16_t* layer_states;     // 576 (in memory only)
    int32_t layer_states_room;  // states the array holds
};
static_assert(offsetof(ref_entry, scale) == 8);
static_assert(offsetof(ref_entry, ratio) == 16);
static_assert(offsetof(ref_entry, position) == 24);
static_assert(offsetof(ref_entry, window_left) == 32);
static_assert(offsetof(ref_entry, window_bottom) == 44);
static_assert(offsetof(ref_entry, layer_states_word) == 48);
static_assert(offsetof(ref_entry, active) == 52);
static_assert(offsetof(ref_entry, number_layers) == 54);
static_assert(offsetof(ref_entry, file_name) == 56);
static_assert(offsetof(ref_entry, layer_file_name) == 316);
static_assert(offsetof(ref_entry, layer_states) == kRefEntryBytes);

// -1 resets the current drawing's table (no entries, no list file, reference mode 0, the
// stream closed, room for 8); a larger number grows the room to it, new entries made as
// a new reference is: active, no rotation, scale and ratio 1, at the origin, no window, no
// names, one state 2 for every layer of the current drawing. 0 or -99.
int ref_table_init(int count);
// Frees each entry's layer states and the table of a drawing.
void ref_table_free(krd* drawing);
// Makes an entry's layer-state array hold at least `count` states (new ones 2); the
// entry's number_layers is left as it is. 0 or -99.
int ref_entry_states_reserve(ref_entry* entry, int count);

// Section 3 of a drawing file: one record per entry in use (the settings' reference
// count). Writing: the size comes back. Reading: the records must fill the section
// exactly; -99 when they do not, when a name or the layer states do not fit, or when
// memory runs out.
int ref_section_write(int32_t file, int32_t* size);
int ref_section_read(int32_t file, int32_t position, int32_t size);
