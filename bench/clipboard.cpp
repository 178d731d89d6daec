// Copying 100,000 objects (bench/common/drawing_mix) into a native clipboard block and
// pasting the block into a second drawing at the same place, in one undo group, as Copy
// and Paste do (nothing is drawn); the whole Copy command on the same selection (with the
// picture and the bitmap it renders); and that command followed by the Paste command into
// a second drawing. The pasted drawing is emptied between runs, outside the timing. Wall
// time per copy and paste; KR_BENCH_SMALL runs a small drawing.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/bench_check.h"
#include "clipboard/clip_commands.h"
#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "api/api_edit.h"
#include "ole/ole_clipboard.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "kro_constants.h"
#include "display/view_map.h"
#include "store/osl.h"
#include "clipboard/clip_api.h"
#include "files/file_commands.h"
#include "clipboard/clip_block.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

size_t live_objects() {
    size_t n = 0;
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) ++n;
    return n;
}

// The drawing of the benchmark mix in a 1280x1024 view, its work files in a scratch folder
// of its own, removed again when it goes.
struct scratch_drawing {
    std::string dir = std::filesystem::temp_directory_path().string() + "/kr-bench-clip-XXXXXX";
    bool ready = false;
    bench_view view{};
    std::vector<object_id> ids;
    scratch_drawing() {
        if (mkdtemp(dir.data()) == nullptr) return;
        str_copy_n(app->work_folder, dir.c_str(), sizeof app->work_folder);
        str_copy_n(app->temp_folder, dir.c_str(), sizeof app->temp_folder);
        view = bench_view_open(1280, 1024);
        ids = bench_add_mix(bench_small() ? 2000 : 100000, 11);
        ready = true;
    }
    ~scratch_drawing() {
        if (!ready) return;
        bench_view_close(view);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    scratch_drawing(const scratch_drawing&) = delete;
    scratch_drawing& operator=(const scratch_drawing&) = delete;
};

void BM_CopyPaste(benchmark::State& state) {
    scratch_drawing drawing;
    if (!drawing.ready) {
        bench_fail(state, "no scratch folder");
        return;
    }
    const std::vector<object_id>& ids = drawing.ids;
    krdlist* source = dwg_list_head;
    size_t pasted = 0;
    bool all = true;
    for (auto _ : state) {
        bench_drawing_use(source);
        std::vector<uint8_t> block;
        int32_t extents[6];
        all = all && clip_native_bytes(nullptr, &ids, &block, extents);
        state.PauseTiming();
        krdlist* target = bench_drawing_open();
        state.ResumeTiming();
        double size[3];
        const int32_t origin[3] = {extents[0], extents[1], 0};
        const double scales[3] = {1, 1, 1};
        const bool sized = clip_native_size(block.data(), block.size(), size) == 0;
        const bool ok = sized && clip_paste_native(block.data(), block.size(), origin, size, scales, 0, nullptr) == 1;
        all = all && ok;
        state.PauseTiming();
        pasted = live_objects();
        bench_drawing_close(target);
        state.ResumeTiming();
    }
    bench_check(state, all, "every copy and paste succeeded");
    bench_check(state, pasted == ids.size(), "every object pasted");
    state.counters["objects"] = static_cast<double>(ids.size());
}

// The view fitted to the drawing, the clipboard's formats registered, and a list of the
// objects to copy (freed with KroFreeLocalOsl).
osl* copy_setup(const std::vector<object_id>& ids) {
    drawing_recalc_extents();
    const int32_t* e = cur_settings->extents;
    view_set_window(e[0], e[1], e[2], e[3]);
    clip_register_formats();
    osl* list = KroCreateLocalOsl(5, nullptr, 0);
    for (object_id id : ids) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        osl_add(list, &item, 0);
    }
    return list;
}

// The Copy command's whole work on a selection of the same drawing: the native block, the
// metafile picture and the bitmap of the view, put on the clipboard.
void BM_EditCopy(benchmark::State& state) {
    scratch_drawing drawing;
    if (!drawing.ready) {
        bench_fail(state, "no scratch folder");
        return;
    }
    osl* list = copy_setup(drawing.ids);
    bool all = true;
    for (auto _ : state) all = all && KroEditCopy(list) == static_cast<int16_t>(KRO_OK);
    bench_check(state, all, "every copy succeeded");
    KroFreeLocalOsl(list);
    state.counters["objects"] = static_cast<double>(drawing.ids.size());
}

// The Copy command as above, then the Paste command (KroEditPaste) of what it put on the
// clipboard into a second drawing, at the place and size it was copied from. The second
// drawing's view draws nowhere, as in BM_CopyPaste: the paste's redraw draws nothing.
void BM_EditCopyPaste(benchmark::State& state) {
    scratch_drawing drawing;
    if (!drawing.ready) {
        bench_fail(state, "no scratch folder");
        return;
    }
    krdlist* source = dwg_list_head;
    osl* list = copy_setup(drawing.ids);
    const int32_t* e = cur_settings->extents;
    const int32_t source_extents[4] = {e[0], e[1], e[2], e[3]};
    const KRO_DDD_POINT c1{e[0], e[1], 0}, c2{e[2], e[3], 0};
    bool all = true, in_place = true;
    size_t pasted = 0;
    for (auto _ : state) {
        bench_drawing_use(source);
        all = all && KroEditCopy(list) == static_cast<int16_t>(KRO_OK);
        state.PauseTiming();
        krdlist* target = bench_drawing_open();
        state.ResumeTiming();
        all = all && KroEditPaste(&c1, &c2) == static_cast<int16_t>(KRO_OK);
        state.PauseTiming();
        pasted = live_objects();
        drawing_recalc_extents();
        for (int i = 0; i < 4; ++i) in_place = in_place && cur_settings->extents[i] == source_extents[i];
        bench_drawing_close(target);
        state.ResumeTiming();
    }
    bench_drawing_use(source);
    bench_check(state, all, "every copy and paste succeeded");
    bench_check(state, pasted == drawing.ids.size(), "every object pasted");
    bench_check(state, in_place, "pasted where and as large as copied");
    KroFreeLocalOsl(list);
    state.counters["objects"] = static_cast<double>(drawing.ids.size());
}

}  // namespace

BENCHMARK(BM_EditCopyPaste)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyPaste)->Unit(benchmark::kMillisecond)->UseRealTime();
KR_BENCH_MAIN();
