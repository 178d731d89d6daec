// get_idm_value: command ids by name.
#include <strings.h>

#include "constant_table.h"
#include "strings_lib.h"

extern "C" int32_t get_idm_value(const char* name) {
    if (name == nullptr) return 0xFFFF;
    // The walk covers exactly the leading IDM_ run of the table: it stops at the first
    // name that does not begin with IDM, so KRO_ names are never found here.
    for (unsigned i = 0; i < kShortConstantCount; ++i) {
        const ShortConstant& c = kShortConstants[i];
        if (strncasecmp(c.name, "IDM", 3) != 0) break;
        if (strcasecmp(c.name, name) == 0) return static_cast<uint16_t>(c.value);
    }
    return 0xFFFF;
}
