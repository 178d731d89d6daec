// Benchmarks check what they measured: a wrong result marks the run as failed and makes
// the program end with status 1, so that a run under CTest fails too.
#pragma once
#include <benchmark/benchmark.h>

#include <string>

// Marks the benchmark's run as failed, with the reason.
void bench_fail(benchmark::State& state, const std::string& why);
// Fails the run unless `ok`; returns `ok`.
bool bench_check(benchmark::State& state, bool ok, const std::string& why);
// The benchmark program's main: runs what the command line selects; 1 when any run
// failed its check (or was refused), else 0.
int bench_main(int argc, char** argv);

#define KR_BENCH_MAIN() \
    int main(int argc, char** argv) { return bench_main(argc, argv); }
