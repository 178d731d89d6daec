// The ZML macro engine: the part of its interface that its callers bind by export
// ordinal. Callers look the entries up by ordinal (zml_ordinal_exports) and call them
// through the pointer types below.
#pragma once
#include <cstdint>

// Type codes of constants, record members and prototypes. As an argument code, a
// basic code is the address of such a variable and the code plus ZML_BY_VALUE the
// value itself.
enum : int32_t {
    ZML_SHORT = 0x80,   // 16-bit integer
    ZML_LONG = 0x81,    // 32-bit integer
    ZML_FLOAT = 0x82,
    ZML_DOUBLE = 0x83,
    ZML_STRING_VAR = 4,  // a string variable of the macro, filled through the engine
    ZML_VOID = 5,        // no result
    ZML_CHARS = 6,       // character array of a record (its length in the member's dim)
    ZML_RECORD = 13,     // the address of a record variable
    ZML_BY_VALUE = 0x100,
    ZML_TEXT = 0x104,  // the address of a NUL-terminated text
};

// The export ordinals of the registration entries.
enum : uint16_t {
    ZML_ORD_DEFINE_FUNCTION = 102,
    ZML_ORD_DEFINE_TYPE = 134,
    ZML_ORD_DEFINE_CONSTANT = 148,
};

// One member of a record type as the engine takes it: packed, 147 bytes.
#pragma pack(push, 1)
struct ZML_MEMBER {
    char name[141];  // NUL-terminated ASCII
    int16_t type;    // a basic code, ZML_CHARS, or the type id of a registered record type
    int16_t dim;     // length of a character array, else 0
    int16_t zero;    // always 0
};
#pragma pack(pop)
static_assert(sizeof(ZML_MEMBER) == 147);

// Ordinal 148: defines a named constant. `type` is ZML_LONG or ZML_SHORT, `kind` the
// number 2 (a constant held by the caller), `value` the address of the value, which
// stays valid while the caller is loaded. Returns 0.
typedef int32_t (*ZmlDefineConstantProc)(uint32_t engine, const char* name, int32_t type, int32_t kind,
                                         const void* value);
// Ordinal 134: defines a record type from `count` members. The engine copies what it
// keeps. Returns the type id that later members of this type carry.
typedef int32_t (*ZmlDefineTypeProc)(uint32_t engine, const char* name, int32_t count, const ZML_MEMBER* members);
// Ordinal 102: defines a function macros may call: `types` holds the result's code and
// one per argument (1 + arg_count codes); the function is export `ordinal` of the
// library file `library`. The engine copies what it keeps. Returns 0.
typedef int32_t (*ZmlDefineFunctionProc)(uint32_t engine, const char* name, int32_t arg_count, const int32_t* types,
                                         const char* library, int32_t ordinal);

extern "C" {
int32_t ZmlDefineConstant(uint32_t engine, const char* name, int32_t type, int32_t kind, const void* value);
int32_t ZmlDefineType(uint32_t engine, const char* name, int32_t count, const ZML_MEMBER* members);
int32_t ZmlDefineFunction(uint32_t engine, const char* name, int32_t arg_count, const int32_t* types,
                          const char* library, int32_t ordinal);
}
