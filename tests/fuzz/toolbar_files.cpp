// The toolbar library's files come from the program folder and beside the INI file: any
// bytes as a menu file must give menu records or the message of the fault, never a read or
// write past the tables, and any bytes as a band layout must load or be refused whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../quillan/tbr_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        // The file goes when the fuzzer ends.
        std::atexit([] { std::remove(("/tmp/kr_fuzz_toolbar_" + std::to_string(::getpid()) + ".tbf").c_str()); });
        return "/tmp/kr_fuzz_toolbar_" + std::to_string(::getpid()) + ".tbf";
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    tbr_menu_text_read(text);
    tbr_free(tbr.menus);
    tbr.menus = nullptr;
    tbr.menu_count = 0;

    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    tbar::Control control;
    std::string error;
    control.load_layout(path, &error);
    return 0;
}
