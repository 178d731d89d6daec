// Delete, View and Text of the Attributes menu: records of selected objects removed with
// their keys, shown in the record browser, or placed into the drawing as text.
//
// Delete takes the key off in place in 2D and 3D alike: the object keeps its id, and the
// change is not logged for undo, since the record it named is gone from the database and
// an undone key would name nothing.
#include "attributes/attr_view_delete.h"

#include <cstring>
#include <string>
#include <vector>

#include "attributes/attr_boxes.h"
#include "attributes/attrdb.h"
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

// Runs the Delete, View and Text commands over the selected objects whose header carries
// APP_DB_KEY. Each command works on a copied list of ids, looks the object's key up in the
// database and accepts the relation only if it names that same object; otherwise it reports the
// mismatch and stops. Text calls record_of before the dialog because the dialog and the placing
// fetch fields from the current record. Delete and Text draw each object they handle with -2 first
// and -3 when done with it.
extern "C" int32_t CDlgViewDbAttributes(int32_t handle, const char* database, HWND parent);

namespace {

std::vector<int32_t> selected_ids() {
    std::vector<int32_t> ids;
    osl_each_entry(osl_current_selection(), [&](osl*, int32_t id, int16_t) {
        ids.push_back(id);
        return true;
    });
    return ids;
}

// An object that cannot be fetched counts as not keyed and is passed over.
bool keyed(int32_t id) {
    object_header* h = nullptr;
    return obj_get(id, &h) == 0 && (h->app_flags & APP_DB_KEY) != 0;
}

// The object's record made current; its relation must name the object.
bool record_of(int32_t handle, int32_t id, int16_t* count) {
    char key[256] = {}, name[64] = {};
    int32_t owner = 0;
    KroDbGetKey(id, key);
    // Finding the key is not enough: if object 15 carries a key whose relation names object 12,
    // the record belongs to 12 and is refused.
    if (KroDbGet(handle, key, name, count, &owner) != KRO_OK || owner != id) return false;
    str_copy_n(attr_work().db_name, name, sizeof attr_work().db_name);
    attr_work().field_count = *count;
    return true;
}

// One object of Delete: 0 go on, 1 stop.
int delete_one(int32_t handle, int32_t id, bool in_3d) {
    KroEditDraw(id, -2);
    const int answer = attr_box(7074, MB_YESNOCANCEL | MB_ICONQUESTION);
    // Cancel stops the whole command, No goes on to the next object, and only Yes enters the block
    // below.
    int result = answer == IDCANCEL ? 1 : 0;
    if (answer == IDYES) {
        char key[256] = {};
        KroDbGetKey(id, key);
        char name[64] = {};
        int16_t count = 0;
        int32_t owner = 0;
        bool related = false;
        if (!in_3d) {
            related = KroDbGet(handle, key, name, &count, &owner) == KRO_OK && owner == id;
        } else {
            // In 3D the relation and the record are read in two steps, so a missing relation and
            // an unreadable record give different messages.
            related = KroDbGetRelation(handle, key, name, &owner) == KRO_OK && owner == id;
            if (related && KroDbGetDataRecord(handle, key, name, &count) != KRO_OK) {
                // An abort is not reported as an error, but it still ends the command.
                if (app->kr_errno != KRO_ABORT) error_box(get_string(7083));
                KroEditDraw(id, -3);
                return 1;
            }
        }
        if (!related) {
            error_box(get_string(7082));
            KroEditDraw(id, -3);
            return 1;
        }
        if (KroDbDelete(handle, id, key) != KRO_OK) {
            error_box(get_string(7083));
            KroEditDraw(id, -3);
            return 1;
        }
        // Set only after the delete succeeded, so a refused or failed one leaves the flag alone.
        cur_krd->attributes_changed = 1;
    }
    KroEditDraw(id, -3);
    return result;
}

}  // namespace

int attr_box(int message, unsigned flags) {
    const std::string text = get_string(message);
    const std::string caption = get_string(2703);
    return MessageBox(app->frame_window, text.c_str(), caption.c_str(), flags);
}

int32_t attr_delete(int32_t handle, bool in_3d) {
    if (cur_krd == nullptr) return 0;
    for (const int32_t id : selected_ids()) {
        if (!keyed(id)) continue;
        // Objects deleted before the stop stay deleted, and the command still returns 0.
        if (delete_one(handle, id, in_3d) != 0) break;
    }
    return 0;
}

int32_t attr_view(int32_t handle) {
    if (cur_krd == nullptr || cur_settings == nullptr) return 0;
    for (const int32_t id : selected_ids()) {
        if (!keyed(id)) continue;
        int16_t count = 0;
        if (!record_of(handle, id, &count)) {
            error_box(get_string(7082));
            return 0;
        }
        osl_scan_reset(osl_current_selection());
        // Returning inside the loop means that only the first keyed object is looked up; the
        // message after the loop is for a selection without one.
        return attr_browse_dialog(count, handle);
    }
    error_box(get_string(7075));
    return 0;
}

int32_t attr_browse_dialog(int16_t, int32_t handle) {
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    char folder[260] = {};
    // The folder is put back after the browser closes, but only if it could be read here.
    const bool kept = dir_get_current(folder, sizeof folder) == 0;
    const std::string relation(cur_settings->db_name, strnlen(cur_settings->db_name, sizeof cur_settings->db_name));
    CDlgViewDbAttributes(handle, relation.c_str(), app->frame_window);
    if (kept) dir_set_current(folder);
    SetCursor(old);
    return KRO_OK;
}

int32_t attr_text(int32_t handle) {
    if (cur_krd == nullptr || cur_settings == nullptr) return 0;
    const std::vector<int32_t> ids = selected_ids();
    // Counts the whole selection, keyed or not, so Skip can be offered even when a single object
    // has a record.
    const int16_t several = ids.size() > 1 ? 1 : 0;
    // The group closes on every way out.
    struct group_keep {
        // attr_text_place opens a group of its own inside this one for stroke-font text.
        group_keep() { undo_begin_group(); }
        ~group_keep() { undo_end_group(); }
    } group;
    bool found = false;
    for (const int32_t id : ids) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) continue;
        KroEditDraw(id, -2);
        if (!(h->app_flags & APP_DB_KEY)) {
            KroEditDraw(id, app->highlight_color);
            continue;
        }
        found = true;
        int16_t count = 0;
        if (!record_of(handle, id, &count)) {
            error_box(get_string(7082));
            KroEditDraw(id, -3);
            return 0;
        }
        const int32_t x = h->pos_x, y = h->pos_y;
        uint8_t fields[128] = {};
        const int32_t answer = attr_text_dialog(count, handle, fields, id, several);
        if (answer == 1) attr_text_place(handle, fields, x, y);
        KroEditDraw(id, -3);
        // Cancel ends the command for all remaining objects, while Skip below does the same
        // rollback and carries on with the next.
        if (answer == 2) {
            attr_key_rollback();
            return 0;
        }
        if (answer == 119) attr_key_rollback();
    }
    if (!found) attr_box(7075, MB_OK | MB_ICONQUESTION);
    return 0;
}
