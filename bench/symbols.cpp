// Symbol libraries: loading 1,000 symbols from their library files into a drawing and
// placing 10,000 instances of them (goal: under 200 ms together). Every load and every
// placement is checked: the masters carry their members and the instances their masters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "common/scratch_folder.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"

namespace {

// The library is written to disk once, then each pass loads all its symbols into a new drawing and
// places them in rounds, one instance of every symbol per round. Loading and placing are timed
// together; the checks follow with the timer paused. They work from two id lists: masters, indexed
// by symbol number, and placed, whose order lets the master be worked out from the position. Both
// the file names and the member counts depend on the symbol number, so library() and the benchmark
// must agree on them.
constexpr int kInstancesPerSymbol = 10;

int symbol_count() { return bench_small() ? 50 : 1000; }

// The library: symbol i has a frame of four lines, a circle and, every third, a nested
// group of two lines, like small furniture.
const std::string& library() {
    static std::string dir = [] {
        // The program's home and temporary folder, removed when the benchmark ends.
        const std::string d = bench_scratch_folder();
        krdlist* drawing = bench_drawing_open();
        cur_settings->active_layer = 1;
        for (int i = 0; i < symbol_count(); ++i) {
            // Frame sizes run from 50 to 249 and then repeat: i = 230 gives 80.
            const int32_t s = 50 + i % 200;
            std::vector<object_id> parts = {bench_add_line(1, 0, 0, s, 0), bench_add_line(1, s, 0, s, s),
                                            bench_add_line(1, s, s, 0, s), bench_add_line(1, 0, s, 0, 0)};
            if (i % 3 == 0) {
                // The two crossed lines become one group, and a single instance of it goes to the
                // middle of the frame. The division is integral: for i = 3, s is 53 and the point
                // is (26, 26). The symbol thus gains one part, not two.
                const object_id g = grp_make({bench_add_line(2, 5, 5, 10, 10), bench_add_line(2, 10, 5, 5, 10)}, 0, 0);
                parts.push_back(sym_insert_instance(g, s / 2, s / 2, 1.0, 1.0, 0.0, 0));
            }
            // A part that failed is reported but stays in the list, and the file is still
            // attempted.
            for (object_id id : parts)
                if (id <= 0) std::fprintf(stderr, "symbol %d: a part was not made (%d)\n", i, id);
            char name[16];
            std::snprintf(name, sizeof name, "S%04d.SYM", i);
            if (sym_make_file(parts, 0, 0, d.c_str(), name) != 0) std::fprintf(stderr, "could not write %s\n", name);
        }
        bench_drawing_close(drawing);
        return d;
    }();
    return dir;
}

void BM_LoadLibraryAndPlace(benchmark::State& state) {
    const std::string& dir = library();
    const int n = symbol_count();
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* drawing = bench_drawing_open();
        cur_settings->active_layer = 1;
        // Both vectors get their memory here, before the timer resumes, so the timed loops do no
        // vector allocation.
        std::vector<object_id> masters(static_cast<size_t>(n));
        std::vector<object_id> placed;
        placed.reserve(static_cast<size_t>(n) * kInstancesPerSymbol);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            char name[16];
            // Must be the same format as in library(), or the files would not be found.
            std::snprintf(name, sizeof name, "S%04d.SYM", i);
            masters[static_cast<size_t>(i)] = sym_load_master(0, dir.c_str(), name, 1, 0);
        }
        // Rounds are the outer loop, so placed[j] belongs to symbol j % n, which the check below
        // relies on. With n = 1000, placed[2003] is symbol 3 in round 2, at (2000, 900) with an
        // angle argument of 30.
        for (int k = 0; k < kInstancesPerSymbol; ++k)
            for (int i = 0; i < n; ++i)
                placed.push_back(sym_insert_instance(masters[static_cast<size_t>(i)], 1000 * k, 300 * i, 1.0, 1.0,
                                                     15.0 * k, 0));
        state.PauseTiming();
        bool ok = true;
        for (int i = 0; i < n && ok; ++i) {
            object_header* m = nullptr;
            master_view v;
            // Four frame lines, plus the nested instance as a fifth member where i is divisible by
            // 3.
            const size_t want = i % 3 == 0 ? 5 : 4;
            // The tests run left to right: m is used only after a successful lookup, and v.count
            // is read only once master_of has filled the view.
            ok = obj_get(masters[static_cast<size_t>(i)], &m) == 0 && master_of(m, &v) &&
                 static_cast<size_t>(v.count) == want;
            if (!ok) std::fprintf(stderr, "master %d: %d\n", i, masters[static_cast<size_t>(i)]);
        }
        // ok carries over from the masters, so the instances are skipped if a master was already
        // wrong, and the first bad one ends the loop.
        for (size_t j = 0; j < placed.size() && ok; ++j) {
            object_header* r = nullptr;
            ok = obj_get(placed[j], &r) == 0 && instance_master(r) == masters[j % static_cast<size_t>(n)] &&
                 r->x1 <= r->x2;
            if (!ok) std::fprintf(stderr, "instance %zu: %d\n", j, placed[j]);
        }
        bench_drawing_close(drawing);
        if (!bench_check(state, ok, "a master or an instance is not what was loaded and placed")) break;
        state.ResumeTiming();
    }
    state.counters["symbols"] = n;
    state.counters["instances"] = static_cast<double>(n) * kInstancesPerSymbol;
}

}  // namespace

BENCHMARK(BM_LoadLibraryAndPlace)->Unit(benchmark::kMillisecond)->UseRealTime();
KR_BENCH_MAIN()
