// What the engine was given by the registration entries, engine by engine, in the
// order it arrived.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zml/zml.h"

namespace zml {

struct ConstantDef {
    std::string name;
    int32_t type;
    int32_t kind;
    const void* value;  // the caller's value, read through this address when used
};

struct TypeDef {
    std::string name;
    int32_t count;
    std::vector<ZML_MEMBER> members;
    int32_t id;  // the id the definition answered
};

struct FunctionDef {
    std::string name;
    int32_t arg_count;
    std::vector<int32_t> types;  // result first
    std::string library;
    int32_t ordinal;
};

struct Registry {
    std::vector<ConstantDef> constants;
    std::vector<TypeDef> types;
    std::vector<FunctionDef> functions;
    // The kind of every definition in arrival order: 'c', 't' or 'f'.
    std::string order;
};

// The definitions made on `engine`; an empty registry when there were none.
const Registry& registry(uint32_t engine);
// Drops everything defined on `engine`.
void forget(uint32_t engine);

}  // namespace zml
