// Drawings of nested instances that expand to far more lines than a view can show: blocks
// nested 10 deep in a DXF file of 91 inserts (about 3.7 KB), each block placing the one
// below ten times, down to one line: 10^9 lines expanded. Load File's path is measured:
// the import into a new drawing with a 1280 x 1024 view, the view fitted (which draws it)
// and drawn once more. Two layouts:
// - rows: the ten places in a row, turning between x and y at each level (a grid of 10^9
//   short lines, most of the blocks under a pixel);
// - stacked: all ten places at one spot, so that every line falls on the first.
// Checked: every block becomes one group; the stacked drawing's picture is that of the
// single line (the same file one level deep); the rows' picture is inked across the
// fitted view.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/bench_check.h"
#include "common/nested_dxf.h"
#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "display/redraw.h"
#include "exchange/dxf_translator.h"
#include "views/view_commands.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

struct picture {
    std::vector<uint32_t> pixels;
    uint64_t digest = 0;
    int inked = 0;                         // pixels other than the background's
    int left = kWidth, right = -1;         // the inked columns
};

picture read_picture(const bench_view& view) {
    picture p;
    p.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (GetDIBits(view.dc, view.bitmap, 0, kHeight, p.pixels.data(), &info, DIB_RGB_COLORS) != kHeight) return p;
    const uint32_t background = p.pixels[0];
    uint64_t h = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        h = (h ^ p.pixels[i]) * 0x100000001b3ULL;
        if (p.pixels[i] == background) continue;
        ++p.inked;
        const int x = static_cast<int>(i % kWidth);
        if (x < p.left) p.left = x;
        if (x > p.right) p.right = x;
    }
    p.digest = h;
    return p;
}

// Load File's path: imported, fitted (drawn) and drawn again; the picture, or why not.
std::string open_and_draw(const std::string& path, int levels, picture* out) {
    bench_view view = bench_view_open(kWidth, kHeight);
    std::string why;
    const int32_t result = xzrdLoadDXF(path.c_str());
    view_fit_extents();
    redraw_views(0);
    const std::string made = "1 inserts as instances of " + std::to_string(levels) + " groups";
    if (result != kTransOk)
        why = "the import answered " + std::to_string(result);
    else if (dxf_last_report().lines.find(made) == std::string::npos)
        why = "not every block became a group: " + dxf_last_report().lines;
    if (out != nullptr) *out = read_picture(view);
    bench_view_close(view);
    return why;
}

// args: levels, stacked (1) or rows (0).
void BM_NestedInsertRedraw(benchmark::State& state) {
    const int levels = bench_small() ? 5 : static_cast<int>(state.range(0));
    const bool stacked = state.range(1) != 0;
    const std::string path = bench_nested_dxf(levels, stacked);
    picture expected;
    std::string why;
    if (stacked) why = open_and_draw(bench_nested_dxf(1, true), 1, &expected);
    picture got;
    for (auto _ : state) {
        if (why.empty()) why = open_and_draw(path, levels, &got);
        if (!why.empty()) break;
    }
    if (why.empty() && stacked && (got.digest != expected.digest || got.inked == 0))
        why = "the stacked blocks' picture is not that of their one line";
    if (why.empty() && !stacked && (got.inked < 10000 || got.right - got.left < kHeight * 8 / 10))
        why = "the rows of blocks are not drawn across the view (" + std::to_string(got.inked) + " pixels, columns " +
              std::to_string(got.left) + " to " + std::to_string(got.right) + ")";
    bench_check(state, why.empty(), why);
    state.counters["levels"] = levels;
    state.counters["inked"] = got.inked;
}

}  // namespace

BENCHMARK(BM_NestedInsertRedraw)
    ->ArgNames({"levels", "stacked"})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
KR_BENCH_MAIN()
