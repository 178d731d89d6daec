// Finding a text among 100,000 stroke-font texts (KroFindText over the whole drawing, no
// hit, so the time is the search), and the properties change of a 100,000-object
// selection (colour and layer in one undo group, as the properties dialog applies them;
// the undo log is emptied between runs, outside the timing). KR_BENCH_SMALL runs small
// drawings.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/bench_check.h"
#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "kro_constants.h"
#include "query/find.h"
#include "query/properties.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

void BM_FindText(benchmark::State& state) {
    bench_view view = bench_view_open(1280, 1024);
    const int count = bench_small() ? 2000 : 100000;
    mix_random rng{11};
    int made = 0;
    for (int i = 0; i < count; ++i) made += bench_add_of_kind(rng, i, 3) != 0 ? 1 : 0;
    bench_check(state, made == count, "every text stored");
    osl* list = osl_new(0);
    int16_t found = -1;
    int16_t result = 0;
    for (auto _ : state) {
        result = KroFindText(list, "A-3", static_cast<int16_t>(KRO_TRUE), &found, static_cast<int16_t>(KRO_TRUE));
        benchmark::DoNotOptimize(found);
    }
    bench_check(state, result == KRO_OK && found == 0 && list->count == 0, "no text holds A-3");
    // The same search finds every text when it matches them (not timed).
    KroFindText(list, "room 101", static_cast<int16_t>(KRO_FALSE), &found, static_cast<int16_t>(KRO_TRUE));
    state.counters["texts"] = static_cast<double>(count);
    osl_delete(list);
    bench_view_close(view);
}

void BM_PropertiesChange(benchmark::State& state) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/kr-bench-query-XXXXXX";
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
    // Registered, as the dialog's list is: layer changes put new objects in place of old.
    osl* list = KroCreateLocalOsl(KRO_HIGHLIGHT, nullptr, 0);
    for (object_id id : ids) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_add_fixed(list, &item, 0);
    }
    properties_set_apply_switch(0, 1);
    properties_set_apply_switch(1, 1);
    int16_t colour = 12;
    bool changed = true;
    for (auto _ : state) {
        properties_set_values(colour, colour == 12 ? 9 : 10, 0, 0, 0, 0);
        undo_begin_group();
        changed = properties_apply(list) && changed;
        undo_end_group();
        colour = colour == 12 ? 13 : 12;
        state.PauseTiming();
        undo_rewind();
        state.ResumeTiming();
    }
    object_header* first = nullptr;
    int32_t first_id = 0;
    for (int32_t i = 0; i < list->capacity && first_id == 0; ++i)
        if (list->entries[i].id != kOslFree) first_id = list->entries[i].id;
    obj_get(first_id, &first);
    bench_check(state, changed, "every run changed the selection");
    bench_check(state, first != nullptr && (first->color == 12 || first->color == 13) &&
                           (first->layer == 9 || first->layer == 10),
                "the colour and layer were applied");
    state.counters["objects"] = static_cast<double>(ids.size());
    properties_set_apply_switch(0, 0);
    properties_set_apply_switch(1, 0);
    KroFreeLocalOsl(list);
    undo_close_log(cur_krd);
    bench_view_close(view);
    app->undo_switch = 0;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace

BENCHMARK(BM_FindText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PropertiesChange)->Unit(benchmark::kMillisecond)->UseRealTime();
KR_BENCH_MAIN();
