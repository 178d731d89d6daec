// The row pattern of area textures and the hatch segments of a region, apart from the
// store: the random generator (the same sequence for the same seed everywhere), the
// semi-random counter, the first row, and the hatching of one region.
#pragma once
#include <cstdint>
#include <functional>

#include "textures/texture_region.h"

// The generator textures draw from: numbers 0..32767.
struct texture_random {
    uint32_t state = 1;
    void seed(int32_t value);
    int32_t next();
};
// The seed taken from a coordinate: its low 7 bits, 44 in place of 0.
int32_t texture_seed_of(int32_t value);

// The semi-random pattern, densest at the dense row and thinning out away from it.
struct semi_random_counter {
    int16_t w, next, step, divisor;
    bool passed;
    void start(int32_t dense_y, int32_t min_y, int32_t spacing);
    // Whether the row at y is kept.
    bool keep(int32_t y, int32_t dense_y);
};

// The y below the first row: min y + ((origin y - min y) rem s) - s, or min y - 1 for s = 0.
int32_t texture_row_start(int32_t min_y, int32_t origin_y, int32_t spacing);

struct row_pattern {
    int16_t mode;      // 0 even, 1 random, 2 semi-random
    int32_t spacing;   // 0: a row at every unit
    KRO_DD_POINT origin, dense;
};

// Walks the kept rows from start + s while below `limit`; row(y) answers 0 to go on, 1
// to end the rows quietly, any other value to fail with it. The random generator is
// seeded from `seed_y` first. Returns 0 or the row's failure.
int texture_rows(const row_pattern& p, int32_t start, int32_t min_y, int32_t limit, int32_t seed_y,
                 texture_random* random, const std::function<int(int32_t)>& row);

// Hatches the region (already in the rows' frame): seg(y, x1, x2) for every segment,
// row by row. 0, -2 too many crossings in a row, or seg's failure (non-zero).
int hatch_region(const region& r, const row_pattern& p, const std::function<int(int32_t, int32_t, int32_t)>& seg);
