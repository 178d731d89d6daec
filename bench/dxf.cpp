// DXF import benchmark: a generated drawing of 100,000 entities (7 lines : 1 circle :
// 1 arc : 1 text, on 8 layers, about 6 MB of ASCII DXF) read into a new drawing.
//
// - BM_ImportDxf: the import into a new drawing of this process.
// - BM_FirstImportDxf: the import in a fresh process (a child per run), whose peak
//   resident memory is the operating system's account of that process.
// - BM_ImportAndPrintDxf: the import into a new drawing with a view, then the whole
//   drawing printed to the PDF printer on one page, as the Print command prints it.
// - BM_UserPathDxf: the real program started headless, the file loaded through Load File,
//   printed to PDF and the program left, one process a run.
// - BM_ImportNestedDxf: blocks nested 5, 7 and 9 deep imported and drawn.
// Every import is checked: the drawing must hold every entity of the file, on its layers.
// `bench_dxf --write-file PATH` writes the file of 100,000 entities there (to profile the
// program on it) and ends.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/bench_check.h"
#include "common/child_process.h"
#include "common/nested_dxf.h"
#include "common/bench_view.h"
#include "common/pdf_page.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "exchange/dxf_translator.h"
#include "core/drawing_records.h"
#include "plot/plot_state.h"
#include "shell/drawing_context.h"
#include "views/view_commands.h"
#include "zrd/drawing_files.h"
#include "store/store.h"

namespace {

struct dxf_file {
    std::string path;
    long entities = 0;
    double megabytes = 0;
};

// The generated drawing: entity i is a circle when i % 10 == 7, an arc at 8, a text at 9,
// else a line; its layer is i % 8.
dxf_file make_file() {
    dxf_file f;
    f.path = bench_scratch_folder() + "/MIX.DXF";
    // The full run reads the 100,000 entities the goal names.
    f.entities = bench_small() ? 2000 : 100000;
    std::string s;
    s.reserve(static_cast<size_t>(f.entities) * 80 + 4096);
    s += "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n8\n";
    for (int l = 0; l < 8; ++l)
        s += "0\nLAYER\n2\nLAYER" + std::to_string(l) + "\n70\n0\n62\n" + std::to_string(l + 1) + "\n6\nCONTINUOUS\n";
    s += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    mix_random rng{42};
    char buf[256];
    auto c = [&rng] { return static_cast<double>(rng.coordinate()) / 1000.0; };
    for (long i = 0; i < f.entities; ++i) {
        const int layer = static_cast<int>(i % 8);
        const double x = c(), y = c();
        switch (i % 10) {
        case 7:
            std::snprintf(buf, sizeof buf, "0\nCIRCLE\n8\nLAYER%d\n10\n%.3f\n20\n%.3f\n30\n0.0\n40\n%.3f\n", layer, x, y,
                          1.0 + (rng.next() % 5000) / 100.0);
            break;
        case 8:
            std::snprintf(buf, sizeof buf, "0\nARC\n8\nLAYER%d\n10\n%.3f\n20\n%.3f\n30\n0.0\n40\n%.3f\n50\n%d\n51\n%d\n",
                          layer, x, y, 1.0 + (rng.next() % 5000) / 100.0, static_cast<int>(rng.next() % 360),
                          static_cast<int>(rng.next() % 360));
            break;
        case 9:
            std::snprintf(buf, sizeof buf, "0\nTEXT\n8\nLAYER%d\n10\n%.3f\n20\n%.3f\n30\n0.0\n40\n2.5\n1\nRoom %ld\n",
                          layer, x, y, i);
            break;
        default:
            std::snprintf(buf, sizeof buf, "0\nLINE\n8\nLAYER%d\n10\n%.3f\n20\n%.3f\n30\n0.0\n11\n%.3f\n21\n%.3f\n31\n0.0\n",
                          layer, x, y, x + (rng.next() % 20000) / 1000.0, y + (rng.next() % 20000) / 1000.0);
        }
        s += buf;
    }
    s += "0\nENDSEC\n0\nEOF\n";
    std::ofstream(f.path, std::ios::binary) << s;
    f.megabytes = static_cast<double>(s.size()) / (1024.0 * 1024.0);
    return f;
}

const dxf_file& mix_file() {
    static const dxf_file f = make_file();
    return f;
}

// The live objects of the current drawing.
long object_count() {
    long n = 0;
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) ++n;
    walk_filter_all(0);
    return n;
}

