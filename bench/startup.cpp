// Start-up benchmark: the real program started headless with a script that gives it
// nothing to do, to its first prompt and out, one process a run: the libraries it loads
// and relocates, the frame, the menus and tool bars read, the first drawing window made
// and painted, and the end (the tool bars' layout written back). Timed from start to exit
// of the process; `child_cpu_ms` is its CPU time (user and system), steadier on a shared
// machine; the goal is under 0.1 s of CPU by the median. Each run is checked: the program
// ends with status 0 and its transcript shows the prompt of the first command.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/bench_check.h"
#include "common/child_process.h"
#include "common/scratch_folder.h"

namespace {

void BM_StartToExit(benchmark::State& state) {
    const std::string home = bench_scratch_folder() + "/start_home";
    std::filesystem::create_directories(home);
    std::ofstream(home + "/nothing.script") << "# nothing: the program starts, waits for its first command and ends\n";
    const std::string kept_home = getenv("KORVELIN_HOME") ? getenv("KORVELIN_HOME") : "";
    setenv("KORVELIN_HOME", home.c_str(), 1);
    std::string why;
    std::vector<double> cpu_ms, wall_ms;
    long peak = 0;
    for (auto _ : state) {
        std::filesystem::remove(home + "/transcript.out");
        const auto start = std::chrono::steady_clock::now();
        const child_run r = bench_run_child({bench_program_path(), "--headless", "--script", home + "/nothing.script",
                                             "--transcript", home + "/transcript.out", "-Ubench"});
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        cpu_ms.push_back(r.cpu_seconds * 1000.0);
        wall_ms.push_back(wall * 1000.0);
        peak = std::max(peak, r.peak_kb);
        std::ostringstream transcript;
        transcript << std::ifstream(home + "/transcript.out").rdbuf();
        if (r.status != 0) why = "korvelin ended with status " + std::to_string(r.status) + " (see " + home + "/transcript.out)";
        else if (transcript.str().find("status 9901 \"Select object(s) for editing...\"") == std::string::npos)
            why = "the transcript does not show the first command's prompt:\n" + transcript.str();
        if (!why.empty()) break;
    }
    if (kept_home.empty()) unsetenv("KORVELIN_HOME");
    else setenv("KORVELIN_HOME", kept_home.c_str(), 1);
    bench_check(state, why.empty(), why);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    double cpu = 0;
    for (double c : cpu_ms) cpu += c;
    state.counters["child_cpu_ms"] = cpu_ms.empty() ? 0 : cpu / static_cast<double>(cpu_ms.size());
    // The goal of the start: under 0.1 s of CPU (it names no wall time).
    bench_report_goal(state, cpu_ms, wall_ms, 100, 0);
}
BENCHMARK(BM_StartToExit)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

KR_BENCH_MAIN()
