// The row pattern of area textures and the hatching of a region.
#include "textures/texture_generate.h"

#include <cmath>
#include <vector>

#include "core/key_poll.h"
#include "kro_constants.h"

void texture_random::seed(int32_t value) { state = static_cast<uint32_t>(value); }
// Each step multiplies and adds modulo 2^32 through unsigned wrap, then hands out bits 16 to 30.
// From state 1 the state becomes 2745024 and the first number is 41.
int32_t texture_random::next() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
}

int32_t texture_seed_of(int32_t value) {
    const int32_t s = value & 0x7F;
    return s == 0 ? 44 : s;
}

void semi_random_counter::start(int32_t dense_y, int32_t min_y, int32_t spacing) {
    int32_t h = spacing != 0 ? (dense_y - min_y) / spacing : dense_y - min_y;
    if (h == 0) h = 1;
    // n is the largest number whose triangle n(n+1)/2 fits in h. For h = 10 the root is 9 and n =
    // 4, so keep() drops, keeps, drops, keeps, and then keeps each row up to the dense one.
    const int32_t n = h < 0 ? 0 : static_cast<int32_t>((std::sqrt(8.0 * h + 1) - 1) / 2);
    w = static_cast<int16_t>(n);
    next = static_cast<int16_t>(n - 1);
    step = -1;
    divisor = static_cast<int16_t>(w >> 1);
    if (divisor == 0) divisor = 1;
    passed = false;
}

bool semi_random_counter::keep(int32_t y, int32_t dense_y) {
    w = static_cast<int16_t>(w + step);
    bool kept;
    if (w == 0) {
        w = next;
        next = static_cast<int16_t>(next - 1);
        divisor = static_cast<int16_t>(w >> 1);
        if (divisor == 0) divisor = 1;
        kept = true;
    } else {
        kept = w % divisor == 0;
    }
    // The first kept row at or above the dense row turns the count round, once only: w now climbs
    // to 0 from ever lower negative starts, so the gaps widen again.
    if (kept && !passed && y >= dense_y) {
        passed = true;
        w = -1;
        next = -1;
        step = 1;
    }
    return kept;
}

int32_t texture_row_start(int32_t min_y, int32_t origin_y, int32_t spacing) {
    if (spacing == 0) return min_y - 1;
    // The remainder takes the sign of its dividend. With min y 100, origin 7 and spacing 10 it is
    // -3, giving 87 and rows at 97, 107, 117, in line with the origin.
    return static_cast<int32_t>(min_y + (static_cast<int64_t>(origin_y) - min_y) % spacing - spacing);
}

int texture_rows(const row_pattern& p, int32_t start, int32_t min_y, int32_t limit, int32_t seed_y,
                 texture_random* random, const std::function<int(int32_t)>& row) {
    // Rows go upwards: a spacing below 0 would never reach the limit.
    if (p.spacing < 0) return -99;
    semi_random_counter counter{};
    if (p.mode == 2) counter.start(p.dense.y, min_y, p.spacing);
    random->seed(texture_seed_of(seed_y));
    const int32_t s = p.spacing;
    // y is 64 bits wide so that adding the spacing near the top of the 32-bit range cannot
    // overflow before the test against limit.
    for (int64_t y = static_cast<int64_t>(start) + s; y < limit; y += s) {
        if (KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES) return 0;
        if (s == 0 && ++y >= limit) break;
        // One number is drawn for every row, dropped or not, and the lower half of the range keeps
        // the row.
        if (p.mode == 1 && random->next() >= 16384) continue;
        if (p.mode == 2 && !counter.keep(static_cast<int32_t>(y), p.dense.y)) continue;
        const int r = row(static_cast<int32_t>(y));
        if (r == 1) return 0;
        if (r != 0) return r;
    }
    return 0;
}

int hatch_region(const region& r, const row_pattern& p, const std::function<int(int32_t, int32_t, int32_t)>& seg) {
    int32_t min_x, min_y, max_x, max_y;
    region_extents(r, &min_x, &min_y, &max_x, &max_y);
    if (min_y > max_y) return 0;
    texture_random random;
    std::vector<int32_t> xs;
    return texture_rows(p, texture_row_start(min_y, p.origin.y, p.spacing), min_y, max_y, max_y, &random,
                        [&](int32_t y) {
                            if (region_crossings(r, y, &xs) != 0) return kRegionTooMany;
                            if (xs.size() < 2) return 0;
                            // Segments are made from pairs, so an unpaired last crossing is
                            // dropped to keep i + 1 inside the list.
                            if (xs.size() % 2) xs.pop_back();
                            for (size_t i = 0; i < xs.size(); i += 2)
                                if (const int f = seg(y, xs[i], xs[i + 1])) return f;
                            return 0;
                        });
}
