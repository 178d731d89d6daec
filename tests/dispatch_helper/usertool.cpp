// A user menu library: each entry point appends its name to the file that
// $KR_USERTOOL_LOG names, so that calls are seen even after the library went.
#include <cstdio>
#include <cstdlib>

namespace {
void log_call(const char* name) {
    const char* file = std::getenv("KR_USERTOOL_LOG");
    if (file == nullptr) return;
    if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s\n", name);
        std::fclose(f);
    }
}
}  // namespace

// Stays loaded.
extern "C" int Keep() {
    log_call("Keep");
    return 0;
}

// Asks to be unloaded.
extern "C" int Done() {
    log_call("Done");
    return 1;
}
