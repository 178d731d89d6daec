// The database attribute commands, and whether the attribute library takes SQL.
#include "attributes/propfilter_file.h"
#include "attributes/attribute_commands.h"

#include "attributes/attrdb.h"
#include "attributes/record_assign.h"
#include "core/menus.h"
#include "core/not_available.h"
#include "kro_constants.h"
#include "macro/dialog_launcher.h"
#include "pellor/pellor.h"

int32_t attr_setup_command() {
    KroLaunchDialogBox(26);
    sel_menu_refresh();
    return 0;
}

// least form: posting attribute records: not built yet.
int32_t attr_post_command(int16_t) { return not_available_yet(-99); }

int32_t attr_command(int16_t id) {
    if (id == 1210) return attr_edit_command(id);
    return attr_command_rest(id);
}

// least form: the attribute commands but Edit (assign, copy, view, delete, text): not built yet.
int32_t attr_command_rest(int16_t) { return not_available_yet(-99); }

int32_t attr_command_3d(int16_t id) {
    if (id == 2162) return attr_edit_command(id);
    return attr_command_3d_rest(id);
}

// least form: the 3D attribute commands but Edit: not built yet.
int32_t attr_command_3d_rest(int16_t) { return not_available_yet(-99); }

// least form: database extraction: not built yet.
int32_t dbe_extract_command(int16_t) { return not_available_yet(-99); }

int32_t attrdb_create_index(const char* database) {
    const int16_t rc = KroDbCreateIndex(database);
    if (rc != KRO_OK) attrdb_show_result(rc);
    return rc;
}

int32_t attrdb_can_sql() { return KroDbCanISql(); }
