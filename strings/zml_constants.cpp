// zml_constants: the named constants of the macro language, given to the engine.
#include <cstring>

#include "constant_table.h"
#include "engine_imports.h"
#include "strings_lib.h"
#include "zml/zml.h"

namespace {

// The engine takes ANSI names. The table's names are identifiers of plain ASCII (the
// table compiler admits nothing else), where the OEM and ANSI code pages agree, so
// the conversion is a copy.
void oem_name_to_ansi(const char* name, char (&out)[144]) {
    std::strncpy(out, name, sizeof out - 1);
    out[sizeof out - 1] = '\0';
}

// The number passed with every constant: a value held by the caller.
constexpr int32_t kConstantKind = 2;

}  // namespace

extern "C" int32_t zml_constants(uint32_t engine) {
    auto define = reinterpret_cast<ZmlDefineConstantProc>(zml_engine_entry(ZML_ORD_DEFINE_CONSTANT));
    if (define == nullptr) return -1;
    char name[144];
    int32_t result = 0;
    // Every entry is registered, whatever the engine answers to the ones before.
    for (unsigned i = 0; i < kLongConstantCount; ++i) {
        oem_name_to_ansi(kLongConstants[i].name, name);
        result = define(engine, name, ZML_LONG, kConstantKind, &kLongConstants[i].value);
    }
    for (unsigned i = 0; i < kShortConstantCount; ++i) {
        oem_name_to_ansi(kShortConstants[i].name, name);
        result = define(engine, name, ZML_SHORT, kConstantKind, &kShortConstants[i].value);
    }
    return result;
}
