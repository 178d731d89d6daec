// Printing a drawing of 100,000 objects (7 lines : 1 circle : 1 arc : 1 text, on 8
// layers) to the PDF printer on one page, the window the drawing's extents and the scale
// fitted to the paper, as the Print command does for a whole drawing. Wall time per job;
// the counter peak_MB is the process's peak resident memory after the jobs (the drawing
// included). KR_BENCH_SMALL prints 2,000 objects only to check that the benchmark works.
// Each job must end well and leave a PDF file; KR_BENCH_KEEP keeps it (and the home
// folder) for a look afterwards.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/bench_check.h"
#include "common/bench_view.h"
#include "common/pdf_page.h"
#include "common/drawing_mix.h"
#include "plot/plot_state.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKinds[10] = {0, 0, 0, 0, 0, 0, 0, 2, 1, 3};  // lines, a circle, an arc, a text

struct PrintedDrawing {
    bench_view view;
    std::string home;
    int objects = 0;

    PrintedDrawing() {
        home = fs::temp_directory_path().string() + "/kr_bench_plot_" + std::to_string(::getpid());
        fs::remove_all(home);
        fs::create_directories(home);
        setenv("KORVELIN_HOME", home.c_str(), 1);
        view = bench_view_open(1280, 1024);
        mix_random rng{29};
        const int count = bench_small() ? 2000 : 100000;
        for (int i = 0; i < count; ++i)
            if (bench_add_of_kind(rng, i, kKinds[i % 10]) != 0) ++objects;
        bench_pdf_one_page();
    }
    ~PrintedDrawing() {
        plot_free_printer();
        bench_view_close(view);
        if (!std::getenv("KR_BENCH_KEEP")) fs::remove_all(home);
    }
    std::string pdf() const { return home + "/print/Bench #1.pdf"; }
};

void BM_PrintToPdf(benchmark::State& state) {
    static PrintedDrawing drawing;
    if (!bench_check(state, drawing.objects == (bench_small() ? 2000 : 100000), "the drawing could not be made")) return;
    for (auto _ : state) {
        const int32_t result = plot_run(0);
        if (!bench_check(state, result == 0, "the print job answered " + std::to_string(result))) return;
    }
    std::error_code ec;
    const auto size = fs::file_size(drawing.pdf(), ec);
    bench_check(state, !ec && size > 1000, "no PDF was written at " + drawing.pdf());
    bench_keep_pdf(drawing.pdf());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["objects"] = drawing.objects;
    state.counters["pdf_KB"] = ec ? 0.0 : static_cast<double>(size) / 1024.0;
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

KR_BENCH_MAIN();
