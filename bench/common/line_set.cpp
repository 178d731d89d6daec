// The lines of the line benchmarks.
#include "line_set.h"

#include <cstdint>

// Makes the same lines for the same arguments, as the xorshift state starts from a fixed non-zero
// value and zero would never change. Short lines get a random major axis and direction.
std::vector<bench_line> bench_lines(bool short_lines, int width, int height, size_t count) {
    std::vector<bench_line> lines(count);
    uint32_t s = 2463534242u;
    auto next = [&](uint32_t n) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<int>(s % n);
    };
    for (bench_line& l : lines) {
        if (short_lines) {
            // The margin of 10 matches the longest reach, so both ends stay on the surface: x0
            // runs from 10 to width - 11. Width and height must exceed 20, or the remainder
            // divides by zero.
            l.x0 = 10 + next(width - 20);
            l.y0 = 10 + next(height - 20);
            int minor = next(21) - 10;
            int major = next(2) ? 10 : -10;
            if (next(2)) {
                l.x1 = l.x0 + major;
                l.y1 = l.y0 + minor;
            } else {
                l.x1 = l.x0 + minor;
                l.y1 = l.y0 + major;
            }
        } else {
            l.x0 = next(width);
            l.y0 = next(height);
            l.x1 = next(width);
            l.y1 = next(height);
        }
    }
    return lines;
}
