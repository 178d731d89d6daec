// Object store benchmarks: commits, filling a drawing, walks, lookups, pack and the
// extents pass.
#include <benchmark/benchmark.h>

#include <string>

#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "kr/script.h"
#include "win32.h"
#include "core/drawing_records.h"
#include "store/store.h"

namespace {

int mix_size() { return bench_small() ? 2000 : 100000; }

// Fills the current drawing with two-point lines on 8 layers until the store is full.
[[gnu::noinline]] int fill_with_lines(int limit) {
    int n = 0;
    while (n < limit && bench_add_line(1 + n % 8, n % 1000, n % 777, n % 1000 + 500, n % 777 + 250) != 0) ++n;
    return n;
}

// The walks and lookups run over the drawing a fill made when pages kept the size of their
// first record (full at 197,252 lines), so that their figures stay comparable.
int fill_limit() { return bench_small() ? 5000 : 197252; }

// A drawing filled until full, made once, kept for the read-only benchmarks and made
// current whenever one of them runs.
std::vector<object_id>& full_drawing() {
    static std::vector<object_id> ids;
    static krdlist* drawing = nullptr;
    if (drawing == nullptr) {
        drawing = bench_drawing_open();
        fill_with_lines(fill_limit());
        app->walk_restart = 1;
        walk_filter_all(0);
        app->display_order = DISPLAY_ORDER_PAGES;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0) ids.push_back(r->segid);
    }
    bench_drawing_use(drawing);
    return ids;
}

void BM_Commit100k(benchmark::State& state) {
    int64_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        state.ResumeTiming();
        const size_t made = bench_add_mix(mix_size(), 42).size();
        state.PauseTiming();
        bench_check(state, static_cast<int>(made) == mix_size(), "the store refused objects of the mix");
        objects += static_cast<int64_t>(made);
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(objects);
}
BENCHMARK(BM_Commit100k)->Unit(benchmark::kMillisecond);

// The lines the fill commits before the store refuses one: fixed by the store's page choice
// for two-point lines on 8 layers (a change to that rule changes it). With whole pages the
// id counter's limit comes before the pages run out.
constexpr int kLinesWhenFull = 999899;

// Filled to the end at every size.
void BM_FillUntilFull(benchmark::State& state) {
    int64_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        // The refusal at the id limit is told in a box: OK answers it.
        kr::ScriptCommand ok;
        ok.op = kr::ScriptOp::Answer;
        ok.number = IDOK;
        kr::script_queue_answer(ok);
        state.ResumeTiming();
        const int lines = fill_with_lines(1 << 30);
        state.PauseTiming();
        const bool at_limit = cur_settings->id_counter > kIdSeqLimit;
        bench_drawing_close(d);
        objects += lines;
        if (!bench_check(state, at_limit, "the fill stopped before the id limit after " + std::to_string(lines) +
                                              " lines") ||
            !bench_check(state, lines == kLinesWhenFull,
                         "the store refused a line after " + std::to_string(lines) + " lines, not " +
                             std::to_string(kLinesWhenFull)))
            break;
        state.ResumeTiming();
    }
    state.counters["lines"] = benchmark::Counter(static_cast<double>(objects) / state.iterations());
    state.SetItemsProcessed(objects);
}
BENCHMARK(BM_FillUntilFull)->Unit(benchmark::kMillisecond);

// Runs a walk to its end and counts what it returned.
[[gnu::noinline]] size_t run_walk(int (*next)(object_header**, int)) {
    app->walk_restart = 1;
    object_header* r = nullptr;
    size_t seen = 0;
    while (next(&r, 0) == 0) ++seen;
    return seen;
}

void BM_PageWalkFull(benchmark::State& state) {
    const size_t n = full_drawing().size();
    walk_filter_all(0);
    app->display_order = DISPLAY_ORDER_PAGES;
    size_t seen = 0;
    for (auto _ : state) benchmark::DoNotOptimize(seen = run_walk(obj_walk_next));
    bench_check(state, seen == n, "the walk returned " + std::to_string(seen) + " of " + std::to_string(n) + " objects");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_PageWalkFull)->Unit(benchmark::kMillisecond);

void BM_LayerWalkFull(benchmark::State& state) {
    const size_t n = full_drawing().size();
    walk_filter_displayed(1);
    app->display_order = DISPLAY_ORDER_FORWARD;
    size_t seen = 0;
    for (auto _ : state) benchmark::DoNotOptimize(seen = run_walk(obj_walk_next_by_layer));
    bench_check(state, seen == n, "the walk returned " + std::to_string(seen) + " of " + std::to_string(n) + " objects");
    app->display_order = DISPLAY_ORDER_PAGES;
    walk_filter_all(0);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_LayerWalkFull)->Unit(benchmark::kMillisecond);

// Looks up every id of a list; the number found.
[[gnu::noinline]] int look_up_all(const std::vector<object_id>& order) {
    object_header* r = nullptr;
    int found = 0;
    for (object_id id : order) found += obj_get(id, &r) == 0;
    return found;
}

void BM_RandomGetMillion(benchmark::State& state) {
    const std::vector<object_id>& ids = full_drawing();
    mix_random rng{7};
    std::vector<object_id> order(bench_small() ? 100000 : 1000000);
    for (object_id& id : order) id = ids[rng.next() % ids.size()];
    int found = 0;
    for (auto _ : state) benchmark::DoNotOptimize(found = look_up_all(order));
    bench_check(state, found == static_cast<int>(order.size()),
                "found " + std::to_string(found) + " of " + std::to_string(order.size()) + " ids");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * order.size()));
}
BENCHMARK(BM_RandomGetMillion)->Unit(benchmark::kMillisecond);

void BM_PackTenPercentDeleted(benchmark::State& state) {
    int64_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        const std::vector<object_id> ids = bench_add_mix(mix_size(), 43);
        for (size_t i = 0; i < ids.size(); i += 10) {
            object_header* r = nullptr;
            if (obj_locate(ids[i], &r) == 0) r->flags |= OBJ_DELETED;
        }
        objects += static_cast<int64_t>(ids.size());
        state.ResumeTiming();
        obj_pack(OBJ_DELETED | OBJ_PURGE, 0);
        state.PauseTiming();
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(objects);
}
BENCHMARK(BM_PackTenPercentDeleted)->Unit(benchmark::kMillisecond);

void BM_RecalculateExtents(benchmark::State& state) {
    krdlist* d = bench_drawing_open();
    const int64_t n = static_cast<int64_t>(bench_add_mix(mix_size(), 44).size());
    for (auto _ : state) benchmark::DoNotOptimize(obj_recalc_all_extents());
    state.SetItemsProcessed(state.iterations() * n);
    bench_drawing_close(d);
}
BENCHMARK(BM_RecalculateExtents)->Unit(benchmark::kMillisecond);

}  // namespace

KR_BENCH_MAIN()
