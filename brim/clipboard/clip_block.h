// The native clipboard block: the drawing's own objects with the layer table and the
// settings they need, written on Copy and Cut and pasted back into any drawing.
//
// Layout (little-endian, packed): the 466-byte head below, the layer part (one 16-byte
// record per layer 1 .. count-1, then the names in slots of name size + 1 bytes), then
// the object records in the order of the selection, each instance followed by its
// definition once per block.
#pragma once
#include <cstdint>
#include <vector>

#include "win32.h"

struct osl;

inline constexpr int16_t kClipVersion = 800;
inline constexpr int16_t kClipOldVersion = 500;
inline constexpr int kClipHeadBytes = 466;
inline constexpr int kClipOldHeadBytes = 442;

#pragma pack(push, 1)
struct clip_head {
    int16_t version;
    int16_t mode;             // 0 2D, 1 3D
    int32_t origin[3];        // the lower corner of the extents
    int32_t extents[6];       // minimum x, y, z, maximum x, y, z
    int16_t unit_type;
    int16_t unit_display;
    int16_t scaled_units;
    int16_t display_format;
    uint8_t view3d[96];
    uint8_t grid3d[40];
    uint8_t rgb[16][3];
    int32_t system_colors[16];
    char fonts[5][13];
    char styles[8][9];
    uint8_t zero;
    int32_t count;            // top-level objects
    int32_t data_offset;      // from the block start
    double scale;             // drawing scale of the source drawing
    int32_t paper_unit;
    int32_t points_per_unit;
    int32_t display_denominator;
    int32_t display_precision;
};
#pragma pack(pop)
static_assert(sizeof(clip_head) == kClipHeadBytes);
static_assert(offsetof(clip_head, unit_type) == 40);
static_assert(offsetof(clip_head, view3d) == 48);
static_assert(offsetof(clip_head, grid3d) == 144);
static_assert(offsetof(clip_head, rgb) == 184);
static_assert(offsetof(clip_head, system_colors) == 232);
static_assert(offsetof(clip_head, fonts) == 296);
static_assert(offsetof(clip_head, styles) == 361);
static_assert(offsetof(clip_head, count) == 434);
static_assert(offsetof(clip_head, data_offset) == 438);
static_assert(offsetof(clip_head, scale) == 442);
static_assert(offsetof(clip_head, points_per_unit) == 454);

// The bytes of a native block for the objects of a list (null: the drawing's selection):
// false when no object could be written. `extents` receives min x, y, z, max x, y, z.
bool clip_native_bytes(osl* list, const std::vector<int32_t>* ids, std::vector<uint8_t>* out, int32_t extents[6]);
// The objects the last clip_native_bytes left out (their data cannot travel in a block):
// a cut deletes none of them.
std::vector<int32_t>& clip_left_out_ids();
// The same as a global memory block for the clipboard; null on failure.
HGLOBAL clip_write_native(osl* list, int32_t extents[6]);

// The size of a block in current units (x, y, z): 0, or -99 when it cannot be pasted
// here (a newer version, the other mode, a size outside the world, a damaged block).
int32_t clip_native_size(const uint8_t* block, size_t length, double size[3]);
// The mode word of a version-800 block, else -1.
int16_t clip_native_mode(const uint8_t* block, size_t length);

// Pastes a block: its objects are made in one undo group, moved to `origin` and scaled to
// `size` x `scales`; with_layers applies the block's layer table and settings first (and
// keeps the block's own coordinates). New ids go to `made` when given. Non-zero when
// every object was pasted. A paste that fails leaves nothing behind: no object,
// definition or aux data it made, the layer tables and settings as they were, and the
// undo and redo logs untouched.
int32_t clip_paste_native(const uint8_t* block, size_t length, const int32_t origin[3], const double size[3],
                          const double scales[3], int16_t with_layers, std::vector<int32_t>* made);

// The layer count and name slot of a block's layer part, worked out from the part's size
// and its first record's slot word; false when the part is damaged.
bool clip_layer_part_shape(const uint8_t* block, size_t length, int* count, int* slot);
