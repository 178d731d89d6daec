// The peak memory of the benchmark's process so far (the resident set's high mark), for a
// benchmark's peak_MB counter. Run each size in its own process for a peak of its own.
#pragma once
#include <sys/resource.h>

inline double bench_peak_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}
