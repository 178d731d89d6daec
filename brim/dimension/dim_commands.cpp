// The Dimension menu commands and the associative dimension commands.
#include "dimension/dim_setup.h"
#include "dimension/dim_commands.h"

#include "core/not_available.h"

// least form: the dimension commands: not built yet.
int32_t dim_cmd(int16_t) { return not_available_yet(-99); }

// least form: adding and removing objects of associative dimensions: not built yet.
int32_t assoc_change_refs_cmd(int16_t) { return not_available_yet(-99); }

// least form: making associative objects static: not built yet.
int32_t assoc_make_static_cmd() { return not_available_yet(-99); }
