// Drawing file benchmarks: saving and loading the 100,000-object drawing of the mix, and
// a drawing of full pages (about 870,000 objects, the most a drawing file carries).
//
// - Save: the writer alone (zrd_write to a new file), and the program's own save
//   (drawing_save: the temporary file, its sync to the disk, the rename over the old file).
// - Load: into a new drawing of this process (memory it held before is reused), and the
//   first load in a fresh process: a child process per run that loads the file and ends;
//   its peak memory is the operating system's account of that process.
// - Open in the program: `korvelin --headless -D FULL.ZRD`, a process per run, from its
//   start to its first frame (when it first waits for input); the whole process beside it.
//
// Every load is compared with what was saved: a digest of the pages' classes, sizes and
// bytes. The scratch folder and everything in it are removed when the program ends.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "common/full_pages.h"
#include "core/drawing_records.h"
#include "shell/drawing_context.h"
#include "zrd/drawing_files.h"
#include "store/store.h"
#include "zrd/zrd.h"

namespace {

long status_kb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n);
    return 0;
}

long file_size(const std::string& path) {
    std::error_code e;
    const auto n = std::filesystem::file_size(path, e);
    return e ? -1 : static_cast<long>(n);
}

// The pages of the current drawing that hold records: index, class, size and bytes.
uint64_t pages_digest() {
    uint64_t h = 0xcbf29ce484222325ULL;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ULL; };
    for (int p = 0; p <= cur_settings->highest_page; ++p) {
        const page_entry* pe = &cur_krd->pages[p];
        if (pe->layer == -1 || pe->buffer == nullptr || pe->used <= 0) continue;
        mix(static_cast<uint64_t>(p) << 32 | static_cast<uint16_t>(pe->layer) << 16 | static_cast<uint16_t>(pe->kind));
        mix(static_cast<uint64_t>(pe->used) << 16 | static_cast<uint16_t>(pe->count));
        int at = 0;
        for (; at + 8 <= pe->used; at += 8) {
            uint64_t w;
            std::memcpy(&w, pe->buffer + at, 8);
            mix(w);
        }
        for (; at < pe->used; ++at) mix(pe->buffer[at]);
    }
    return h;
}

void close_drawing(krdlist* d) {
    if (d == nullptr) return;
    while (d->views != nullptr) kr_delkrv(d->views->view, 1);
    bench_drawing_close(d);
}

struct saved_drawing {
    std::string name;  // in the scratch folder
    std::string path;
    int64_t objects = 0;
    uint64_t digest = 0;
};

// Makes a drawing, saves it once and closes it again; the file stays for the loads.
saved_drawing make_file(const char* name, bool full) {
    saved_drawing s;
    s.name = name;
    s.path = bench_scratch_folder() + "/" + name;
    krdlist* d = bench_drawing_open();
    if (full)
        s.objects = bench_fill_full_pages(bench_small() ? 40 : kMaxPages, 11);
    else
        s.objects = static_cast<int64_t>(bench_add_mix(bench_small() ? 2000 : 100000, 42).size());
    s.digest = pages_digest();
    if (zrd_write(s.path.c_str(), name) != 0) {
        std::fprintf(stderr, "%s could not be written\n", s.path.c_str());
        std::exit(1);
    }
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

void report(benchmark::State& state, const saved_drawing& s, double peak_kb) {
    const double file_mb = static_cast<double>(file_size(s.path)) / (1024.0 * 1024.0);
    state.counters["objects"] = static_cast<double>(s.objects);
    state.counters["file_MB"] = file_mb;
    state.counters["peak_MB"] = peak_kb / 1024.0;
    state.counters["peak_over_file"] = peak_kb / 1024.0 / file_mb;
    state.SetItemsProcessed(state.iterations() * s.objects);
}

// Loads a file into a new drawing of this process; true when its pages are those saved.
bool load_matches(const saved_drawing& s, const std::string& path) {
    krdlist* d = bench_drawing_open();
    const bool ok = zrd_read(path.c_str(), 0) == 0 && pages_digest() == s.digest;
    close_drawing(d);
    return ok;
}

// args: 0 the writer alone, 1 the program's save (temporary file, sync, rename).
void run_save(benchmark::State& state, const saved_drawing& s) {
    const bool safe = state.range(0) == 1;
    krdlist* d = bench_drawing_open();
    if (!bench_check(state, zrd_read(s.path.c_str(), 0) == 0, "the drawing to save did not load")) return;
    const std::string out = bench_scratch_folder() + "/OUT.ZRD";
    // The program's save replaces a file that exists.
    if (safe) zrd_write(out.c_str(), "OUT");
    long before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!safe) std::remove(out.c_str());
        state.ResumeTiming();
        const int result = safe ? drawing_save(out.c_str()) : zrd_write(out.c_str(), "OUT");
        if (!bench_check(state, result == 0, "the save failed")) break;
    }
    before = status_kb("VmRSS:");
    close_drawing(d);
    bench_check(state, load_matches(s, out), "the saved file does not load as the drawing it was saved from");
    std::remove(out.c_str());
    report(state, s, static_cast<double>(before));
}

