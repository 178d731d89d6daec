// Runs of a program in a child process, for benchmarks that measure a fresh process (its
// own peak memory and CPU time) or the real program.
#pragma once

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
