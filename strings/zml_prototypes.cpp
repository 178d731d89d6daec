// zml_prototypes: the functions macros may call, bound to their library file and
// export ordinal, given to the engine.
#include <cstring>

#include "engine_imports.h"
#include "prototype_table.h"
#include "record_table.h"
#include "strings_lib.h"
#include "zml/zml.h"

namespace {

// Built afresh for each registration; the engine copies what it keeps.
int32_t g_types[12];
char g_library[kLibraryNameSize];

}  // namespace

extern "C" void zml_prototypes(uint32_t engine) {
    auto define = reinterpret_cast<ZmlDefineFunctionProc>(zml_engine_entry(ZML_ORD_DEFINE_FUNCTION));
    if (define == nullptr) return;
    for (unsigned i = 0; i < kPrototypeCount; ++i) {
        const Prototype& p = kPrototypes[i];
        std::memcpy(g_types, p.types, sizeof(int32_t) * (p.arg_count + 1));
        // A record of one type is passed as that type's id, so that the engine refuses
        // a variable of another type (or size) at compile time.
        for (int32_t a = 1; a <= p.arg_count; ++a)
            if (p.records[a] != nullptr) {
                const int32_t id = zml_type_id(p.records[a]);
                if (id != 0) g_types[a] = id;
            }
        std::strncpy(g_library, p.library, sizeof g_library - 1);
        define(engine, p.name, p.arg_count, g_types, g_library, p.ordinal);
    }
}
