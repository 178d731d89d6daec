// The compiled macro function prototype table, in registration order.
#pragma once
#include <cstdint>

struct Prototype {
    const char* name;     // the name macros call it by
    const char* library;  // "brim.dll" or "pellor.dll"
    int32_t ordinal;      // its export ordinal in that library
    int32_t arg_count;
    int32_t types[12];    // the result's type code, then one per argument
    // Per argument (from [1]), the record type an argument of code 13 must be; null
    // where any record variable goes (the function checks its room itself).
    const char* records[12];
};

extern const Prototype kPrototypes[];
extern const unsigned kPrototypeCount;

// The buffer the library file name is copied into for each registration (the
// generated table checks that every name fits).
inline constexpr unsigned kLibraryNameSize = 32;
