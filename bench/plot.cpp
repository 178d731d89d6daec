// Printing a drawing of 100,000 objects (7 lines : 1 circle : 1 arc : 1 text, on 8
// layers) to the PDF printer on one page, the window the drawing's extents and the scale
// fitted to the paper, as the Print command does for a whole drawing. Wall time per job;
// the counter peak_MB is the process's peak resident memory after the jobs (the drawing
// included). KR_BENCH_SMALL prints 2,000 objects only to check that the benchmark works.
// Each job must end well and leave a PDF file; KR_BENCH_KEEP keeps it (and the home
// folder) for a look afterwards.
//
// BM_PrintTrueTypeToPdf/n prints a drawing of n TrueType texts (a few words each, three
// faces, three styles, sizes of 8 to 15 points, some turned) the same way, each run in a
// fresh child process: the time is the print's own CPU time in the child (the texts are
// made before it), the counter peak_MB the child's peak resident memory. Checked: the
// page's content (read by Python's zlib) shows every text once, in nine fonts.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/api_create.h"
#include "common/bench_check.h"
#include "common/child_process.h"
#include "common/bench_view.h"
#include "common/pdf_page.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "plot/plot_state.h"
#include "store/store.h"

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

// The TrueType texts: each "N<number>" and a few words, in one of three faces and three
// styles, 8 to 15 points, one in five turned by 45 degrees, at random places.
int make_truetype_texts(int count) {
    static const char* words[] = {"WALL", "door", "Window", "level 2", "NORTH", "scale", "detail A", "room 104"};
    static const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
    uint32_t seed = 17;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    int made = 0;
    auto d = std::make_unique<KRO_TRUETYPE_DEFN>();
    for (int i = 0; i < count; ++i) {
        std::memset(d.get(), 0, sizeof *d);
        std::string t = "N" + std::to_string(i);
        while (t.size() < 20) t += std::string(" ") + words[next() % 8];
        d->position = KRO_DD_POINT{static_cast<int32_t>(next() % 400000), static_cast<int32_t>(next() % 300000)};
        d->layer = 1;
        d->color = static_cast<int16_t>(1 + next() % 7);
        d->scale_x = d->scale_y = 1.0;
        d->rotation = next() % 5 == 0 ? 45.0 : 0.0;
        d->vjus = 3;
        d->texttype = KRO_TRUETYPE_TEXT;
        std::strcpy(d->fontname, faces[next() % 3]);
        d->fontsize = static_cast<int16_t>(8 + next() % 8);
        d->fontstyle = static_cast<int16_t>(next() % 3);
        std::memcpy(d->string, t.c_str(), t.size() + 1);
        if (KroObjCreate(static_cast<int16_t>(KRO_2D_TRUETYPE), d.get(), static_cast<int16_t>(KRO_FALSE)) != KRO_ERROR)
            ++made;
    }
    return made;
}

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The child of BM_PrintTrueTypeToPdf: makes `count` texts in a drawing with a view, prints
// it and checks the PDF; the print's CPU seconds on its standard output.
int truetype_print_child(int count) {
    const std::string home = bench_scratch_folder() + "/truetype_home";
    fs::create_directories(home);
    setenv("KORVELIN_HOME", home.c_str(), 1);
    bench_view view = bench_view_open(1280, 1024);
    if (make_truetype_texts(count) != count) {
        std::fprintf(stderr, "the texts could not be made\n");
        return 2;
    }
    drawing_recalc_extents();
    bench_pdf_one_page();
    const double start = cpu_seconds();
    const int32_t result = plot_run(0);
    const double cpu = cpu_seconds() - start;
    plot_free_printer();
    bench_view_close(view);
    const std::string pdf = home + "/print/Bench #1.pdf";
    bench_keep_pdf(pdf);
    if (result != 0) {
        std::fprintf(stderr, "the print job answered %d\n", result);
        return 2;
    }
    // Every text shown once on the page (a text operator each in the page's content,
    // counted by an independent reader of the file), in the fonts of its three faces and
    // three styles.
    const std::string command =
        "/usr/bin/python3 -c \"import re, sys, zlib\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "shown = sum(len(re.findall(rb'(?:\\\\)|\\\\]) ?T[jJ]', zlib.decompress(m.group(1))))\n"
        "            for m in re.finditer(rb'/FlateDecode[^>]*>>\\\\s*stream\\\\r?\\\\n(.*?)endstream', d, re.S))\n"
        "fonts = len(set(re.findall(rb'/BaseFont\\\\s*/(\\\\S+)', d)))\n"
        "sys.exit(0 if shown == int(sys.argv[2]) and fonts == 9 else print(shown, 'texts shown', fonts, 'fonts') or 1)\" '" +
        pdf + "' " + std::to_string(count);
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "the PDF does not show every text once in its font\n");
        return 2;
    }
    std::printf("%.6f\n", cpu);
    return 0;
}

void BM_PrintTrueTypeToPdf(benchmark::State& state) {
    const int count = bench_small() ? 300 : static_cast<int>(state.range(0));
    long peak = 0;
    for (auto _ : state) {
        const child_run r = bench_run_child({bench_self_path(), "--truetype-print-child", std::to_string(count)});
        double cpu = 0;
        if (!bench_check(state, r.status == 0 && std::sscanf(r.out.c_str(), "%lf", &cpu) == 1,
                         "the print in a child process failed (status " + std::to_string(r.status) + ")"))
            break;
        state.SetIterationTime(cpu);
        peak = std::max(peak, r.peak_kb);
    }
    state.counters["texts"] = count;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

}  // namespace

BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintTrueTypeToPdf)->Arg(25000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--truetype-print-child") == 0) return truetype_print_child(std::atoi(argv[2]));
    return bench_main(argc, argv);
}
