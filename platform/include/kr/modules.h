// Libraries by name and by ordinal.
//
// A library that the system imports by ordinal (Lumerk's get_string is ordinal 1, the
// strings library's tables 1-5, the macro engine's registration entries, ...) publishes
// one table of {ordinal, name, function}, ended by an entry with ordinal 0. The table is
// named after the library's file: libkr_assoc.so defines kr_assoc_ordinal_exports.
// GetProcAddress finds a function by its name (plain dlsym) or, for an ordinal, through
// this table.
#pragma once
#include <cstdint>

struct KrOrdinalExport {
    uint16_t ordinal;
    const char* name;
    void* proc;
};

#define KR_ORDINAL_EXPORTS(lib) extern "C" const KrOrdinalExport lib##_ordinal_exports[]

#include "win/types.h"

namespace kr {
// The base name of a module's file in upper case without its extension ("KORVELIN" for
// the host program, "OSTREL" for libostrel.so); "" for a handle that is not a module.
const char* module_base_name(HMODULE module);
}  // namespace kr
