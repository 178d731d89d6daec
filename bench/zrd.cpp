// Drawing file benchmarks: saving and loading the 100,000-object drawing of the mix, and
// a drawing of full pages (about 870,000 objects, the most a drawing file carries).
// Each reports the file's size, the memory the process held before (the drawing itself,
// for a save) and its peak resident memory while the save or load ran, also as a
// multiple of the file's size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "common/drawing_mix.h"
#include "common/full_pages.h"
#include "frame/drawing_records.h"
#include "store/store.h"
#include "zrd/zrd.h"

namespace {

// A scratch folder for the files (and the aux files of the drawings).
const std::string& folder() {
    static std::string dir = [] {
        char pattern[] = "/tmp/KRBENCHZRDXXXXXX";
        std::string d = mkdtemp(pattern) ? pattern : "/tmp";
        setenv("KORVELIN_HOME", (d + "/HOME").c_str(), 1);
        std::snprintf(app->temp_folder, sizeof app->temp_folder, "%s", d.c_str());
        return d;
    }();
    return dir;
}

long status_kb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n);
    return 0;
}

// Peak resident memory from here on.
void peak_reset() { std::ofstream("/proc/self/clear_refs") << "5"; }

long file_size(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<long>(in.tellg());
}

void close_drawing(krdlist* d) {
    if (d == nullptr) return;
    while (d->views != nullptr) kr_delkrv(d->views->view, 1);
    bench_drawing_close(d);
}

struct saved_drawing {
    std::string path;
    int64_t objects = 0;
};

// Makes a drawing, saves it once and closes it again; the file stays for the loads.
saved_drawing make_file(const char* name, bool full) {
    saved_drawing s;
    s.path = folder() + "/" + name;
    krdlist* d = bench_drawing_open();
    if (full)
        s.objects = bench_fill_full_pages(bench_small() ? 40 : kMaxPages, 11);
    else
        s.objects = static_cast<int64_t>(bench_add_mix(bench_small() ? 2000 : 100000, 42).size());
    zrd_write(s.path.c_str(), name);
    close_drawing(d);
    return s;
}

const saved_drawing& mix_file() {
    static const saved_drawing s = make_file("MIX.ZRD", false);
    return s;
}

const saved_drawing& full_file() {
    static const saved_drawing s = make_file("FULL.ZRD", true);
    return s;
}

void report(benchmark::State& state, const saved_drawing& s, long before_kb, long peak_kb) {
    const double file_mb = static_cast<double>(file_size(s.path)) / (1024.0 * 1024.0);
    state.counters["objects"] = static_cast<double>(s.objects);
    state.counters["file_MB"] = file_mb;
    state.counters["held_before_MB"] = static_cast<double>(before_kb) / 1024.0;
    state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
    state.counters["peak_over_file"] = static_cast<double>(peak_kb) / 1024.0 / file_mb;
    state.SetItemsProcessed(state.iterations() * s.objects);
}

void run_save(benchmark::State& state, const saved_drawing& s) {
    krdlist* d = bench_drawing_open();
    zrd_read(s.path.c_str(), 0);
    const std::string out = folder() + "/OUT.ZRD";
    long before = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(out.c_str());
        before = status_kb("VmRSS:");
        peak_reset();
        state.ResumeTiming();
        if (zrd_write(out.c_str(), "OUT") != 0) state.SkipWithError("the save failed");
        state.PauseTiming();
        peak = status_kb("VmHWM:");
        state.ResumeTiming();
    }
    close_drawing(d);
    report(state, s, before, peak);
}

void run_load(benchmark::State& state, const saved_drawing& s) {
    long before = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        before = status_kb("VmRSS:");
        peak_reset();
        state.ResumeTiming();
        if (zrd_read(s.path.c_str(), 0) != 0) state.SkipWithError("the load failed");
        state.PauseTiming();
        peak = status_kb("VmHWM:");
        close_drawing(d);
        state.ResumeTiming();
    }
    report(state, s, before, peak);
}

void BM_Save100k(benchmark::State& state) { run_save(state, mix_file()); }
BENCHMARK(BM_Save100k)->Unit(benchmark::kMillisecond);

void BM_Load100k(benchmark::State& state) { run_load(state, mix_file()); }
BENCHMARK(BM_Load100k)->Unit(benchmark::kMillisecond);

void BM_SaveFullPages(benchmark::State& state) { run_save(state, full_file()); }
BENCHMARK(BM_SaveFullPages)->Unit(benchmark::kMillisecond);

void BM_LoadFullPages(benchmark::State& state) { run_load(state, full_file()); }
BENCHMARK(BM_LoadFullPages)->Unit(benchmark::kMillisecond);

}  // namespace

// Boxes are not shown while measuring.
int error_box(const char*) { return 1; }

BENCHMARK_MAIN();
