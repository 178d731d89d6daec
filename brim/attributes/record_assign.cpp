// Record assignment and editing: an object without a key gets a key and a new record in
// an attribute database, an object with one gets its record stored again; the Edit
// commands run this over the selection.
//
// Every failure after a key was attached takes the key off the object again (undo
// logging off) and takes the key back, so a failed assignment leaves the object as it
// was and the next automatic key unused.
#include "attributes/record_assign.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "attributes/attrdb.h"
#include "attributes/key_history.h"
#include "attributes/object_keys.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "display/draw_interface.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "pellor/pellor.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/undo.h"
#include "symbols/symbol_attr_list.h"
#include "symbols/symbol_interface.h"

extern "C" int32_t CDlgEditDbAttributes(int32_t handle, int16_t mode, int16_t fields, int16_t skip,
                                        int16_t key_switch, int32_t id, const char* database,
                                        const char* attribute_database, char* key, HWND parent);

namespace {

constexpr int16_t kEditCommand = 1210;
constexpr int16_t kEditCommand3d = 2162;
constexpr int32_t kSkipped = 119;

struct assignment {
    int32_t handle;
    int32_t id;
    int16_t several;
    bool in_3d;
    int16_t count = 0;
    bool is_new = false;
    char key[256] = {};
};

void restore(const assignment& a) { KroEditDraw(a.id, -3); }

bool blank(const char* key) {
    for (const char* p = key; *p != '\0'; ++p)
        if (*p != ' ') return false;
    return true;
}

// The key goes off the object again; its new id takes the old one's place.
void take_key_off(assignment& a) { a.id = attr_key_remove_unlogged(a.id); }

bool object_of(int32_t id, object_header** record) { return obj_get(id, record) == 0; }

// The attribute database of a new record: the drawing's own in single-database mode,
// else the user's choice (never the relation database itself). 0, 119 or KRO_ERROR.
int32_t choose_database(assignment& a) {
    if (cur_settings->single_db == KRO_TRUE) {
        str_copy_n(attr_work().db_name, cur_settings->db_name, sizeof attr_work().db_name);
        return 0;
    }
    for (;;) {
        char name[260] = {};
        str_copy_n(name, attr_work().db_name, sizeof attr_work().db_name);
        const int16_t rc = KroDbGetAttributeDb(a.handle, name, a.several);
        if (rc == -1) return kSkipped;
        if (rc != KRO_OK) return KRO_ERROR;
        // Records written into the relation database would sit among its relations.
        if (strcasecmp(name, cur_settings->db_name) == 0) {
            error_box(get_string(7004));
            continue;
        }
        str_copy_n(attr_work().db_name, name, sizeof attr_work().db_name);
        return 0;
    }
}

// The list of named values in the library file of a symbol instance is read, and the
// attribute database it names (its first entry "ATTRIBDB") becomes the current one: true
// then. Any other object switches the list off, so that its fields take none of it.
bool symbol_database(const assignment& a) {
    krd* d = cur_krd;
    object_header* h = nullptr;
    if (d == nullptr || !object_of(a.id, &h)) return false;
    if (h->type != KIND_SYMBOL && h->type != KIND_SYMBOL_3D) {
        if (d->attr_defs.state > 0) d->attr_defs.state = static_cast<int16_t>(-d->attr_defs.state);
        return false;
    }
    char name[64] = {};
    if (KroMasterName(a.id, name) != KRO_OK || name[0] == '\0') return false;
    if (sym_read_attr_defs(name, 0) != 0 || d->attr_defs.state != 2) return false;
    const std::string database(d->attr_defs.database, strnlen(d->attr_defs.database, sizeof d->attr_defs.database));
    if (database.empty()) return false;
    str_copy_n(attr_work().db_name, database.c_str(), sizeof attr_work().db_name);
    return true;
}

// Steps for an object without a key: database, empty record, a key when one is made
// without asking. 0 to go on, else the result to give.
int32_t prepare_new(assignment& a) {
    // A symbol whose file names its attribute database needs no question for it.
    bool named = symbol_database(a);
    for (;;) {
        const int32_t chosen = named ? 0 : choose_database(a);
        named = false;
        if (chosen != 0) {
            restore(a);
            return chosen;
        }
        const int16_t rc = KroDbInit(a.handle, attr_work().db_name, &a.count);
        if (rc == KRO_OK) break;
        attrdb_show_result(rc);
        // The drawing's own database does not change by asking again.
        if (cur_settings->single_db == KRO_TRUE) {
            restore(a);
            return -99;
        }
    }
    attr_work().field_count = a.count;
    a.is_new = true;
    if (attr_make_key(a.handle, 0, a.count, a.key) != 0) {
        restore(a);
        return 1;  // nothing to do: the caller gives 0
    }
    if (!blank(a.key)) attr_key_field(a.handle, a.count, 0, a.key, 0);
    return 0;
}

// Steps for an object with a key: its relation must name it. 0 to go on (a.is_new tells
// whether the key was given up), else the result to give.
int32_t prepare_keyed(assignment& a) {
    KroDbGetKey(a.id, a.key);
    char name[41] = {};
    int32_t owner = 0;
    int message = 7128;
    int16_t rc = KRO_OK;
    if (!a.in_3d) {
        rc = KroDbGet(a.handle, a.key, name, &a.count, &owner);
    } else {
        rc = KroDbGetRelation(a.handle, a.key, name, &owner);
        message = 7088;
        if (rc == KRO_OK && owner == a.id) {
            rc = KroDbGetDataRecord(a.handle, a.key, name, &a.count);
            message = 7089;
        }
    }
    const bool ok = rc == KRO_OK && owner == a.id;
    // Only a missing relation or record, or one of another object, is a conflict the user
    // may resolve by giving up the key. A database that cannot be read (damaged, locked)
    // says so and why, and the object keeps its key.
    if (rc != KRO_OK && rc != KRO_DB_NOREC) {
        attrdb_show_result(rc);
        restore(a);
        return -99;
    }
    if (ok) {
        str_copy_n(attr_work().db_name, name, sizeof attr_work().db_name);
        attr_work().field_count = a.count;
        a.is_new = false;
        return 0;
    }
    std::string question = get_string(message);
    if (message == 7128) question += std::string(" \"") + a.key + "\"" + get_string(7134);
    if (!yes_no_box(question.c_str(), 1)) {
        error_box(get_string(message == 7089 ? 7083 : 7082));
        restore(a);
        return 1;
    }
    take_key_off(a);
    a.key[0] = '\0';
    return prepare_new(a);
}

// Screen mode 1: the record is stored without the editor.
int32_t store_without_editor(assignment& a) {
    krd* d = cur_krd;
    const char* name = attr_work().db_name;
    const int16_t mode = a.is_new ? KRO_DB_NEW : KRO_DB_OLD;
    if (a.is_new) {
        a.key[0] = '\0';
        if (attr_make_key(a.handle, 1, a.count, a.key) != 0) {
            restore(a);
            return -99;
        }
        if (!blank(a.key)) attr_key_field(a.handle, a.count, 0, a.key, 1);
        int32_t made = 0;
        if (KroDbAttachKeytoObject(a.id, a.key, &made) != KRO_OK) {
            error_box(get_string(7094));
            attr_key_rollback();
            restore(a);
            return -99;
        }
        a.id = made;
        const int16_t rc = KroDbPutRelation(a.handle, a.key, name, a.id, KRO_DB_NEW);
        if (rc != KRO_OK) {
            take_key_off(a);
            if (rc == KRO_DB_NOADD) {
                error_box(get_string(7085));
                attr_key_field_clear(a.handle, a.count);
            } else {
                attrdb_show_result(rc);
            }
            attr_key_rollback();
            return -99;
        }
        d->attributes_changed = 1;
    }
    restore(a);
    char key[256] = {};
    if (attr_key_field(a.handle, a.count, 1, key, 1) != 0) {
        error_box(get_string(7081));
        // The relation stored above goes with the key: none is left without its object.
        if (a.is_new) KroDbDeleteRelation(a.handle, a.key);
        take_key_off(a);
        attr_key_rollback();
        return -99;
    }
    const int16_t rc = KroDbPutDataRecord(a.handle, mode);
    if (rc == KRO_OK) {
        d->attributes_changed = 1;
        attr_work().key_made = 0;
        if (a.is_new) attr_note_keyed(a.id, a.key, kKeyedRelationMade | kKeyedRecordMade);
        return 0;
    }
    attrdb_show_result(rc);
    if (a.is_new) {
        KroDbDeleteRelation(a.handle, a.key);
        take_key_off(a);
        attr_key_rollback();
    }
    return -99;
}

// Screen mode 0: the record editor, then the record stored as the user left it.
int32_t store_with_editor(assignment& a) {
    krd* d = cur_krd;
    const int32_t answer = attr_record_dialog(a.count, a.handle, a.id, a.is_new ? 1 : 0,
                                              a.in_3d ? kEditCommand3d : kEditCommand, a.several);
    restore(a);
    if (answer == 2) {
        attr_key_rollback();
        return KRO_ERROR;
    }
    if (answer == kSkipped) {
        attr_key_rollback();
        return -99;
    }
    if (answer != 1) {
        attr_work().key_made = 0;
        return 0;
    }
    if (a.is_new) {
        a.key[0] = '\0';
        if (attr_make_key(a.handle, 1, a.count, a.key) != 0) return -99;
        PellorSaveRecord(a.handle);
        char key[41] = {}, name[41] = {};
        int32_t owner = 0;
        bool taken = false;
        std::string wanted = a.key;
        while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
        for (int16_t step = 1; KroDbGetNextRelation(a.handle, step, key, name, &owner) == KRO_OK; step = 2)
            if (wanted == key) taken = true;
        KroDbGetNextRelation(a.handle, 3, key, name, &owner);
        PellorRestoreRecord(a.handle);
        if (taken) {
            error_box(get_string(7085));
            return -99;
        }
        int32_t made = 0;
        if (KroDbAttachKeytoObject(a.id, a.key, &made) != KRO_OK) {
            error_box(get_string(7094));
            attr_key_rollback();
            return -99;
        }
        a.id = made;
        if (attr_key_field(a.handle, a.count, 0, a.key, 1) != 0) {
            take_key_off(a);
            attr_key_rollback();
            return -99;
        }
    }
    const int16_t rc = KroDbPut(a.handle, a.key, attr_work().db_name, a.id, a.is_new ? KRO_DB_NEW : KRO_DB_OLD);
    if (rc == KRO_OK) {
        d->attributes_changed = 1;
        attr_work().key_made = 0;
        if (a.is_new) attr_note_keyed(a.id, a.key, kKeyedRelationMade | kKeyedRecordMade);
        return 0;
    }
    attrdb_show_result(rc);
    attr_key_rollback();
    if (a.is_new) take_key_off(a);
    return -99;
}

int32_t assign(int32_t handle, int32_t id, int16_t several, bool in_3d) {
    krd* d = cur_krd;
    object_header* h = nullptr;
    if (d == nullptr || cur_settings == nullptr || !object_of(id, &h)) return -99;
    assignment a{handle, id, several, in_3d};
    KroEditDraw(id, 2);
    attr_work().key_made = 0;
    const int32_t prepared = (h->app_flags & APP_DB_KEY) ? prepare_keyed(a) : prepare_new(a);
    if (prepared == 1) return 0;
    if (prepared != 0) return prepared;
    if (!object_of(a.id, &h)) return -99;
    attr_fill_auto_fields(handle, h, a.count, a.is_new ? KRO_DB_NEW : KRO_DB_OLD);
    return cur_settings->db_screen_mode == 1 ? store_without_editor(a) : store_with_editor(a);
}

}  // namespace

