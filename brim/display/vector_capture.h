// 2D vectors for the clipboard: the segments of a selection as a 3D view projects them,
// captured while the selection is drawn, and pasted into a 2D drawing as line sets.
//
// Block layout (little-endian, packed): int16 version (500), int32 minimum x, minimum y,
// maximum x, maximum y, int32 record count; then the records: int32 x, y of the first
// point, int16 layer, colour, line style, weight, int16 n, then n further points (int32
// x, y). Coordinates are those of the view's projection plane in drawing units.
#pragma once
#include <cstdint>
#include <vector>

#include "win32.h"

struct osl;

inline constexpr int16_t kClipvecVersion = 500;
inline constexpr size_t kClipvecHeadBytes = 22;
inline constexpr size_t kClipvecRecordBytes = 18;  // without its further points

// The head of a block.
struct clipvec_head {
    int16_t version;
    int32_t min_x, min_y, max_x, max_y, count;
};
// Reads the head of a block whose records all lie inside it; false when it is refused.
bool clipvec_read_head(const uint8_t* block, size_t length, clipvec_head& h);

// True while a clipboard picture, bitmap or vector capture is being rendered.
bool clip_rendering_active();
void clip_rendering_set(bool on);

// Opens a capture: 1, 0 in 2D (nothing to capture), -1 when one is already open.
int32_t clipvec_begin();
// The layer of the object whose projected segments come next.
void clipvec_set_pen(int16_t layer);
// One projected segment; ignored after a failure.
int clipvec_add(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t style, int16_t weight);
// Closes the capture: the block, or null when nothing was captured or it failed.
HGLOBAL clipvec_end();

// The size of a block (x, y; z is 0): 0, or -99 when it is refused (a newer version, a
// block shorter than its records, inverted extents).
int32_t clipvec_size(const uint8_t* block, size_t length, double size[3]);
