// Dimension generation: 10,000 linear dimensions made through KroGenerateDimension, each
// with its extension lines, dimension line and text (markers off, as a drawing without
// marker symbols has them). The goal: under 100 ms for the 10,000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/api_builders.h"
#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "dimension/dimension.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "kro_constants.h"

namespace {

void BM_LinearDimensions(benchmark::State& state) {
    bench_scratch_folder();
    const int count = bench_small() ? 1000 : 10000;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        obj_build_reset();
        std::strcpy(cur_krd->dim_setup.marker_symbol, "NULL");
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            const int32_t x = (i % 100) * 200000, y = (i / 100) * 100000;
            KRO_LINEAR_DIMENSION dim{};
            dim.dim_pts = {x, y};
            dim.dim_pts_a = {x + 150000 + i, y + 20000};
            dim.dim_pts_b = {x, y + 60000};
            dim.info.first_dim = 1;
            const bool made = KroGenerateDimension(KRO_LINEAR, &dim, nullptr, nullptr) == KRO_OK &&
                              dim.objects.extent_line1 > 0 && dim.objects.extent_line2 > 0 &&
                              dim.objects.dimension_line1 > 0 && dim.objects.text > 0;
            if (!bench_check(state, made, "a dimension was refused or made without its parts")) break;
        }
        state.PauseTiming();
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LinearDimensions)->Unit(benchmark::kMillisecond);

}  // namespace

KR_BENCH_MAIN()