int32_t attr_assign_2d(int32_t handle, int32_t id, int16_t several) { return assign(handle, id, several, false); }
int32_t attr_assign_3d(int32_t handle, int32_t id, int16_t several) { return assign(handle, id, several, true); }

int32_t attr_record_dialog(int16_t count, int32_t handle, int32_t id, int16_t is_new, int16_t command,
                           int16_t several) {
    if (cur_settings == nullptr) return 2;
    const int16_t title = command == 1210 || command == 2162 ? 2 : command == 1228 || command == 2165 ? 1 : 0;
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    // The dialog may wander the folders; the command's relative paths must not follow it.
    char folder[260] = {};
    const bool kept = dir_get_current(folder, sizeof folder) == 0;
    const std::string relation(cur_settings->db_name, strnlen(cur_settings->db_name, sizeof cur_settings->db_name));
    const int32_t result = CDlgEditDbAttributes(handle, title, count, several, is_new, id, relation.c_str(),
                                                attr_work().db_name, cur_settings->last_db_key, app->frame_window) &
                           0xFFFF;
    if (kept) dir_set_current(folder);
    SetCursor(old);
    return result;
}

int32_t attr_edit_command(int16_t command) {
    osl* selection = osl_current_selection();
    if (cur_krd == nullptr || selection == nullptr) return -99;
    std::vector<int32_t> ids;
    osl_each_entry(selection, [&](osl*, int32_t id, int16_t) {
        ids.push_back(id);
        return true;
    });
    if (ids.empty()) return 0;
    const int32_t database = attrdb_open();
    if (database == 0) return -99;
    const int16_t several = ids.size() > 1 ? 1 : 0;
    undo_begin_group();
    for (const int32_t id : ids) {
        const int32_t rc = command == kEditCommand3d ? attr_assign_3d(database, id, several)
                                                     : attr_assign_2d(database, id, several);
        if (rc == KRO_ERROR) break;
    }
    undo_end_group();
    attr_work().key_made = 0;
    KroObjDraw(nullptr, -2);
    attrdb_close(database);
    return 0;
}
