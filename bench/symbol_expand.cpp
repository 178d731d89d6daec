// Placing and expanding symbols, and library pictures: 10,000 instances of a symbol of 50
// objects placed through the interface a macro calls (goal: under 100 ms), all of them
// expanded in one call (goal: under 200 ms), and the picture of a library of 60 symbols
// laid out and saved as a 600 x 360 bitmap (goal: under 50 ms). Every result is checked:
// the instances carry their master, the expansion leaves 50 objects an instance and no
// instance, the picture file is written.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/bench_check.h"
#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "symbols/library_picture.h"
#include "symbols/symbol_expand.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_interface.h"

namespace {

// Three benchmarks share one symbol file, which library() writes on first use and whose folder it
// returns. The passes work in a drawing or view opened for them, so objects from one pass do not
// add to the counts of the next. Opening, loading and checking run with the timer paused, which
// leaves the placing loop, the expansion call or the picture call as the measured step. The
// results are read back from the store before the drawing or view is closed, and a failed check
// ends the loop.
constexpr int kMembers = 50;

int instance_count() { return bench_small() ? 500 : 10000; }

// BENCH.SYM: 50 lines of a small fixture, written once into the scratch folder.
const std::string& library() {
    // The initializer of a function-local static runs once, so the file is written on the first
    // call and later calls just return the path. The benchmarks call this ahead of their loops,
    // which keeps the writing out of the timing.
    static std::string dir = [] {
        const std::string d = bench_scratch_folder();
        krdlist* drawing = bench_drawing_open();
        cur_settings->active_layer = 1;
        std::vector<object_id> parts;
        // Line i goes from (2i, 0) to (2i + 1, 40 + i % 7), so no two members coincide: i = 8
        // gives (16, 0) to (17, 41).
        for (int i = 0; i < kMembers; ++i) parts.push_back(bench_add_line(1, 2 * i, 0, 2 * i + 1, 40 + i % 7));
        if (sym_make_file(parts, 0, 0, d.c_str(), "BENCH.SYM") != 0) std::fprintf(stderr, "could not write BENCH.SYM\n");
        bench_drawing_close(drawing);
        return d;
    }();
    return dir;
}

// Returns the ids in placing order exactly as the calls gave them, failures included, so a caller
// has to check them before relying on them.
std::vector<int32_t> place_all(int32_t master, int n) {
    std::vector<int32_t> placed;
    // Room for n ids is taken once, so the vector does not regrow and copy itself while the
    // placing is timed.
    placed.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The grid has 100 columns at a step of 200. For i = 250 the point is (10000, 400) and the
        // angle argument is 30.0 * 2 = 60; 10,000 instances fill 100 rows, 500 fill five.
        const KRO_DDD_POINT at{200 * (i % 100), 200 * (i / 100), 0};
        placed.push_back(KroPutInstance(master, &at, 1.0, 1.0, 1.0, 30.0 * (i % 4), 0, 0, static_cast<int16_t>(KRO_FALSE)));
    }
    return placed;
}

// Stops at the first bad instance. The order of the tests matters: r is read only after obj_get
// has returned 0, and an id of zero or less is not looked up at all. An extent with x1 greater
// than x2 counts as a failure, and an empty list passes.
bool placed_right(const std::vector<int32_t>& placed, int32_t master) {
    for (int32_t id : placed) {
        object_header* r = nullptr;
        if (id <= 0 || obj_get(id, &r) != 0 || instance_master(r) != master || r->x1 > r->x2) return false;
    }
    return true;
}

void BM_PlaceFromMacro(benchmark::State& state) {
    const std::string& dir = library();
    const int n = instance_count();
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* drawing = bench_drawing_open();
        cur_settings->active_layer = 1;
        // The drawing is new in each pass, so the master has to be loaded into it again before
        // anything can refer to its id.
        const int32_t master = KroLoadSymFile(KRO_2D_SYMBOL, dir.c_str(), "BENCH.SYM", static_cast<int16_t>(KRO_FALSE));
        state.ResumeTiming();
        const std::vector<int32_t> placed = place_all(master, n);
        state.PauseTiming();
        // This has to come before the drawing is closed, because obj_get is given just an id and
        // looks it up in the drawing in use.
        ok = master > 0 && placed_right(placed, master);
        bench_drawing_close(drawing);
        if (!bench_check(state, ok, "an instance was not placed with its master")) break;
        state.ResumeTiming();
    }
    state.counters["instances"] = n;
}

