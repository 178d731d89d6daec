// Drawing files come from other people, other machines and damaged disks: whatever the
// bytes, the reader must refuse or repair them without reading outside the file or a
// buffer. A file it takes must be saved and read back whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/drawing_records.h"
#include "store/aux_records.h"
#include "store/aux_types.h"
#include "store/store.h"
#include "zrd/zrd.h"
#include "fuzz_drawing.h"

namespace {

fuzz::scratch* work = nullptr;
using fuzz::close_drawings;
using fuzz::open_drawing;

size_t walk_all() {
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    size_t n = 0;
    while (obj_walk_next(&r, 1) == 0) {
        if (r->bytecn < 72) __builtin_trap();  // every record the reader kept has its header
        ++n;
    }
    walk_filter_all(0);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    work = new fuzz::scratch("KRFUZZ");
    // The registry of aux types lives as long as the program: its built-in entry is made
    // once here, before the inputs, which can register nothing else.
    aux_type_find("CADAUX");
    std::atexit(aux_types_free);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = work->dir + "/IN.ZRD", out = work->dir + "/OUT.ZRD";
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (!open_drawing()) return 0;
    const int read = zrd_read(in.c_str(), 0);
    if (read == 0 || read == -96) {
        aux_broadcast(AUX_EVENT_LOAD);
        const size_t objects = walk_all();
        const bool all_pages = cur_settings->symbol_save != 0;  // else symbol pages stay behind
        if (zrd_write(out.c_str(), "OUT") != 0) __builtin_trap();
        // What was taken is written so that it reads back whole.
        if (open_drawing()) {
            if (zrd_read(out.c_str(), 0) != 0) __builtin_trap();
            if (all_pages && walk_all() != objects) __builtin_trap();
        }
    }
    close_drawings();
    return 0;
}
