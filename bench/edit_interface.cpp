// The interface's list edits over a selection of 100,000 objects (bench/common/
// drawing_mix): KroObjMove moves every object with its undo record in one group and
// draws it in the display colour; KroObjDup copies every object. The undo log is emptied
// and the copies taken out between runs, outside the timing. Wall time per call;
// KR_BENCH_SMALL runs a small drawing.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "api/api_list_edits.h"
#include "common/bench_check.h"
#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "kro_constants.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// Shared set-up of both benchmarks: building it leaves the new objects selected, which the edits
// rely on as they are passed no ids. A benchmark must test ok before touching ids, which stays
// empty when the folder can't be made.
struct bench_drawing {
    std::string dir;
    bench_view view{};
    std::vector<object_id> ids;
    bool ok = false;
    explicit bench_drawing(benchmark::State& state) {
        dir = std::filesystem::temp_directory_path().string() + "/kr-bench-api-edits-XXXXXX";
        // mkdtemp overwrites the six X's in place, so dir holds the real folder name from here on.
        if (mkdtemp(dir.data()) == nullptr) {
            bench_fail(state, "no scratch folder");
            return;
        }
        str_copy_n(app->work_folder, dir.c_str(), sizeof app->work_folder);
        app->undo_switch = 1;
        app->redo_switch = 1;
        view = bench_view_open(1280, 1024);
        undo_open_log();
        ids = bench_add_mix(bench_small() ? 2000 : 100000, 7);
        for (object_id id : ids) {
            KRO_OSL_OBJECT item{};
            item.sid = id;
            osl_add_fixed(cur_krd->selection, &item, 0);
        }
        // Set last, so the destructor closes the log and the view only when both were opened.
        ok = true;
    }
    ~bench_drawing() {
        if (!ok) return;
        undo_close_log(cur_krd);
        bench_view_close(view);
        app->undo_switch = 0;
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::filesystem::remove_all(dir, ignored);
    }
};

void BM_ObjMove(benchmark::State& state) {
    bench_drawing d(state);
    if (!d.ok) return;
    object_header* first = nullptr;
    obj_get(d.ids[0], &first);
    // Kept by value, since the moves change the record and it is fetched again after the loop.
    const int32_t x0 = first->pos_x;
    int32_t step = 10;
    int refused = 0;
    for (auto _ : state) {
        refused += KroObjMove(nullptr, step, -step, static_cast<int16_t>(KRO_OBJECT_COLOR)) != KRO_OK;
        // Alternating the sign keeps the drawing from drifting: three runs move x by +10, -10 and
        // +10, ending at x0 + 10, while four end at x0.
        step = -step;
        state.PauseTiming();
        undo_rewind();
        state.ResumeTiming();
    }
    obj_get(d.ids[0], &first);
    bench_check(state, refused == 0, "every object moved");
    // Both ends are accepted because the library picks the number of runs, which may be odd or
    // even.
    bench_check(state, first->pos_x == x0 || first->pos_x == x0 + 10, "the moves add up");
    state.counters["objects"] = static_cast<double>(d.ids.size());
}

void BM_ObjDup(benchmark::State& state) {
    bench_drawing d(state);
    if (!d.ok) return;
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store_mark mark{};
        // Taken before the copying, so that only objects made after it are removed below.
        store_mark_now(&mark);
        state.ResumeTiming();
        refused += KroObjDup(nullptr, 10, 10, static_cast<int16_t>(KRO_OBJECT_COLOR)) != KRO_OK;
        state.PauseTiming();
        undo_rewind();
        obj_remove_made_since(mark);
        state.ResumeTiming();
    }
    bench_check(state, refused == 0, "every object copied");
    state.counters["objects"] = static_cast<double>(d.ids.size());
}

}  // namespace

// With real time the library also chooses the number of runs by wall time instead of CPU time.
BENCHMARK(BM_ObjMove)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjDup)->Unit(benchmark::kMillisecond)->UseRealTime();
KR_BENCH_MAIN();