// Measures KroObjExpand alone: loading, placing and selecting the instances are preparation for
// each pass, since an expansion uses up the instances it works on.
void BM_ExpandAll(benchmark::State& state) {
    const std::string& dir = library();
    const int n = instance_count();
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* drawing = bench_drawing_open();
        cur_settings->active_layer = 1;
        const int32_t master = KroLoadSymFile(KRO_2D_SYMBOL, dir.c_str(), "BENCH.SYM", static_cast<int16_t>(KRO_FALSE));
        const std::vector<int32_t> placed = place_all(master, n);
        // The expansion below is passed nullptr instead of a list, so the instances have to be
        // gathered in the selection of the current drawing first.
        for (int32_t id : placed) {
            const KRO_OSL_OBJECT item{id, 0, 0};
            osl_add(cur_krd->selection, &item, 0);
        }
        state.ResumeTiming();
        const int16_t rc = KroObjExpand(nullptr, static_cast<int16_t>(KRO_2D_SYMBOL), 0);
        state.PauseTiming();
        size_t lines = 0, instances = 0;
        // Set before the first obj_walk_next so that the count covers the whole drawing from its
        // start.
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0) {
            if (r->type == KIND_LINESET) ++lines;
            if (r->type == KIND_SYMBOL) ++instances;
        }
        // The line count must match exactly: 10,000 instances give 500,000 lines. It would come
        // out 50 too high if the walk also returned the members held by the master.
        const bool ok = rc == KRO_OK && instances == 0 && lines == static_cast<size_t>(n) * kMembers;
        bench_drawing_close(drawing);
        if (!bench_check(state, ok, "the expansion did not leave 50 lines an instance and no instance")) break;
        state.ResumeTiming();
    }
    state.counters["instances"] = n;
    state.counters["objects"] = static_cast<double>(n) * kMembers;
}

// The symbol files and the listing are made once for the process, while the view, the folder
// settings and the old picture are dealt with in every pass.
void BM_LibraryPicture(benchmark::State& state) {
    const std::string& dir = library();
    // Sixty symbols of their own names, in one of the symbol folders.
    static const bool written = [&] {
        for (int i = 0; i < 60; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "L%04d.SYM", i);
            std::filesystem::copy_file(dir + "/BENCH.SYM", dir + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // The stream is closed when the lambda returns, so the listing is completely on disk
        // before the first picture is asked for.
        std::ofstream listing(dir + "/lib.lst");
        for (int i = 0; i < 60; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "L%04d.SYM,cell\n", i);
            listing << line;
        }
        return true;
    }();
    (void)written;
    // The picture's path is not passed to SymLibCreateBitmap; the check expects a .bmp beside the
    // listing with the same base name.
    const std::string listing = dir + "/lib.lst", picture = dir + "/lib.bmp";
    for (auto _ : state) {
        state.PauseTiming();
        bench_view view = bench_view_open(1280, 1024);
        // The listing names its symbols without a folder, so the scratch folder is entered as
        // symbol folder 0 and switched on for searching.
        std::snprintf(app->symbol_folders[0], sizeof app->symbol_folders[0], "%s", dir.c_str());
        cur_settings->symbol_folder = 0;
        cur_settings->symbol_folder_search[0] = 1;
        cur_settings->active_layer = 1;
        // Without this, a picture left by the previous pass would satisfy the exists test below
        // even if nothing new was written.
        std::filesystem::remove(picture);
        state.ResumeTiming();
        SymLibCreateBitmap(listing.c_str());
        state.PauseTiming();
        size_t instances = 0;
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0)
            if (r->type == KIND_SYMBOL) ++instances;
        const bool ok = instances == 60 && std::filesystem::exists(picture);
        bench_view_close(view);
        if (!bench_check(state, ok, "the picture does not hold 60 symbols or was not written")) break;
        state.ResumeTiming();
    }
    // Removing a file that does not exist is no error here, so this also holds after a pass that
    // wrote no picture.
    std::filesystem::remove(picture);
}

}  // namespace

BENCHMARK(BM_PlaceFromMacro)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExpandAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
KR_BENCH_MAIN()
