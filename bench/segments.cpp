// The construction edits: 10,000 upright lines trimmed at one fence across them all (every
// line replaced by its kept piece, in one undo group), and a 10,000-segment outline
// offset (the polyline joined at every corner and made as one line set).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "edit/offset_commands.h"
#include "draw/segment_objects.h"
#include "edit/trim_commands.h"
#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/builders.h"
#include "common/scratch_folder.h"
#include "geometry/data_records.h"
#include "store/store.h"

namespace {

// The program's home and temporary folder, removed when the benchmark ends.
void folder() { bench_scratch_folder(); }

object_id upright(int32_t x) {
    if (lineset_begin(x, 0, 1, 0, 0, nullptr) != 0) return 0;
    lineset_add_vertex(kPenDraw, x, 1000);
    return lineset_end(1, 0);
}

void BM_TrimAtOneFence(benchmark::State& state) {
    folder();
    const int lines = bench_small() ? 1000 : 10000;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        std::vector<object_id> ids;
        for (int i = 0; i < lines; ++i) ids.push_back(upright(i * 10));
        state.ResumeTiming();
        const trim_outcome out = trim_objects(ids, {-5, 500}, {lines * 10, 500}, {0, 900});
        state.PauseTiming();
        bench_check(state, out.trimmed.size() == ids.size() && out.untouched.empty(), "every line is trimmed");
        seg_object last;
        app->walk_restart = 1;
        object_header* h = nullptr;
        int pieces = 0;
        bool halves = true;
        while (obj_walk_next(&h, 0) == 0) {
            if (!seg_object_read(h->segid, &last)) continue;
            ++pieces;
            halves = halves && last.verts.size() == 2 && last.verts[1].p.y == 500;
        }
        bench_check(state, pieces == lines && halves, "each line keeps its lower half");
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_TrimAtOneFence)->Unit(benchmark::kMillisecond);

void BM_OffsetOutline(benchmark::State& state) {
    folder();
    const int segments = bench_small() ? 1000 : 10000;
    // A closed saw-tooth outline: up and down along x, closed back along the bottom.
    std::vector<seg_point> pts;
    for (int i = 0; i < segments - 1; ++i) pts.push_back({i * 20, (i % 2) * 20 + 100});
    pts.push_back({(segments - 2) * 20, 0});
    pts.push_back(pts.front());
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        cur_settings->active_layer = 1;
        seg_object outline;
        outline.kind = KIND_LINESET;
        for (const auto& p : pts) outline.verts.push_back({p, kPenDraw});
        state.ResumeTiming();
        const object_id made = offset_object(outline, 1, 5);
        state.PauseTiming();
        // Outlines longer than a record goes on in further line sets joined end to start.
        int joined_segments = 0;
        seg_point first{}, last{};
        bool started = false;
        app->walk_restart = 1;
        object_header* h = nullptr;
        seg_object o;
        while (obj_walk_next(&h, 0) == 0) {
            if (!seg_object_read(h->segid, &o) || o.verts.size() < 2) continue;
            if (!started) first = o.verts.front().p;
            started = true;
            joined_segments += static_cast<int>(o.verts.size()) - 1;
            last = o.verts.back().p;
        }
        bench_check(state, made != 0 && joined_segments == segments && first == last,
                    "the offset outline has every segment and closes");
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * segments);
}
BENCHMARK(BM_OffsetOutline)->Unit(benchmark::kMillisecond);

}  // namespace

KR_BENCH_MAIN();
