// The strings library's exports by ordinal.
#include "kr/modules.h"
#include "strings_lib.h"

// Publishes the library's five functions under ordinals 1 to 5. The entry with ordinal 0 ends the
// table, so additions go before it.
KR_ORDINAL_EXPORTS(strings) = {
    {1, "zml_constants", reinterpret_cast<void*>(&zml_constants)},
    {2, "zml_prototypes", reinterpret_cast<void*>(&zml_prototypes)},
    {3, "zml_types", reinterpret_cast<void*>(&zml_types)},
    {4, "get_idm_value", reinterpret_cast<void*>(&get_idm_value)},
    {5, "get_macro_string", reinterpret_cast<void*>(&get_macro_string)},
    {0, nullptr, nullptr},
};
