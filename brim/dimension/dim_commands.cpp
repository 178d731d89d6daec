// The Dimension menu commands and the associative dimension commands.
#include "dimension/dim_setup.h"
#include "dimension/dim_commands.h"

#include "core/not_available.h"
#include "dimension/dim_setup_dialogs.h"

int32_t dim_cmd(int16_t id) {
    if (id == 1074) {
        dim_setup_command();
        return 0;
    }
    // least form: the dimension commands: not built yet.
    return not_available_yet(-99);
}

// least form: adding and removing objects of associative dimensions: not built yet.
int32_t assoc_change_refs_cmd(int16_t) { return not_available_yet(-99); }

// least form: making associative objects static: not built yet.
int32_t assoc_make_static_cmd() { return not_available_yet(-99); }
