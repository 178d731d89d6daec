// Object snap on the 100,000-object benchmark drawing (bench/common/drawing_mix) in a
// 1280x1024 view showing the whole drawing: one pick a call at pseudo-random places, in
// the vertex, endpoint, nearest-on-line and intersection modes. The walk passes over the
// store's pages that lie outside the pick box by their extents, so a pick visits the few
// pages around it. Wall time per pick; KR_BENCH_SMALL runs a small drawing.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "display/redraw.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "input/snap.h"
#include "store/store.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

struct Drawing {
    bench_view view;
    int64_t objects = 0;

    Drawing() {
        view = bench_view_open(kWidth, kHeight);
        cur_krv->grid2d_display = 0;
        objects = static_cast<int64_t>(bench_add_mix(bench_small() ? 2000 : 100000, 7).size());
        drawing_recalc_extents();
        const int32_t* e = cur_settings->extents;
        view_set_window(e[0], e[1], e[2], e[3]);
        set_pick_aperture_pixels(10);
        for (int i = 1; i <= 8; ++i) {
            cur_krd->layers[i].visible = 1;
            cur_krd->layers[i].selectable = 1;
        }
        redraw_views(0);  // the first redraw makes the store's page extents, as in the program
    }
    ~Drawing() { bench_view_close(view); }
};

[[gnu::noinline]] int16_t measured_snap(int32_t x, int32_t y, int32_t* ox, int32_t* oy) {
    return obj_snap2d(x, y, ox, oy);
}

// arg: the snap mode.
void BM_Snap(benchmark::State& state) {
    Drawing drawing;
    cur_settings->snap_mode = static_cast<int16_t>(state.range(0));
    mix_random rng{12345};
    int64_t found = 0;
    for (auto _ : state) {
        int32_t x, y;
        found += measured_snap(rng.coordinate(), rng.coordinate(), &x, &y) == 0;
        benchmark::DoNotOptimize(x);
    }
    state.counters["objects"] = static_cast<double>(drawing.objects);
    state.counters["snapped"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_Snap)->ArgNames({"mode"})->Arg(2)->Arg(13)->Arg(8)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
