// The database attribute commands, and whether the attribute library takes SQL.
#include "attributes/propfilter_file.h"
#include "attributes/attribute_commands.h"

#include "attributes/attr_link_copy.h"
#include "attributes/attr_view_delete.h"
#include "attributes/attrdb.h"
#include "display/draw_interface.h"
#include "attributes/record_assign.h"
#include "core/menus.h"
#include "kro_constants.h"
#include "macro/dialog_launcher.h"
#include "pellor/pellor.h"

// Routes the attribute commands, by command id, to the routines that do the work, and gives most
// of them an open database handle. The 2D and the 3D dispatcher each pass their edit id straight
// on, without opening anything here. The other ids go through with_database, which opens, runs,
// redraws and closes in that order. An id without a case returns 0 and opens nothing.
int32_t attr_setup_command() {
    KroLaunchDialogBox(26);
    sel_menu_refresh();
    return 0;
}

int32_t attr_command(int16_t id) {
    if (id == 1210) return attr_edit_command(id);
    return attr_command_rest(id);
}

namespace {

// Opens the database for one command and closes it on every path; the selection is
// drawn highlighted again at the end.
template <typename F>
int32_t with_database(F run) {
    // A zero handle ends the command with the same 0 as a finished one, so the caller can't tell
    // the two apart.
    const int32_t handle = attrdb_open();
    if (handle == 0) return 0;
    // Cleared before the command runs, so that a key left unstored by an earlier command isn't
    // taken for one made by this one.
    attr_work().key_made = 0;
    run(handle);
    KroObjDraw(nullptr, -2);
    attrdb_close(handle);
    return 0;
}

}  // namespace

int32_t attr_command_rest(int16_t id) {
    switch (id) {
        case 1217: return with_database(attr_link_2d);
        case 1228: return with_database(attr_copy_2d);
        // The flag is the only difference from the 3D delete, which passes true.
        case 1208: return with_database([](int32_t h) { return attr_delete(h, false); });
        case 1211: return with_database(attr_view);
        case 1227: return with_database(attr_text);
        default: return 0;
    }
}

int32_t attr_command_3d(int16_t id) {
    if (id == 2162) return attr_edit_command(id);
    return attr_command_3d_rest(id);
}

int32_t attr_command_3d_rest(int16_t id) {
    switch (id) {
        case 2164: return with_database(attr_link_3d);
        case 2165: return with_database(attr_copy_3d);
        case 2161: return with_database([](int32_t h) { return attr_delete(h, true); });
        case 2163: return with_database(attr_view);
        default: return 0;
    }
}

int32_t attrdb_create_index(const char* database) {
    const int16_t rc = KroDbCreateIndex(database);
    if (rc != KRO_OK) attrdb_show_result(rc);
    return rc;
}

int32_t attrdb_can_sql() { return KroDbCanISql(); }
