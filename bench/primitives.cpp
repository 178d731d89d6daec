// Lines per second through the system's own primitives (draw_line_all_views: clip, map,
// pen, line style, drawing layer) into a 1280x1024 view: short (about 10 pixels) and
// long lines, solid and in the line styles of CAD.LNS, continued and fitted, as a redraw
// draws them (into the view's off-screen copy) and as a command draws them (window and
// copy). Wall time; KR_BENCH_SMALL runs a short pass that only checks the benchmark works.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/bench_check.h"
#include "common/line_set.h"
#include "common/bench_view.h"
#include "display/gdi_layer.h"
#include "display/line_styles.h"
#include "display/primitives.h"
#include "display/view_map.h"
#include "core/drawing_records.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr int32_t kScale = 16;  // world units a pixel

bool small_run() { return std::getenv("KR_BENCH_SMALL") != nullptr; }

struct Line {
    int32_t x0, y0, x1, y1;
};

// The lines of bench_raster in world units.
std::vector<Line> make_lines(bool short_lines) {
    std::vector<Line> lines;
    for (const bench_line& l : bench_lines(short_lines, kWidth, kHeight, small_run() ? 1024 : 65536))
        lines.push_back(Line{l.x0 * kScale, l.y0 * kScale, l.x1 * kScale, l.y1 * kScale});
    return lines;
}

// A drawing with one view of 1280x1024 pixels drawing into a memory bitmap, with its
// off-screen copy, the line styles of CAD.LNS and the colours of CAD.COL.
struct View {
    bench_view view;
    bool styles_loaded = false;  // CAD.LNS was found beside the program

    View() {
        view = bench_view_open(kWidth, kHeight);
        view_set_scale_centre(kScale, kWidth / 2 * kScale, kHeight / 2 * kScale);
        styles_loaded = load_line_style("CENTER", 3) == 0 && load_line_style("CENTER2", 11) == 0;
    }
    ~View() {
        bench_view_close(view);
    }
};

// args: 0 short / 1 long; slot (0 solid, 3 CENTER continued, 11 CENTER2 fitted);
// 1 as a redraw draws (the copy only) / 0 as a command draws (window and copy);
// 1 every line in another colour; 1 XOR lines (colour + 1024).
void BM_PrimitiveLines(benchmark::State& state) {
    const bool short_lines = state.range(0) == 0;
    const int16_t slot = static_cast<int16_t>(state.range(1));
    View view;
    if (slot != 0 && !view.styles_loaded) {
        // Without the file the slot would draw solid lines under a patterned name.
        bench_fail(state, "CAD.LNS was not found beside the program");
        return;
    }
    app->redraw_to_copy = state.range(2) == 1 ? 1 : 0;
    const bool colours = state.range(3) == 1;
    const int16_t xor_offset = state.range(4) == 1 ? 1024 : 0;
    const std::vector<Line> lines = make_lines(short_lines);
    size_t i = 0;
    for (auto _ : state) {
        const Line& l = lines[i];
        lstyle_reset_continuation();
        const int16_t colour = static_cast<int16_t>((colours ? 1 + (i & 7) : 1) + xor_offset);
        draw_line_all_views(l.x0, l.y0, l.x1, l.y1, colour, slot, 0);
        if (++i == lines.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    app->redraw_to_copy = 0;
}

void primitive_args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"long", "slot", "redraw", "colours", "xor"});
    for (int length : {0, 1})
        for (int slot : {0, 3, 11}) b->Args({length, slot, 1, 0, 0});
    b->Args({0, 0, 0, 0, 0});
    b->Args({0, 0, 1, 1, 0});
    b->Args({0, 0, 1, 0, 1});
}

}  // namespace

BENCHMARK(BM_PrimitiveLines)->Apply(primitive_args)->UseRealTime();
KR_BENCH_MAIN()
