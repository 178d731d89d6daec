// Dimension generation: 10,000 linear, angular or radial dimensions made through
// KroGenerateDimension, each with its lines or arcs and text (markers off, as a drawing
// without marker symbols has them). The goal: under 100 ms for each 10,000.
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
#include "api/api_create.h"
#include "kro_constants.h"

namespace {

// Times the generation of linear, angular and radial dimensions, one benchmark for each. An
// iteration opens a fresh drawing, turns markers off and makes the measured geometry with the
// timer paused, then times the calls alone. A dimension counts as made only when the call succeeds
// and the ids of its expected parts are positive.
void BM_LinearDimensions(benchmark::State& state) {
    // Called for its side effect: it sets the home and temporary folders before a drawing is
    // opened.
    bench_scratch_folder();
    const int count = bench_small() ? 1000 : 10000;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        obj_build_reset();
        std::strcpy(cur_krd->dim_setup.marker_symbol, "NULL");
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            // A grid of 100 columns: i = 250 lies at column 50, row 2, so x = 10,000,000 and y =
            // 200,000.
            const int32_t x = (i % 100) * 200000, y = (i / 100) * 100000;
            KRO_LINEAR_DIMENSION dim{};
            dim.dim_pts = {x, y};
            // The measured length grows with i, so the dimensions differ from one another. The
            // longest, 159,999, still fits the column spacing of 200,000.
            dim.dim_pts_a = {x + 150000 + i, y + 20000};
            dim.dim_pts_b = {x, y + 60000};
            dim.info.first_dim = 1;
            const bool made = KroGenerateDimension(KRO_LINEAR, &dim, nullptr, nullptr) == KRO_OK &&
                              dim.objects.extent_line1 > 0 && dim.objects.extent_line2 > 0 &&
                              dim.objects.dimension_line1 > 0 && dim.objects.text > 0;
            // This leaves only the inner loop, so the drawing is still closed below.
            if (!bench_check(state, made, "a dimension was refused or made without its parts")) break;
        }
        state.PauseTiming();
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LinearDimensions)->Unit(benchmark::kMillisecond);

// Draws a line through the interface's start, add and end calls, which must come in this order.
// The result of the last call is what the angular dimensions take as the line's id.
int32_t bench_line(KRO_DD_POINT a, KRO_DD_POINT b) {
    KroObjStartline(&a, 1, 0, 0, 1);
    KroObjAddtoline(&b, static_cast<int16_t>(KRO_DRAWTO));
    return KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE), 1);
}

// Angular dimensions of two lines at 30 degrees, at radii from 50 to 150 units.
void BM_AngularDimensions(benchmark::State& state) {
    bench_scratch_folder();
    const int count = bench_small() ? 1000 : 10000;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        obj_build_reset();
        std::strcpy(cur_krd->dim_setup.marker_symbol, "NULL");
        const int32_t first = bench_line({0, 0}, {200000, 0});
        // The end is 200,000 long at 30 degrees: 200,000 * 0.866 = 173,205 and 200,000 * 0.5 =
        // 100,000. Both lines are made before the timer resumes.
        const int32_t second = bench_line({0, 0}, {173205, 100000});
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            KRO_ANGULAR_DIMENSION dim{};
            dim.line1_sid = first;
            dim.line2_sid = second;
            dim.pick_pts = {150000, 0};
            // The second pick lies on the second line, 150,000 from the corner: 150,000 * 0.866 =
            // 129,904 and half of it, 75,000.
            dim.pick_pts_a = {129904, 75000};
            const int32_t r = 50000 + i * 10;
            // 0.966 and 0.259 are the cosine and sine of 15 degrees, so the arc point stays midway
            // between the lines. A radius of 50,000 gives (48,300, 12,950); the largest product,
            // about 145 million, fits 32 bits.
            dim.arc_point = {r * 966 / 1000, r * 259 / 1000};
            const bool made = KroGenerateDimension(KRO_ANGULAR, &dim, nullptr, nullptr) == KRO_OK &&
                              dim.objects.dimarc1 > 0 && dim.objects.text > 0;
            if (!bench_check(state, made, "an angular dimension was refused or made without its parts")) break;
        }
        state.PauseTiming();
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AngularDimensions)->Unit(benchmark::kMillisecond);

// Radial dimensions of one circle, picked all round it.
void BM_RadialDimensions(benchmark::State& state) {
    bench_scratch_folder();
    const int count = bench_small() ? 1000 : 10000;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        obj_build_reset();
        std::strcpy(cur_krd->dim_setup.marker_symbol, "NULL");
        KRO_CIRCLE_DEFN c{};
        c.layer = 1;
        c.color = 1;
        c.radius = 250000;
        // The centre stays at (0, 0) from the zeroed definition. One circle serves the whole
        // iteration and is made untimed.
        const int32_t circle = KroObjCreate(static_cast<int16_t>(KRO_2D_CIRCLE), &c, static_cast<int16_t>(KRO_FALSE));
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            KRO_RADIAL_DIMENSION dim{};
            dim.seg_id = circle;
            // x steps from 300,000 down to -299,000 and starts again after 600; y cycles through
            // seven heights. For i = 650 the point is (250,000, 106,000). As 600 and 7 share no
            // factor, a point repeats only after 4,200 dimensions.
            dim.dim_pts = {300000 - (i % 600) * 1000, 100000 + (i % 7) * 1000};
            const bool made = KroGenerateDimension(KRO_RADIAL, &dim, nullptr, nullptr) == KRO_OK &&
                              dim.objects.internal_line1 > 0 && dim.objects.text > 0;
            if (!bench_check(state, made, "a radial dimension was refused or made without its parts")) break;
        }
        state.PauseTiming();
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RadialDimensions)->Unit(benchmark::kMillisecond);

}  // namespace

KR_BENCH_MAIN()