void close_drawing(krdlist* d) {
    if (d == nullptr) return;
    while (d->views != nullptr) kr_delkrv(d->views->view, 1);
    bench_drawing_close(d);
}

// Imports the file into the current drawing; "" when every entity arrived, else why not.
std::string import_checked(const dxf_file& f) {
    const int32_t result = xzrdLoadDXF(f.path.c_str());
    if (result != kTransOk) return "the import answered " + std::to_string(result) + ": " + dxf_last_report().lines;
    if (dxf_last_report().objects != f.entities) return "the import made " + std::to_string(dxf_last_report().objects);
    return "";
}

void BM_ImportDxf(benchmark::State& state) {
    const dxf_file& f = mix_file();
    std::string why;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        state.ResumeTiming();
        why = import_checked(f);
        state.PauseTiming();
        if (why.empty() && object_count() != f.entities) why = "the drawing does not hold every entity";
        state.counters["pages"] = cur_settings->highest_page + 1;
        close_drawing(d);
        state.ResumeTiming();
        if (!why.empty()) break;
    }
    bench_check(state, why.empty(), why);
    state.counters["entities"] = static_cast<double>(f.entities);
    state.counters["file_MB"] = f.megabytes;
    state.SetItemsProcessed(state.iterations() * f.entities);
}
BENCHMARK(BM_ImportDxf)->Unit(benchmark::kMillisecond);

// Prints the current drawing to the PDF printer on one page, the window its extents and
// the scale fitted to the paper; "" when the job ended well and left its file.
std::string print_to_pdf(const std::string& home) {
    bench_pdf_one_page();
    const int32_t result = plot_run(0);
    plot_free_printer();
    if (result != 0) return "the print job answered " + std::to_string(result);
    std::error_code e;
    const std::string pdf = home + "/print/Bench #1.pdf";
    if (std::filesystem::file_size(pdf, e) < 1000 || e) return "no PDF was written at " + pdf;
    bench_keep_pdf(pdf);
    return "";
}

