// korvelin: the host program. It takes the platform options off the command line,
// starts the run and hands the rest of the line to the system.
#include <cstdio>
#include <string>

#include "kr/run.h"

int main(int argc, char** argv) {
    kr::PlatformOptions options;
    std::string error;
    if (!kr::parse_platform_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "korvelin: %s\n", error.c_str());
        return kr::kRunExitFailure;
    }
    if (int status = kr::run_start(options); status != kr::kRunExitOk) return status;
    std::string command_line = kr::join_command_line(options.rest);
    // least form: the frame's start-up sequence (kr_init_frame .. kr_start) is not called
    // yet; once it returns after Exit, `return kr::run_finish();` decides the status.
    (void)command_line;
    kr::run_fail(kr::kRunExitFailure, "the frame is not built yet");
}
