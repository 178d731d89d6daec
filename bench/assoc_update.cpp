// Associative dimensions following their objects. One wall measured by 1,000 associative
// chains (each from the wall to a line of its own) is moved, and the update pass that
// follows regenerates the 1,000 chains: goal under 20 ms. A drawing of 10,000 associative
// chains, saved once, opened and regenerated whole (as after a change of scale): goal
// under 300 ms (`BM_OpenAndRegenerateAll`); the regeneration alone beside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kro_records.h"
#include "api/api_moves.h"
#include "api/api_builders.h"
#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "dimension/assoc_edits.h"
#include "dimension/dim_assoc.h"
#include "zrd/drawing_files.h"
#include "kra.h"
#include "kro_constants.h"
#include "store/object_header.h"
#include "store/osl_interface.h"
#include "store/store.h"

namespace {

// Chains from the line `wall` (0: a line of each chain's own) to a line of their own, in
// rows; the number of associative objects made.
int make_chains(int count, object_id wall) {
    std::strcpy(cur_krd->dim_setup.marker_symbol, "NULL");
    cur_krd->dim_setup.orientation = 5;
    osl* made = KroCreateLocalOsl(0, nullptr, 0);
    int done = 0;
    KroSetAssocMode(1);
    for (int i = 0; i < count; ++i) {
        const int32_t x = (i % 100) * 200000, y = (i / 100) * 100000 + 100000;
        osl* list = KroCreateLocalOsl(0, nullptr, 0);
        const object_id first = wall != 0 ? wall : bench_add_line(1, x, y, x, y + 20000);
        const object_id second = bench_add_line(1, x + 150000 + i, y, x + 150000 + i, y + 20000);
        for (object_id id : {first, second}) {
            KRO_OSL_OBJECT item{id, 0, 0};
            KroOslAdd(list, &item, 0);
        }
        KRO_LINEAR_DIMENSION d{};
        d.dim_pts = {x, y + 60000};
        if (KroObjDimension(list, KRO_CONTINUOUS, &d, made) == KRO_OK) ++done;
        KroFreeLocalOsl(list);
    }
    KroSetAssocMode(0);
    KroFreeLocalOsl(made);
    KraClearDirtyList();
    return done;
}

void BM_UpdateAfterMovingAWall(benchmark::State& state) {
    bench_scratch_folder();
    const int count = bench_small() ? 100 : 1000;
    krdlist* d = bench_drawing_open();
    obj_build_reset();
    const object_id wall = bench_add_line(1, -100000, 0, -100000, 2000000);
    const bool made = make_chains(count, wall) == count;
    int32_t step = 1000;
    for (auto _ : state) {
        if (!bench_check(state, made, "a chain was refused")) break;
        // KroEditMove runs the update pass after the move.
        const bool moved = KroEditMove(wall, step, 0, static_cast<int16_t>(KRO_OBJECT_COLOR)) == KRO_OK;
        step = -step;
        if (!bench_check(state, moved && KraAssocObjectsAreDirty() == 5, "the wall did not move or chains stayed dirty"))
            break;
    }
    bench_drawing_close(d);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UpdateAfterMovingAWall)->Unit(benchmark::kMillisecond);

void BM_RegenerateAll(benchmark::State& state) {
    bench_scratch_folder();
    const int count = bench_small() ? 500 : 10000;
    krdlist* d = bench_drawing_open();
    obj_build_reset();
    const bool made = make_chains(count, 0) == count;
    for (auto _ : state) {
        if (!bench_check(state, made, "a chain was refused")) break;
        if (!bench_check(state, KroUpdateAllAssocObjects() == 2, "a chain was not regenerated")) break;
    }
    bench_drawing_close(d);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RegenerateAll)->Unit(benchmark::kMillisecond);

// The associative objects of the current drawing.
int count_assoc() {
    int n = 0;
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == KIND_ASSOC) ++n;
    walk_filter_all(0);
    return n;
}

// A drawing of `count` chains, made and saved by the program's save once; its path, or
// an empty one when it could not be made.
std::string make_chains_file(int count) {
    std::string p = bench_scratch_folder() + "/CHAINS" + std::to_string(count) + ".ZRD";
    krdlist* d = bench_drawing_open();
    obj_build_reset();
    const bool made = d != nullptr && make_chains(count, 0) == count && drawing_save(p.c_str()) == 0;
    bench_drawing_close(d);
    if (!made) p.clear();
    return p;
}

// The drawing of 10,000 chains.
const std::string& chains_file() {
    static const std::string path = make_chains_file(bench_small() ? 500 : 10000);
    return path;
}

void BM_OpenAndRegenerateAll(benchmark::State& state) {
    const int count = bench_small() ? 500 : 10000;
    const std::string& file = chains_file();
    for (auto _ : state) {
        if (!bench_check(state, !file.empty(), "the drawing of chains was not saved")) break;
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        state.ResumeTiming();
        const bool opened = drawing_load(file.c_str(), 0) == 0;
        const bool regenerated = opened && KroUpdateAllAssocObjects() == 2;
        state.PauseTiming();
        const int loaded = opened ? count_assoc() : 0;
        bench_drawing_close(d);
        state.ResumeTiming();
        if (!bench_check(state, opened, "the drawing of chains did not open")) break;
        if (!bench_check(state, loaded == count, "the drawing opened without all its chains")) break;
        if (!bench_check(state, regenerated, "a chain was not regenerated")) break;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OpenAndRegenerateAll)->Unit(benchmark::kMillisecond);

// A drawing of 10,000 and of 20,000 chains opened and closed again with nothing in view:
// the reload of every chain and its reference list, their registration with the drawing
// and their release. Goal: 10,000 under 300 ms of CPU, 20,000 under 2.2 times that (the
// cost of a chain must not grow with the number of chains).
void BM_OpenAndClose(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0)) / (bench_small() ? 20 : 1);
    static std::string files[2];
    std::string& file = files[state.range(0) == 10000 ? 0 : 1];
    if (file.empty()) file = make_chains_file(count);
    for (auto _ : state) {
        if (!bench_check(state, !file.empty(), "the drawing of chains was not saved")) break;
        krdlist* d = bench_drawing_open();
        const bool opened = drawing_load(file.c_str(), 0) == 0;
        state.PauseTiming();
        const int loaded = opened ? count_assoc() : 0;
        state.ResumeTiming();
        // The store released as File Close releases it (every chain's references let go
        // of), then the drawing's window.
        page_table_free();
        bench_drawing_close(d);
        if (!bench_check(state, opened, "the drawing of chains did not open")) break;
        if (!bench_check(state, loaded == count, "the drawing opened without all its chains")) break;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OpenAndClose)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

KR_BENCH_MAIN()
