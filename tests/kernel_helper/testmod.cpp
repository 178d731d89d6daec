// The library the kernel's module tests load: two functions by name and by ordinal, and
// one offered by ordinal only.
#include "kr/modules.h"

extern "C" int testmod_answer() { return 42; }
extern "C" int testmod_twice(int x) { return 2 * x; }

namespace {
int only_by_ordinal() { return 7; }
}  // namespace

KR_ORDINAL_EXPORTS(kr_testmod) = {
    {1, "testmod_answer", reinterpret_cast<void*>(&testmod_answer)},
    {2, "testmod_twice", reinterpret_cast<void*>(&testmod_twice)},
    {5, "testmod_hidden", reinterpret_cast<void*>(&only_by_ordinal)},
    {0, nullptr, nullptr},
};
