// Colour files come from the current folder or the program folder: any bytes must leave
// every colour either read as three low bytes or as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        // The file goes when the fuzzer ends.
        std::atexit([] { std::remove(("/tmp/kr_fuzz_color_" + std::to_string(::getpid()) + ".col").c_str()); });
        return "/tmp/kr_fuzz_color_" + std::to_string(::getpid()) + ".col";
    }();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::vector<uint8_t> table(240 * 3, 0x5A);
    read_color_file(path.c_str(), reinterpret_cast<uint8_t(*)[3]>(table.data()));

    std::string value(reinterpret_cast<const char*>(data), size);  // stops at a NUL
    int32_t values[3];
    parse_int_list(3, value.c_str(), values);
    return 0;
}
