// Calls of registered functions from macros.
#pragma once
#include <cstdint>
#include <string>

#include "engine.h"

namespace zml {

// Calls registered function `k` of the context's program with its arguments from the
// stacks and leaves its result and texts there. 0 or an error number.
int32_t call_native(Context& c, uint32_t k, Cell*& sp, std::string*& ss);

// Forgets the bindings of an earlier program: `count` unbound functions.
void reset_natives(Context& c, size_t count);

// Finds a registered function's code: export `ordinal` of `library`, or by its name
// when the library has no such ordinal. Null when neither exists.
void* resolve_native(const Native& f);

}  // namespace zml
