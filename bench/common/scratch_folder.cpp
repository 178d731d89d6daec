/*
 * Creates one folder per process on the first call and points the environment and the application
 * record at it; later calls return the same path.
 */
#include "common/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/app_record.h"

namespace {

struct folder_remover {
    std::string dir;
    ~folder_remover() {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
};

}  // namespace

const std::string& bench_scratch_folder() {
    static std::string dir = [] {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/KRBENCHXXXXXX";
        // mkdtemp replaces the six X characters in place, so pattern then holds the real path.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        std::string d = pattern;
        setenv("KORVELIN_HOME", (d + "/HOME").c_str(), 1);
        std::snprintf(app->temp_folder, sizeof app->temp_folder, "%s", d.c_str());
        return d;
    }();
    // Built after dir and with its own copy of the path, so it does not depend on dir at exit.
    static folder_remover remover{dir};
    return dir;
}