void run_load(benchmark::State& state, const saved_drawing& s) {
    bool same = true;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        state.ResumeTiming();
        const int result = zrd_read(s.path.c_str(), 0);
        state.PauseTiming();
        same = same && result == 0 && pages_digest() == s.digest;
        close_drawing(d);
        state.ResumeTiming();
    }
    bench_check(state, same, "the loaded pages differ from those saved");
    report(state, s, static_cast<double>(status_kb("VmHWM:")));
}

// A child process: runs `argv` in `dir` (empty: here); its status, wall time and peak
// resident memory (KiB); what it wrote to its standard output into *out. With
// `until_input`, its standard input is a pipe kept open until the child first waits to
// read from it: `ready_seconds` is the time to that moment.
struct child_run {
    int status = -1;
    double seconds = 0;
    double ready_seconds = -1;
    long peak_kb = 0;
    std::string out;
};

// True once process `pid` waits in a read of a pipe (its standard input is the only
// pipe it reads), or has ended. The kernel's name of the place it sleeps is read: asking
// for the call it is in would stop it to look.
bool waits_for_input(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/wchan", static_cast<int>(pid));
    std::ifstream in(path);
    std::string where;
    if (!in) return true;  // gone
    std::getline(in, where);
    return where.find("pipe_read") != std::string::npos;
}

child_run run_child(const std::vector<std::string>& argv, const std::string& dir, bool until_input = false) {
    child_run r;
    int fds[2], input[2] = {-1, -1};
    if (pipe(fds) != 0) return r;
    if (until_input && pipe(input) != 0) return r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // ends with the benchmark, however that ends
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (until_input) {
            dup2(input[0], 0);
            close(input[0]);
            close(input[1]);
        }
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    if (until_input) close(input[0]);
    if (pid < 0) {
        close(fds[0]);
        if (until_input) close(input[1]);
        return r;
    }
    if (until_input) {
        while (!waits_for_input(pid)) usleep(500);
        r.ready_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        close(input[1]);  // the script ends: the program closes as the user would
    }
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) r.out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) == pid) {
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.peak_kb = usage.ru_maxrss;
    }
    return r;
}

std::string self_path() {
    std::error_code e;
    return std::filesystem::read_symlink("/proc/self/exe", e).string();
}