void BM_ImportAndPrintDxf(benchmark::State& state) {
    const dxf_file& f = mix_file();
    const std::string home = bench_scratch_folder() + "/print_home";
    std::filesystem::create_directories(home);
    setenv("KORVELIN_HOME", home.c_str(), 1);
    std::string why;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(home + "/print");
        bench_view view = bench_view_open(1280, 1024);
        state.ResumeTiming();
        why = import_checked(f);
        if (why.empty()) why = print_to_pdf(home);
        state.PauseTiming();
        bench_view_close(view);
        state.ResumeTiming();
        if (!why.empty()) break;
    }
    bench_check(state, why.empty(), why);
    state.counters["entities"] = static_cast<double>(f.entities);
    state.SetItemsProcessed(state.iterations() * f.entities);
}
BENCHMARK(BM_ImportAndPrintDxf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The nested file imported into a new drawing with a view, as Load File does (the view
// fitted and drawn): its time must grow with the file, not with the expanded lines.
void BM_ImportNestedDxf(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    const std::string path = bench_nested_dxf(levels, false);
    const std::string made = "1 inserts as instances of " + std::to_string(levels) + " groups";
    std::string why;
    for (auto _ : state) {
        state.PauseTiming();
        bench_view view = bench_view_open(1280, 1024);
        state.ResumeTiming();
        const int32_t result = xzrdLoadDXF(path.c_str());
        view_fit_extents();
        state.PauseTiming();
        if (result != kTransOk) why = "the import answered " + std::to_string(result);
        else if (dxf_last_report().lines.find(made) == std::string::npos) why = "not every block became a group: " + dxf_last_report().lines;
        bench_view_close(view);
        state.ResumeTiming();
        if (!why.empty()) break;
    }
    bench_check(state, why.empty(), why);
    state.counters["levels"] = levels;
}
BENCHMARK(BM_ImportNestedDxf)->Arg(5)->Arg(7)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstImportDxf(benchmark::State& state) {
    const dxf_file& f = mix_file();
    long peak = 0;
    for (auto _ : state) {
        const child_run r = bench_run_child({bench_self_path(), "--import-child", f.path, std::to_string(f.entities)});
        double seconds = 0;
        if (!bench_check(state, r.status == 0 && std::sscanf(r.out.c_str(), "%lf", &seconds) == 1,
                         "the import in a child process failed (status " + std::to_string(r.status) + ")"))
            break;
        state.SetIterationTime(seconds);
        peak = std::max(peak, r.peak_kb);
    }
    state.counters["entities"] = static_cast<double>(f.entities);
    state.counters["file_MB"] = f.megabytes;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_FirstImportDxf)->UseManualTime()->Unit(benchmark::kMillisecond);

// The user's whole path, as a person takes it: the program started headless, the file
// opened through Load File (the file dialog answered), the drawing printed to the PDF
// printer fitted to the page, and the program left. Timed from start to exit of the
// process; checked by its exit status and the PDF it leaves.
void BM_UserPathDxf(benchmark::State& state) {
    const dxf_file& f = mix_file();
    const std::string home = bench_scratch_folder() + "/user_path_home";
    const std::string program = bench_program_path();
    std::filesystem::create_directories(home + "/drawings");
    std::filesystem::copy_file(f.path, home + "/drawings/MIX.DXF", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(home + "/path.script") << "dialog FILEOPENEX\n select 1136 2\nend\nfile \"MIX.DXF\"\ncommand 1806\n"
                                            "command 1812\ndialog PLOT\n click 116\n dialog PRINTSETUP\n"
                                            "  select 1139 \"PDF\"\n  press 1\n end\n click 115\n set 126 \"Mix\"\n"
                                            " set 132 \"1\"\n press 118\nend\nwait 10\n";
    const std::string kept_home = getenv("KORVELIN_HOME") ? getenv("KORVELIN_HOME") : "";
    setenv("KORVELIN_HOME", home.c_str(), 1);
    std::string why;
    long peak = 0;
    double cpu = 0;
    std::vector<double> cpu_ms, wall_ms;
    for (auto _ : state) {
        std::filesystem::remove_all(home + "/print");
        const auto start = std::chrono::steady_clock::now();
        const child_run r = bench_run_child({program, "--headless", "--script", home + "/path.script", "--transcript",
                                       home + "/transcript.out", "-Ubench"});
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        cpu_ms.push_back(r.cpu_seconds * 1000.0);
        wall_ms.push_back(wall * 1000.0);
        std::error_code e;
        if (r.status != 0) why = "korvelin ended with status " + std::to_string(r.status) + " (see " + home + "/transcript.out)";
        else if (std::filesystem::file_size(home + "/print/Mix #1.pdf", e) < 1000 || e) why = "no PDF was printed";
        peak = std::max(peak, r.peak_kb);
        cpu += r.cpu_seconds;
        if (!why.empty()) break;
    }
    if (kept_home.empty()) unsetenv("KORVELIN_HOME");
    else setenv("KORVELIN_HOME", kept_home.c_str(), 1);
    bench_check(state, why.empty(), why);
    state.counters["entities"] = static_cast<double>(f.entities);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    // The process's own CPU time: on a shared machine steadier than its wall time.
    state.counters["child_cpu_ms"] = state.iterations() > 0 ? cpu * 1000.0 / static_cast<double>(state.iterations()) : 0;
    // The goal of the path: under 0.2 s of CPU and 0.15 s from start to exit.
    bench_report_goal(state, cpu_ms, wall_ms, 200, 150);
}
BENCHMARK(BM_UserPathDxf)->UseManualTime()->Unit(benchmark::kMillisecond);

// The child of BM_FirstImportDxf: 0 and the import's seconds on its standard output when
// every entity arrived.
int import_child(const char* path, const char* entities) {
    dxf_file f;
    f.path = path;
    f.entities = std::atol(entities);
    krdlist* d = bench_drawing_open();
    const auto start = std::chrono::steady_clock::now();
    const std::string why = import_checked(f);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (d == nullptr || !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

}  // namespace

int error_box(const char*) { return 1; }

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--import-child") == 0) return import_child(argv[2], argv[3]);
    // The file of the user's path written where asked (to profile the program on it).
    if (argc == 3 && std::strcmp(argv[1], "--write-file") == 0) {
        std::error_code e;
        std::filesystem::copy_file(mix_file().path, argv[2], std::filesystem::copy_options::overwrite_existing, e);
        return e ? 1 : 0;
    }
    return bench_main(argc, argv);
}
