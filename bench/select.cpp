// Selection on the 100,000-object benchmark drawing (bench/common/drawing_mix) in a
// 1280x1024 view showing the whole drawing: a window selection over a tenth of the
// drawing's width and height, without drawing; and the highlight of a selection of
// 10,000 objects (each drawn in the highlight colour as it is added). Wall time per
// selection; KR_BENCH_SMALL runs a small drawing.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "display/redraw.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "input/select2d.h"
#include "store/store.h"

namespace {

struct Drawing {
    bench_view view;
    std::vector<object_id> ids;

    Drawing() {
        view = bench_view_open(1280, 1024);
        cur_krv->grid2d_display = 0;
        ids = bench_add_mix(bench_small() ? 2000 : 100000, 7);
        drawing_recalc_extents();
        const int32_t* e = cur_settings->extents;
        view_set_window(e[0], e[1], e[2], e[3]);
        for (int i = 1; i <= 8; ++i) cur_krd->layers[i].visible = cur_krd->layers[i].selectable = 1;
        redraw_views(0);
    }
    ~Drawing() { bench_view_close(view); }
};

void BM_SelectByWindow(benchmark::State& state) {
    Drawing drawing;
    osl* list = KroCreateLocalOsl(5, nullptr, 0);
    sel_state = sel_switches{};
    sel_request request;
    int64_t found = 0;
    for (auto _ : state) {
        osl_clear(list);
        found += select_by_window2d(list, -100000, -100000, 100000, 100000, 0, &request, 0);
    }
    KroFreeLocalOsl(list);
    state.counters["objects"] = static_cast<double>(drawing.ids.size());
    state.counters["selected"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

void BM_Highlight(benchmark::State& state) {
    Drawing drawing;
    osl* list = KroCreateLocalOsl(5, nullptr, 0);
    sel_state = sel_switches{};
    const size_t n = std::min<size_t>(10000, drawing.ids.size());
    for (auto _ : state) {
        osl_clear(list);
        for (size_t i = 0; i < n; ++i) {
            const KRO_OSL_OBJECT item{drawing.ids[i], 0, 0};
            osl_pick_toggle(list, 1, &item);
        }
    }
    KroFreeLocalOsl(list);
    state.counters["highlighted"] = static_cast<double>(n);
}

}  // namespace

BENCHMARK(BM_SelectByWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Highlight)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
