// The texture tables come from the program folder or the user's own copies, which other
// programs may have written: any bytes must load as rows of the lists and searches must
// end, finding or not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "textures/texture_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        static char pattern[] = "/tmp/kr_fuzz_texture_XXXXXX";
        const char* made = mkdtemp(pattern);
        // The folder and the tables written into it go when the fuzzer ends.
        if (made != nullptr) std::atexit([] { std::filesystem::remove_all(pattern); });
        return std::string(made != nullptr ? made : "/tmp");
    }();
    std::snprintf(app->program_folder, sizeof app->program_folder, "%s", folder.c_str());
    // The user's copies lie in the same folder, so the searches read the bytes given.
    setenv("KORVELIN_HOME", folder.c_str(), 1);
    for (const char* name : {"/CAD.LTX", "/CAD.ATX"})
        if (std::FILE* f = std::fopen((folder + name).c_str(), "wb")) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    std::vector<std::string> rows;
    ltx_list_load(&rows);
    atx_list_load(&rows);
    char name[16] = "SOMETHING";
    ltx_find(name, nullptr, nullptr, nullptr);
    atx_find("SOMETHING", nullptr, nullptr, nullptr, nullptr);
    return 0;
}
