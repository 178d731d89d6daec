// Every test process keeps its temporary files in a folder of its own, so that tests run
// side by side (ctest -j, or two build trees at once) never share a file by name. The
// folder is made before main and removed at exit; TEST_TMPDIR (where the test framework's
// temporary folder is read from) and TMPDIR name it, and KORVELIN_HOME, unless given, lies
// in it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct private_tmpdir {
    std::string path;
    private_tmpdir() {
        const char* given = std::getenv("TEST_TMPDIR");
        if (given != nullptr && given[0] != '\0') return;
        const char* base = std::getenv("TMPDIR");
        // One shared parent made once, and a child named by the process id: the drawings'
        // file layer looks names up in any case, and a name of digits is found as it is,
        // without reading a folder that other test processes keep changing.
        const std::string parent = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/krtests";
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        const std::string child = parent + "/" + std::to_string(getpid());
        // A folder of this id is left from a process that is gone.
        std::filesystem::remove_all(child, error);
        if (!std::filesystem::create_directory(child, error)) return;
        path = child;
        setenv("TEST_TMPDIR", path.c_str(), 1);
        // What a test makes in "the temporary folder" (and what the program under test
        // makes there) lies in this one too, and goes with it.
        setenv("TMPDIR", path.c_str(), 1);
        // The drawings' temporary files and the logs go to the user's folder, whose names
        // are fixed ("^AUX1.", "dde.log"): a test that names no folder of its own must not
        // meet another process there, nor write into the real user's folder.
        const char* home = std::getenv("KORVELIN_HOME");
        if (home == nullptr || home[0] == '\0') setenv("KORVELIN_HOME", (path + "/home").c_str(), 1);
    }
    ~private_tmpdir() {
        if (path.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const private_tmpdir g_private_tmpdir;

}  // namespace
