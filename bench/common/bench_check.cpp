/*
 * Keeps one failure flag for the whole process; a failed check sets it and nothing clears it, so
 * it decides the exit status.
 */
#include "common/bench_check.h"

#include <cstdio>

namespace {
bool failed = false;
}  // namespace

void bench_fail(benchmark::State& state, const std::string& why) {
    failed = true;
    std::fprintf(stderr, "check failed: %s\n", why.c_str());
    // This does not leave the benchmark function: callers must break or return themselves.
    state.SkipWithError(why.c_str());
}

bool bench_check(benchmark::State& state, bool ok, const std::string& why) {
    if (!ok) bench_fail(state, why);
    return ok;
}

int bench_main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return failed ? 1 : 0;
}
