// Symbol library files come from other people and other programs: whatever the bytes,
// the reader must refuse them or load a master whose members all lie inside the store,
// without reading outside the file, and a refused file must leave nothing behind. A
// master that loads is written out again and must load again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/aux_records.h"
#include "store/aux_types.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"
#include "fuzz_drawing.h"

namespace {

fuzz::scratch* work = nullptr;
using fuzz::close_drawings;
using fuzz::open_drawing;
using fuzz::stored_records;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    work = new fuzz::scratch("KRSYMFUZZ");
    aux_type_find("CADAUX");
    std::atexit(aux_types_free);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is also on disk, so that a nested symbol naming it finds it.
    const std::string in = work->dir + "/FUZZ.SYM", out = work->dir + "/OUT.SYM";
    std::remove(out.c_str());
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (!open_drawing()) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    const size_t before = stored_records();
    const object_id master = sym_load_master_bytes(bytes, work->dir.c_str(), "FUZZ.SYM", 2, 0);
    if (master == kNoMasterId) {
        if (stored_records() != before) __builtin_trap();  // a refused file leaves nothing
    } else {
        const object_id placed = sym_insert_instance(master, 0, 0, 1.0, 1.0, 0.0, 0);
        object_header* r = nullptr;
        if (placed > 0 && obj_get(placed, &r) == 0) sym_nesting_depth(r);
        // The master's members, written out as a symbol of their own, load again.
        std::vector<object_id> members;
        if (obj_get(master, &r) == 0) {
            const int32_t* ids = nullptr;
            const int n = obj_member_list(r, &ids);
            members.assign(ids, ids + n);
        }
        if (!members.empty() && sym_make_file(members, 0, 0, work->dir.c_str(), "OUT.SYM") == 0) {
            close_drawings();
            if (!open_drawing()) return 0;
            if (sym_load_master(0, work->dir.c_str(), "OUT.SYM", 1, 0) == kNoMasterId) __builtin_trap();
        }
    }
    close_drawings();
    return 0;
}
