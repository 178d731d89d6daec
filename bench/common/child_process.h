// Runs of a program in a child process, for benchmarks that measure a fresh process (its
// own peak memory and CPU time) or the real program.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// What a child process did: its exit status (128 + the signal when one ended it, -1 when
// it could not be run), its peak resident memory (KiB), its CPU time (user and system,
// seconds) and its standard output.
struct child_run {
    int status = -1;
    long peak_kb = 0;
    double cpu_seconds = 0;
    std::string out;
};

// Runs `argv` (the program's path first) and waits for it; the child ends with this
// process.
child_run bench_run_child(const std::vector<std::string>& argv);

// The path of this benchmark program, to run it again as a child.
std::string bench_self_path();

// The real program beside this benchmark's folder (build/bin/korvelin).
std::string bench_program_path();

// The medians of a benchmark's child runs (CPU time of the child and wall time, ms) as its
// counters, beside the goals named for them and whether both medians are under them
// (goal_met 1 or 0; a wall goal of 0 is none). The goal is reported, never failed on: the machine's load moves the
// times, the checks of the run's results are what fail a benchmark.
void bench_report_goal(benchmark::State& state, std::vector<double> cpu_ms, std::vector<double> wall_ms,
                       double cpu_goal_ms, double wall_goal_ms);
