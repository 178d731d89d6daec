/*
 * Runs a program as a child process, collecting its standard output, exit status, peak memory and
 * CPU time, and reduces repeated timings to medians held against goals. The caller gathers the
 * times between the two steps.
 */
#include "common/child_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

child_run bench_run_child(const std::vector<std::string>& argv) {
    child_run r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        // The child is killed when its parent dies, so an aborted benchmark leaves nothing
        // running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // With this end left open, the read loop would never see end of file.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return r;
    }
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) r.out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) == pid) {
        // A child ended by signal 9 gives 137.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.peak_kb = usage.ru_maxrss;
        r.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    return r;
}

std::string bench_self_path() {
    std::error_code e;
    return std::filesystem::read_symlink("/proc/self/exe", e).string();
}

std::string bench_program_path() {
    // Two levels up: /b/bench/x gives /b/bin/korvelin.
    return std::filesystem::path(bench_self_path()).parent_path().parent_path().string() + "/bin/korvelin";
}

namespace {

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    // An even count averages the middle pair: 1, 2, 3, 4 gives 2.5.
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

}  // namespace

void bench_report_goal(benchmark::State& state, std::vector<double> cpu_ms, std::vector<double> wall_ms,
                       double cpu_goal_ms, double wall_goal_ms) {
    const double cpu = median(std::move(cpu_ms)), wall = median(std::move(wall_ms));
    state.counters["child_cpu_median_ms"] = cpu;
    state.counters["wall_median_ms"] = wall;
    state.counters["cpu_goal_ms"] = cpu_goal_ms;
    if (wall_goal_ms > 0) state.counters["wall_goal_ms"] = wall_goal_ms;
    // No samples give a median of 0, which misses the goal; a wall goal of 0 or less is not
    // applied.
    state.counters["goal_met"] = cpu > 0 && cpu < cpu_goal_ms && (wall_goal_ms <= 0 || wall < wall_goal_ms) ? 1 : 0;
}
