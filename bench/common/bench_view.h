// A new drawing with one view drawing into a memory bitmap of the given size, as the
// program's view draws into its window and off-screen copy; closed with every drawing.
#pragma once
#include "win32.h"

struct bench_view {
    HDC dc{};
    HBITMAP bitmap{};
    HGDIOBJ old{};
};

bench_view bench_view_open(int width, int height);
void bench_view_close(bench_view& view);
