// Builders and 3D projection: line sets built vertex by vertex and committed, faces,
// and 3D segments projected and clipped in a perspective and an axonometric view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "display/proj3d.h"
#include "display/view3d_orient.h"
#include "core/drawing_records.h"
#include "store/builders.h"
#include "store/store.h"

namespace {

// Builds and commits line sets of `vertices` vertices until `total` vertices are in.
[[gnu::noinline]] int64_t build_linesets(int vertices, int64_t total) {
    mix_random rng{7};
    int64_t added = 0;
    while (added < total) {
        if (lineset_begin(rng.coordinate(), rng.coordinate(), 1 + added % 8, 0, 0, nullptr) != 0) break;
        for (int i = 0; i < vertices; ++i) lineset_add_vertex(i % 17 == 16 ? 1 : 2, rng.coordinate(), rng.coordinate());
        if (!objid_is_stored(lineset_end(1, 0))) break;
        added += vertices;
    }
    return added;
}

void BM_BuildLineSets(benchmark::State& state) {
    const int vertices = static_cast<int>(state.range(0));
    // 100,000 two-point line sets stay well below what fills a drawing of small records.
    const int64_t total = bench_small() ? 20000 : 200000;
    int64_t done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        state.ResumeTiming();
        done += build_linesets(vertices, total);
        state.PauseTiming();
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    state.counters["vertices"] = benchmark::Counter(static_cast<double>(done) / state.iterations());
    state.SetItemsProcessed(done);
}
BENCHMARK(BM_BuildLineSets)->Arg(2)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond);

// Segments of a drawing some 100,000 units across, seen from outside it, part of them
// behind the eye or beyond the back plane so that the clipper works too.
const std::vector<int32_t>& segment_ends() {
    static std::vector<int32_t> ends;
    if (ends.empty()) {
        mix_random rng{11};
        for (int i = 0; i < 6 * 100000; ++i) ends.push_back(rng.coordinate() / 10);
    }
    return ends;
}

void project_in(benchmark::State& state, int16_t kind) {
    krdlist* d = bench_drawing_open();
    const int32_t eye[3] = {50000, -50000, 30000}, focal[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1};
    std::copy(eye, eye + 3, cur_krv->eye);
    std::copy(focal, focal + 3, cur_krv->focal);
    cur_krv->cone = 60;
    cur_krv->plane_adjust = 1;
    view_look_at(eye, focal, up, 0);
    cur_krv->projection = -1;
    view_set_projection_kind(kind, 1);
    const std::vector<int32_t>& ends = segment_ends();
    const size_t count = ends.size() / 6;
    int64_t shown = 0, done = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            int32_t x1, y1, x2, y2;
            shown += view_project_3d_segment(&ends[6 * i], &ends[6 * i + 3], &x1, &y1, &x2, &y2) == 0;
        }
        done += static_cast<int64_t>(count);
    }
    state.counters["shown"] = benchmark::Counter(static_cast<double>(shown) / state.iterations());
    state.SetItemsProcessed(done);
    bench_drawing_close(d);
}

void BM_ProjectPerspective(benchmark::State& state) { project_in(state, 0); }
BENCHMARK(BM_ProjectPerspective)->Unit(benchmark::kMillisecond);

void BM_ProjectAxonometric(benchmark::State& state) { project_in(state, 1); }
BENCHMARK(BM_ProjectAxonometric)->Unit(benchmark::kMillisecond);

}  // namespace

KR_BENCH_MAIN()
