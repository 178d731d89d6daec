// The object interface: a 100,000-vertex line set committed through KroObjAddtoline (it
// goes on in new line sets each time one is full), and 10,000 two-point lines drawn
// through the interface and saved.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/api_builders.h"
#include "common/drawing_mix.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "common/scratch_folder.h"
#include "kro_constants.h"
#include "store/store.h"
#include "zrd/zrd.h"

namespace {

// The program's home and temporary folder, removed when the benchmark ends.
const std::string& folder() { return bench_scratch_folder(); }

// The KRO_ constants as the 16-bit values that both benchmarks pass to KroObjEndline.
constexpr int16_t kTrue = static_cast<int16_t>(KRO_TRUE);
constexpr int16_t kFalse = static_cast<int16_t>(KRO_FALSE);
constexpr int16_t kObjectColour = static_cast<int16_t>(KRO_OBJECT_COLOR);

// Times one start, all the adds and one end as a single run; opening and closing the drawing stay
// outside the clock. The generator is made before the loop, so its state carries on from one
// iteration to the next.
void BM_AddtolineLineSet(benchmark::State& state) {
    // The returned path is dropped here: the call is made for its effect, before the first drawing
    // opens.
    folder();
    const int vertices = bench_small() ? 10000 : 100000;
    mix_random rng{3};
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        obj_build_reset();
        state.ResumeTiming();
        const KRO_DD_POINT first{0, 0};
        if (KroObjStartline(&first, 1, 0, 0, 1) != KRO_OK) state.SkipWithError("no start");
        for (int i = 0; i < vertices; ++i) {
            const KRO_DD_POINT p{rng.coordinate(), rng.coordinate()};
            // Only KRO_ERROR counts as a failed add, while the start has to answer exactly KRO_OK.
            if (KroObjAddtoline(&p, KRO_DRAWTO) == KRO_ERROR) {
                state.SkipWithError("an add failed");
                break;
            }
        }
        if (KroObjEndline(kTrue, kFalse, kObjectColour) <= 0) state.SkipWithError("no commit");
        state.PauseTiming();
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    // An item is one added vertex, so the rate reads as vertices a second; the starting point at
    // 0,0 is not counted.
    state.SetItemsProcessed(state.iterations() * vertices);
}
BENCHMARK(BM_AddtolineLineSet)->Unit(benchmark::kMillisecond);

// Here every line has its own start, add and end, so the cost of beginning and committing an
// object weighs on each pair of points, and the save is timed with them.
void BM_InterfaceLinesAndSave(benchmark::State& state) {
    const std::string out = folder() + "/LINES.ZRD";
    const int lines = bench_small() ? 1000 : 10000;
    mix_random rng{5};
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        obj_build_reset();
        // Removes the file the previous iteration saved, so that each timed save creates its file
        // anew; on the first pass there may be none, and the result is ignored.
        std::remove(out.c_str());
        state.ResumeTiming();
        for (int i = 0; i < lines; ++i) {
            const KRO_DD_POINT a{rng.coordinate(), rng.coordinate()}, b{rng.coordinate(), rng.coordinate()};
            // The second argument cycles from 1 to 8: i = 7 gives 8 and i = 8 gives 1 again. The
            // || chain stops at the first failure, so nothing is added without a start or
            // committed without its second point.
            if (KroObjStartline(&a, static_cast<int16_t>(1 + i % 8), 0, 0, 1) != KRO_OK ||
                KroObjAddtoline(&b, KRO_DRAWTO) == KRO_ERROR || KroObjEndline(kTrue, kFalse, kObjectColour) <= 0) {
                state.SkipWithError("a line failed");
                break;
            }
        }
        if (zrd_write(out.c_str(), "LINES") != 0) state.SkipWithError("the save failed");
        state.PauseTiming();
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    // An item is one line, its share of the save included.
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_InterfaceLinesAndSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
