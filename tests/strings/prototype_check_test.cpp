// Every function the macro language registers takes what the engine passes: the count,
// the order and, argument by argument, the kind the prototype gives (number by value,
// address of a number, text, string variable, record, list handle) against the type the
// function's declaration gives. A mismatch is a call that crashes or reads garbage.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "edit/macro_lists.h"
#include "kr/modules.h"
#include "prototype_table.h"
#include "record_table.h"
#include "win32.h"

namespace {

struct Declared {
    const char* registered;  // the name macros call it by
    const char* function;    // the C++ function a macro's call binds to
    const char* header;
    const char* result;
    unsigned count;
    const char* params[12];
};

const Declared kDeclared[] = {
#include "kro_signatures.inc"
};

// The record type a parameter points to ("KRO_DD_POINT" for "const KRO_DD_POINT*"), or
// "" for any other parameter.
std::string pointed_record(const std::string& t) {
    std::string s = t;
    if (s.rfind("const ", 0) == 0) s = s.substr(6);
    if (s.empty() || s.back() != '*') return "";
    s.pop_back();
    return s.rfind("KRO_", 0) == 0 ? s : "";
}

// A record the macro may pass as any record variable: one of several records, chosen
// by another argument, or the array of its members (longs, doubles, bytes); such a
// function checks the variable's room itself.
bool is_untyped_record(const std::string& t) {
    std::string s = t;
    if (s.rfind("const ", 0) == 0) s = s.substr(6);
    if (s.empty() || s.back() != '*') return false;
    s.pop_back();
    return s == "void" || s == "DEVMODEA" || s == "int32_t" || s == "double" || s == "uint8_t";
}

bool is_record(const std::string& t) { return !pointed_record(t).empty() || is_untyped_record(t); }

// Whether a C++ parameter of type `t` takes what the engine passes for type code `code`.
bool takes(int32_t code, const std::string& t) {
    switch (code) {
        case 0x180: return t == "int16_t" || t == "uint16_t";
        case 0x181:  // a number, or a list a macro holds as a handle
            return t == "int32_t" || t == "uint32_t" || t == "osl*" || t == "const osl*";
        case 0x183: return t == "double";
        case 0x80: return t == "int16_t*" || t == "uint16_t*" || t == "const int16_t*";
        case 0x81: return t == "int32_t*" || t == "uint32_t*" || t == "const int32_t*";
        case 0x83: return t == "double*" || t == "const double*";
        case 0x104: return t == "char*" || t == "const char*";
        case 4: return t == "uint32_t";  // the variable's number, for the engine's copy
        case 13: return is_record(t);
        default: return false;
    }
}

bool gives(int32_t code, const std::string& t) {
    switch (code) {
        case 0x80: return t == "int16_t";
        case 0x81: return t == "int32_t" || t == "uint32_t" || t == "osl*";
        case 5: return true;  // a result the macro does not take may be anything
        default: return false;
    }
}

}  // namespace

TEST(MacroPrototypes, EveryRegisteredFunctionTakesWhatTheEngineGivesIt) {
    for (unsigned i = 0; i < kPrototypeCount; ++i) {
        const Prototype& p = kPrototypes[i];
        const Declared* d = nullptr;
        for (const Declared& x : kDeclared)
            if (std::string(x.registered) == p.name) d = &x;
        if (d == nullptr) {
            ADD_FAILURE() << p.name << ": no declared function";
            continue;
        }
        SCOPED_TRACE(std::string(p.name) + " (" + d->function + ", " + d->header + ")");
        EXPECT_TRUE(gives(p.types[0], d->result)) << p.name << ": the result is " << d->result;
        ASSERT_EQ(static_cast<unsigned>(p.arg_count), d->count) << p.name << ": the argument count";
        for (unsigned a = 0; a < d->count; ++a) {
            EXPECT_TRUE(takes(p.types[a + 1], d->params[a]))
                << p.name << ": argument " << a + 1 << " is " << d->params[a] << ", the prototype's code 0x"
                << std::hex << p.types[a + 1];
            // A record of one type is registered as that type, so that a macro cannot
            // pass a variable of another size; any record only where the function takes
            // several kinds and checks the room itself.
            if (p.types[a + 1] != 13) continue;
            const std::string want = pointed_record(d->params[a]);
            EXPECT_EQ(p.records[a + 1] ? p.records[a + 1] : "", want)
                << p.name << ": argument " << a + 1 << " is " << d->params[a];
        }
    }
}

// Every record type a prototype names is registered, so its calls are checked.
TEST(MacroPrototypes, EveryRecordTypeNamedIsRegistered) {
    for (unsigned i = 0; i < kPrototypeCount; ++i)
        for (int a = 1; a <= kPrototypes[i].arg_count; ++a) {
            const char* name = kPrototypes[i].records[a];
            if (name == nullptr) continue;
            bool found = false;
            for (unsigned t = 0; t < kRecordTypeCount; ++t) found = found || std::string(kRecordTypes[t].name) == name;
            EXPECT_TRUE(found) << kPrototypes[i].name << ": " << name;
        }
}

// What is declared is what a macro's call reaches: the engine binds each function of
// the core library through the host's routines or by its name, each of the attribute
// library by its ordinal.
TEST(MacroPrototypes, EveryRegisteredFunctionIsBound) {
    HMODULE brim = LoadLibrary("brim.dll");
    HMODULE pellor = LoadLibrary("pellor.dll");
    ASSERT_TRUE(brim);
    ASSERT_TRUE(pellor);
    for (unsigned i = 0; i < kPrototypeCount; ++i) {
        const Prototype& p = kPrototypes[i];
        void* code = nullptr;
        if (std::string(p.library) == "brim.dll") {
            code = macro_list_function(p.library, p.name, p.ordinal);
            if (code == nullptr) code = reinterpret_cast<void*>(GetProcAddress(brim, p.name));
        } else {
            code = reinterpret_cast<void*>(GetProcAddress(pellor, MAKEINTRESOURCE(p.ordinal)));
        }
        EXPECT_NE(code, nullptr) << p.name << " (" << p.library << " " << p.ordinal << ")";
    }
}

// A function that takes a list anywhere gets the list of the macro's handle there, not
// only where the list comes first.
TEST(MacroPrototypes, EveryFunctionTakingAListIsRouted) {
    for (const Declared& d : kDeclared) {
        bool list = false;
        for (unsigned a = 0; a < d.count; ++a) list = list || std::string(d.params[a]).find("osl*") != std::string::npos;
        if (!list) continue;
        EXPECT_NE(macro_list_function("brim.dll", d.registered, 0), nullptr) << d.registered;
    }
}
