// The lines the line benchmarks draw: short ones (10 pixels along their major axis, in
// every direction) and long ones (two random points), spread over a surface, from a fixed
// generator (the same lines on every machine).
#pragma once
#include <cstddef>
#include <vector>

struct bench_line {
    int x0, y0, x1, y1;
};

std::vector<bench_line> bench_lines(bool short_lines, int width, int height, size_t count);
