// Moving a selection of 100,000 objects (bench/common/drawing_mix) through the transform
// engine, with one undo record per object in one group, as the Move command does (the
// objects are not drawn). The undo log is emptied between runs, outside the timing.
// Wall time per move; KR_BENCH_SMALL runs a small drawing.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <filesystem>
#include <cstdlib>
#include <string>

#include "common/bench_check.h"
#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "edit/edit_selection.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

void BM_MoveSelection(benchmark::State& state) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/kr-bench-edits-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        bench_fail(state, "no scratch folder");
        return;
    }
    str_copy_n(app->work_folder, dir.c_str(), sizeof app->work_folder);
    app->undo_switch = 1;
    app->redo_switch = 1;
    bench_view view = bench_view_open(1280, 1024);
    undo_open_log();
    const std::vector<object_id> ids = bench_add_mix(bench_small() ? 2000 : 100000, 7);
    for (object_id id : ids) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_add_fixed(cur_krd->selection, &item, 0);
    }
    bench_check(state, sel_whole_objects().size() == ids.size(), "every object selected");
    object_header* first = nullptr;
    obj_get(ids[0], &first);
    const int32_t x0 = first->pos_x;
    int32_t step = 10;
    int refused = 0;
    for (auto _ : state) {
        refused += sel_move_2d(step, -step, sel_draw::none);
        step = -step;
        state.PauseTiming();
        undo_rewind();
        state.ResumeTiming();
    }
    obj_get(ids[0], &first);
    bench_check(state, refused == 0, "every object moved");
    bench_check(state, first->pos_x == x0 || first->pos_x == x0 + 10, "the moves add up");
    state.counters["objects"] = static_cast<double>(ids.size());
    undo_close_log(cur_krd);
    bench_view_close(view);
    app->undo_switch = 0;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace

BENCHMARK(BM_MoveSelection)->Unit(benchmark::kMillisecond)->UseRealTime();
KR_BENCH_MAIN();