// The first load in a fresh process: the child loads the file into a new drawing,
// compares its pages with the digest and prints the load's own time.
void run_first_load(benchmark::State& state, const saved_drawing& s) {
    long peak = 0;
    double process = 0;
    for (auto _ : state) {
        const child_run r = run_child({self_path(), "--load-child", s.path, std::to_string(s.digest)}, "");
        double seconds = 0;
        if (!bench_check(state, r.status == 0 && std::sscanf(r.out.c_str(), "%lf", &seconds) == 1,
                         "the load in a child process failed or read other pages (status " +
                             std::to_string(r.status) + ")"))
            break;
        state.SetIterationTime(seconds);
        peak = std::max(peak, r.peak_kb);
        process += r.seconds;
    }
    state.counters["process_ms"] = state.iterations() ? 1000.0 * process / static_cast<double>(state.iterations()) : 0;
    report(state, s, static_cast<double>(peak));
}

// The program opening the drawing headless: `korvelin --headless -U... -D FULL.ZRD`,
// with its script read from a pipe. The time is from its start to its first frame: the
// moment it first waits for the script's input, which it reads once the drawing is open
// and drawn. `process_ms` is the whole process, its end included.
void run_program_open(benchmark::State& state, const saved_drawing& s) {
    const std::string program = std::filesystem::path(self_path()).parent_path().parent_path() / "bin" / "korvelin";
    setenv("KORVELIN_HOME", (bench_scratch_folder() + "/HOME").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    long peak = 0;
    const long file = file_size(s.path);
    double process = 0;
    for (auto _ : state) {
        const child_run r = run_child({program, "--headless", "--script", "-", "-Ukr1", "-D", s.name},
                                      bench_scratch_folder(), true);
        // A run that did not load the drawing would end with a box unanswered (status 2)
        // or hold less memory than the drawing's pages.
        if (!bench_check(state, r.status == 0 && r.peak_kb * 1024 >= file,
                         "korvelin did not open the drawing (status " + std::to_string(r.status) + ", peak " +
                             std::to_string(r.peak_kb) + " KiB)"))
            break;
        state.SetIterationTime(r.ready_seconds);
        peak = std::max(peak, r.peak_kb);
        process += r.seconds;
    }
    state.counters["process_ms"] = state.iterations() ? 1000.0 * process / static_cast<double>(state.iterations()) : 0;
    report(state, s, static_cast<double>(peak));
}

void BM_Save100k(benchmark::State& state) { run_save(state, mix_file()); }
BENCHMARK(BM_Save100k)->ArgName("program_save")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Load100k(benchmark::State& state) { run_load(state, mix_file()); }
BENCHMARK(BM_Load100k)->Unit(benchmark::kMillisecond);

void BM_FirstLoad100k(benchmark::State& state) { run_first_load(state, mix_file()); }
BENCHMARK(BM_FirstLoad100k)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveFullPages(benchmark::State& state) { run_save(state, full_file()); }
BENCHMARK(BM_SaveFullPages)->ArgName("program_save")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadFullPages(benchmark::State& state) { run_load(state, full_file()); }
BENCHMARK(BM_LoadFullPages)->Unit(benchmark::kMillisecond);

void BM_FirstLoadFullPages(benchmark::State& state) { run_first_load(state, full_file()); }
BENCHMARK(BM_FirstLoadFullPages)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ProgramOpenFullPages(benchmark::State& state) { run_program_open(state, full_file()); }
BENCHMARK(BM_ProgramOpenFullPages)->UseManualTime()->Unit(benchmark::kMillisecond);

// The child of run_first_load: 0 and the load's seconds on its standard output when the
// pages are those of the digest; 1 when they differ, 2 when the load failed.
int load_child(const char* path, const char* digest) {
    krdlist* d = bench_drawing_open();
    const auto start = std::chrono::steady_clock::now();
    const int result = zrd_read(path, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (d == nullptr || result != 0) return 2;
    if (pages_digest() != std::strtoull(digest, nullptr, 10)) return 1;
    std::printf("%.6f\n", seconds);
    return 0;
}

}  // namespace

// Boxes are not shown while measuring.
int error_box(const char*) { return 1; }

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--load-child") == 0) return load_child(argv[2], argv[3]);
    return bench_main(argc, argv);
}
