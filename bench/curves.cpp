// Generated shapes: 10,000 circles made through KroObjCreate and 10,000 generated spline
// curves committed into one drawing. The curves take the interface's most defining points (10), each giving a line
// set of 100 vertices; half of them go into a second drawing, as one drawing's store
// holds about 750,000 vertices.
#include <benchmark/benchmark.h>

#include "api/api_builders.h"
#include "api/api_create.h"
#include "api/api_curves.h"
#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "store/store.h"

namespace {

// A circle through the interface, as a macro or the circle command makes it.
int32_t create_circle(int16_t layer, int32_t x, int32_t y, int32_t radius) {
    const KRO_CIRCLE_DEFN d{{x, y}, layer, 0, 0, 1, radius};
    return KroObjCreate(KRO_2D_CIRCLE, &d, static_cast<int16_t>(KRO_FALSE));
}

void BM_CirclesAndSplines(benchmark::State& state) {
    const int each = bench_small() ? 1000 : 10000;
    mix_random rng{11};
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        obj_build_reset();
        state.ResumeTiming();
        bool ok = true;
        for (int i = 0; i < each && ok; ++i)
            ok = create_circle(static_cast<int16_t>(1 + i % 8), rng.coordinate() / 2, rng.coordinate() / 2, 100 + i % 5000) > 0;
        for (int i = 0; i < each && ok; ++i) {
            if (i == each / 2) {  // one drawing's store holds about 750,000 vertices
                state.PauseTiming();
                bench_drawing_close(d);
                d = bench_drawing_open();
                state.ResumeTiming();
            }
            int32_t xs[10], ys[10];
            const int32_t x0 = rng.coordinate() / 2, y0 = rng.coordinate() / 2;
            for (int k = 0; k < 10; ++k) {
                xs[k] = x0 + k * 1000;
                ys[k] = y0 + static_cast<int32_t>(rng.next() % 2000);
            }
            ok = KroGenerateCurve(1, 10, xs, ys, static_cast<int16_t>(1 + i % 8), 0, 0, 1,
                                  static_cast<int16_t>(KRO_FALSE)) > 0;
        }
        if (!bench_check(state, ok, "a circle or curve was refused")) break;
        state.PauseTiming();
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * each * 2);
}
BENCHMARK(BM_CirclesAndSplines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
