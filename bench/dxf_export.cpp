// DXF export benchmark: a drawing of n objects (7 lines : 1 circle : 1 arc : 1 text, on 8
// layers) written as an ASCII DXF file of release 14 (the export's default) through the
// translator's entry, as File > Save As does once its dialogs are answered.
//
// - BM_ExportDxf/n: each run in a fresh child process, which makes the drawing and then
//   exports it; the time is the export's own CPU time (user and system) in the child,
//   the counter peak_MB the child's peak resident memory up to the end of the export (the
//   drawing included; the check that follows reads the whole file), file_MB the file
//   written. n = 100,000, 200,000, 300,000 and 400,000 (2,000 at the small size).
// Every export is checked in the child: the file read back holds every object as the
// entity of its kind on its layer (the drawing's eight, none on layer 0), and its lines'
// first points add up to the drawing's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/bench_check.h"
#include "common/child_process.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "core/drawing_records.h"
#include "exchange/dxf.h"
#include "exchange/dxf_translator.h"
#include "exchange/trans_options.h"
#include "kro_constants.h"
#include "store/object_header.h"
#include "store/store.h"

namespace {

constexpr int kKinds[10] = {0, 0, 0, 0, 0, 0, 0, 2, 1, 3};  // lines, a circle, an arc, a text

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What the file read back holds: entities by kind and layer, and the sum of the lines'
// first points.
struct tally : dxf::sink {
    long lines = 0, circles = 0, arcs = 0, texts = 0, others = 0, off_layer = 0;
    double sum = 0;
    std::set<std::string> layers;
    void layer(const dxf::layer_def&) override {}
    bool add(const dxf::entity& e) override {
        if (e.layer == "0") ++off_layer;
        layers.insert(e.layer);
        switch (e.what) {
            case dxf::kind::line:
                ++lines;
                sum += e.pts[0].x + e.pts[0].y;
                break;
            case dxf::kind::circle: ++circles; break;
            case dxf::kind::arc: ++arcs; break;
            case dxf::kind::text: ++texts; break;
            default: ++others; break;
        }
        return true;
    }
};

// The drawing's objects by kind and the sum of its lines' first points (drawing units).
tally drawing_tally() {
    tally t;
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) {
        switch (r->type) {
            case KIND_LINESET:
                ++t.lines;
                t.sum += static_cast<double>(r->pos_x) + r->pos_y;
                break;
            case KIND_CIRCLE: ++t.circles; break;
            case KIND_ARC: ++t.arcs; break;
            case KIND_TEXT: ++t.texts; break;
            default: ++t.others; break;
        }
    }
    walk_filter_all(0);
    return t;
}

// The child: makes the drawing of `count` objects, exports it to `path` and checks the
// file; prints the export's CPU and wall seconds and the file's size, or why it failed.
int export_child(const char* path, long count) {
    krdlist* d = bench_drawing_open();
    if (d == nullptr) return 2;
    mix_random rng{42};
    for (long i = 0; i < count; ++i)
        if (bench_add_of_kind(rng, static_cast<int>(i), kKinds[i % 10]) == 0) {
            std::fprintf(stderr, "the store refused object %ld\n", i);
            return 2;
        }
    std::memset(&trans_translator_save, 0, sizeof trans_translator_save);
    trans_translator_save.no_2d = static_cast<int16_t>(KRO_FALSE);
    trans_translator_save.no_3d = static_cast<int16_t>(KRO_TRUE);
    trans_translator_save.nPrecision = 6;
    trans_translator_save.nType = 0;
    trans_translator_save.nVersion = 14;
    const tally expected = drawing_tally();
    const double cpu = cpu_seconds();
    const auto wall = std::chrono::steady_clock::now();
    const int32_t result = xzrdSaveDXF(path);
    const double export_cpu = cpu_seconds() - cpu;
    const double export_wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    // The peak of the run up to here (the drawing made and exported), before the check
    // reads the file back.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (result != kTransOk) {
        std::fprintf(stderr, "the export answered %d: %s\n", result, dxf_last_report().lines.c_str());
        return 2;
    }
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    tally read;
    const dxf::read_report r = dxf::read(bytes.data(), bytes.size(), read);
    const double ppu = cur_settings->points_per_unit > 0 ? cur_settings->points_per_unit : 1;
    if (!r.ok || read.lines != expected.lines || read.circles != expected.circles || read.arcs != expected.arcs ||
        read.texts != expected.texts || read.others != 0 || read.off_layer != 0 || read.layers.size() != 8 ||
        std::fabs(read.sum * ppu - expected.sum) > 1e-3 * static_cast<double>(count)) {
        std::fprintf(stderr, "the file does not hold the drawing (%s): %ld/%ld lines, %ld/%ld circles, %ld/%ld arcs, "
                     "%ld/%ld texts, %ld others, %ld off their layers, sum %.3f/%.3f\n",
                     r.message.c_str(), read.lines, expected.lines, read.circles, expected.circles, read.arcs,
                     expected.arcs, read.texts, expected.texts, read.others, read.off_layer, read.sum * ppu,
                     expected.sum);
        return 2;
    }
    std::printf("%.6f %.6f %zu %ld\n", export_cpu, export_wall, bytes.size(), usage.ru_maxrss);
    return 0;
}

void BM_ExportDxf(benchmark::State& state) {
    const long count = bench_small() ? 2000 : state.range(0);
    const std::string path = bench_scratch_folder() + "/EXPORT.DXF";
    long peak = 0;
    double wall = 0, megabytes = 0;
    for (auto _ : state) {
        const child_run r = bench_run_child({bench_self_path(), "--export-child", path, std::to_string(count)});
        double cpu = 0, w = 0;
        size_t bytes = 0;
        long export_peak = 0;
        if (!bench_check(state, r.status == 0 && std::sscanf(r.out.c_str(), "%lf %lf %zu %ld", &cpu, &w, &bytes, &export_peak) == 4,
                         "the export in a child process failed (status " + std::to_string(r.status) + ")"))
            break;
        state.SetIterationTime(cpu);
        peak = std::max(peak, export_peak);
        wall += w;
        megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
        std::filesystem::remove(path);
    }
    state.counters["objects"] = static_cast<double>(count);
    state.counters["file_MB"] = megabytes;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.counters["wall_ms"] = state.iterations() > 0 ? wall * 1000.0 / static_cast<double>(state.iterations()) : 0;
}
BENCHMARK(BM_ExportDxf)->Arg(100000)->Arg(200000)->Arg(300000)->Arg(400000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int error_box(const char*) { return 1; }

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--export-child") == 0) return export_child(argv[2], std::atol(argv[3]));
    return bench_main(argc, argv);
}
