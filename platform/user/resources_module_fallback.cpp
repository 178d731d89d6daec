// The module names the resource lookup needs while the kernel's module table is not in
// the library. The definition is weak: the kernel's own takes its place once linked.
#include "kr/modules.h"

namespace kr {

// least form: no module table yet, so no handle names a module; resources are found by
// module name only (module_resources_by_name).
__attribute__((weak)) const char* module_base_name(HMODULE) { return ""; }

}  // namespace kr
