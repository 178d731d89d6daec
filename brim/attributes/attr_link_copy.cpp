// Assign links each keyless selected object to a record that is already in the database,
// the user typing its key; Copy gives the record of one object to every keyless object
// picked after it. A key attached before a failing store call is always taken off again
// and the key made for it taken back, so no object keeps a key without a relation.
#include "attributes/attr_link_copy.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "attributes/attr_boxes.h"
#include "attributes/attrdb.h"
#include "attributes/key_history.h"
#include "attributes/key_dialog.h"
#include "attributes/object_keys.h"
#include "attributes/record_assign.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "display/draw_interface.h"
#include "input/idle_select.h"
#include "input/point3d.h"
#include "input/select3d.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "pellor/pellor.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// Both key_dialog_run and attr_record_dialog answer with this value when the user passes over one
// object. Assign then goes on to the next object, where other refusals can end the command.
constexpr int32_t kSkipped = 119;
constexpr int16_t kAssign2d = 1217, kAssign3d = 2164, kCopy2d = 1228, kCopy3d = 2165;

// The ids are copied out before any work starts, because attaching or removing a key can hand back
// a different id and the loops must not walk the selection list meanwhile.
std::vector<int32_t> selected_ids() {
    std::vector<int32_t> ids;
    osl_each_entry(osl_current_selection(), [&](osl*, int32_t id, int16_t) {
        ids.push_back(id);
        return true;
    });
    return ids;
}

// An id that the store cannot find counts as keyless here, so callers look the object up again
// before they read its header.
bool keyed(int32_t id) {
    object_header* h = nullptr;
    return obj_get(id, &h) == 0 && (h->app_flags & APP_DB_KEY) != 0;
}

void highlight(int32_t id) { KroEditDraw(id, -2); }
void restore(int32_t id) { KroEditDraw(id, -3); }

// Only blanks at the end go: "AB  " becomes "AB" while " AB" stays as it is. A null pointer or a
// text of blanks gives the empty string, which the copy pass takes as no key made yet.
std::string trimmed(const char* text) {
    std::string s = text != nullptr ? text : "";
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// What becomes of the object (and of the command) after one Assign step.
enum class next { object, end };

// Assign of one keyless object.
next link_one(int32_t handle, int32_t id, int16_t several, bool in_3d) {
    krd* d = cur_krd;
    highlight(id);
    // A refused key goes round again from the top, asking for the database (outside
    // single-database mode) and the key anew. The loop is left only by a return.
    for (;;) {
        // 2.1: the attribute database.
        if (cur_settings->single_db == KRO_TRUE) {
            str_copy_n(attr_work().db_name, cur_settings->db_name, sizeof attr_work().db_name);
        } else {
            char name[260] = {};
            // The dialog works on a local copy, so a cancelled choice leaves the shared database
            // name as it was. The name is written back only after KRO_OK.
            str_copy_n(name, attr_work().db_name, sizeof attr_work().db_name);
            const int16_t rc = KroDbGetAttributeDb(handle, name, several);
            // -1 passes over this object alone; any other answer but KRO_OK ends the whole
            // command.
            if (rc == -1) {
                restore(id);
                return next::object;
            }
            if (rc != KRO_OK) {
                restore(id);
                return next::end;
            }
            str_copy_n(attr_work().db_name, name, sizeof attr_work().db_name);
        }
        // 2.2: the key typed.
        d->pending_key[0] = '\0';
        // The dialog leaves the typed text in pending_key, which is why that field is emptied
        // before the call and again once the key has been copied out.
        const int typed = key_dialog_run();
        if (typed != 1) {
            restore(id);
            return typed == kSkipped ? next::object : next::end;
        }
        const std::string key = trimmed(d->pending_key);
        d->pending_key[0] = '\0';
        // 2.3: names compared as the library keeps them.
        for (char* p = attr_work().db_name; *p != '\0'; ++p) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
        char work[64] = {};
        int32_t owner = 0;
        const int16_t relation = KroDbGetRelation(handle, key.c_str(), work, &owner);
        // In single-database mode the relation must exist already and be free: a key whose owner
        // is 12 is refused with 7053, one whose owner is 0 passes. In the other mode the relation
        // is made by this command, so finding one means the key is taken.
        if (cur_settings->single_db == KRO_TRUE) {
            if (relation != KRO_OK) {
                error_box(get_string(7054));
                continue;
            }
            if (owner >= 1) {
                error_box(get_string(7053));
                continue;
            }
        } else if (relation == KRO_OK) {
            error_box(get_string(7053));
            continue;
        }
        int16_t count = 0;
        // This also makes the record the library's current one, which the automatic fields, the
        // dialog and the final store then work on. An abort by the user goes back to the questions
        // without a message.
        if (KroDbGetDataRecord(handle, key.c_str(), attr_work().db_name, &count) != KRO_OK) {
            if (app->kr_errno != KRO_ABORT) error_box(get_string(7054));
            continue;
        }
        attr_work().field_count = count;
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) return next::object;
        attr_fill_auto_fields(handle, h, count, KRO_DB_OLD);
        if (cur_settings->db_screen_mode == 0) {
            const int32_t answer = attr_record_dialog(count, handle, id, 0, in_3d ? kAssign3d : kAssign2d, several);
            // In 2D, Cancel ends the command and Skip moves to the next object. Nothing has been
            // attached or stored at this point, so restoring the display is enough.
            if (!in_3d && answer == 2) {
                restore(id);
                return next::end;
            }
            if (answer == kSkipped && !in_3d) {
                restore(id);
                return next::object;
            }
            // 3D: Cancel leaves this object unlinked; Skip links it as OK does.
            if (in_3d && answer == 2) {
                restore(id);
                return next::object;
            }
        }
        // The attach may give the object another id. The relation, the note and any later removal
        // of the key must use that one.
        int32_t made = id;
        if (KroDbAttachKeytoObject(id, key.c_str(), &made) == KRO_OK) id = made;
        const bool single = cur_settings->single_db == KRO_TRUE;
        // KRO_DB_OLD fills in the relation found above, KRO_DB_NEW adds one. The choice must match
        // the checks made on the key.
        const int16_t put = KroDbPutRelation(handle, key.c_str(), attr_work().db_name, id, single ? KRO_DB_OLD : KRO_DB_NEW);
        if (put == KRO_OK) {
            d->attributes_changed = 1;
            const int16_t stored = KroDbPutDataRecord(handle, KRO_DB_OLD);
            if (stored == KRO_OK) {
                // The record was there before: only the relation is this command's.
                attr_note_keyed(id, key.c_str(), single ? kKeyedRelationLinked : kKeyedRelationMade);
                restore(id);
                return next::object;
            }
            error_box(get_string(stored == KRO_DB_NOREC ? 7085 : 7094));
            // The relation goes back to how it was: in single-database mode it existed
            // before, without object.
            if (single)
                KroDbPutRelation(handle, key.c_str(), attr_work().db_name, 0, KRO_DB_OLD);
            else
                KroDbDeleteRelation(handle, key.c_str());
            id = attr_key_remove_unlogged(id);
            restore(id);
            return next::end;
        }
        // Only a missing or unaddable record gives the user the choice to stop. After other
        // failures the button stays IDOK, so the command goes on with the next object.
        int button = IDOK;
        if (put == KRO_DB_NOREC || put == KRO_DB_NOADD)
            button = attr_box(7085, MB_OKCANCEL | MB_ICONQUESTION);
        else
            error_box(get_string(7094));
        id = attr_key_remove_unlogged(id);
        restore(id);
        return button == IDCANCEL ? next::end : next::object;
    }
}

// Runs link_one over the keyless objects of the selection, with the whole command in one undo
// group. Objects that have a key are passed over without a word, and the message 7093 appears when
// no keyless object was found, an empty selection included.
int32_t link(int32_t handle, bool in_3d) {
    if (cur_krd == nullptr || cur_settings == nullptr) return 0;
    const std::vector<int32_t> ids = selected_ids();
    const int16_t several = ids.size() > 1 ? 1 : 0;
    undo_begin_group();
    bool found = false;
    for (const int32_t id : ids) {
        if (keyed(id)) continue;
        found = true;
        // Leaves the loop only, so that the undo group opened above is still closed.
        if (link_one(handle, id, several, in_3d) == next::end) break;
    }
    if (!found) attr_box(7093, MB_OK | MB_ICONQUESTION);
    undo_end_group();
    return 0;
}

// The source of a copy: its record becomes the library's current record. 0, or -99.
int copy_source(int32_t handle, int32_t* source, int16_t* count) {
    const std::vector<int32_t> ids = selected_ids();
    // Copy needs exactly one source: an empty selection is refused just as two objects are.
    if (ids.size() != 1) {
        error_box(get_string(7099));
        return -99;
    }
    *source = ids[0];
    if (!keyed(*source)) {
        error_box(get_string(7075));
        attr_key_rollback();
        return -99;
    }
    highlight(*source);
    char key[256] = {};
    KroDbGetKey(*source, key);
    char name[64] = {};
    int32_t owner = 0;
    // The relation must name the source itself. If it names another object, the record found under
    // this key is not the source's and must not be copied.
    if (KroDbGet(handle, key, name, count, &owner) != KRO_OK || owner != *source) {
        error_box(get_string(7094));
        attr_key_rollback();
        restore(*source);
        return -99;
    }
    // copy_store takes the database name for the new relations from here, so copies go to the
    // source's database.
    str_copy_n(attr_work().db_name, name, sizeof attr_work().db_name);
    attr_work().field_count = *count;
    return 0;
}

// The key made for a target is not stored after all: off the object, taken back.
void give_up(int32_t* id) {
    *id = attr_key_remove_unlogged(*id);
    attr_key_rollback();
}

// Only end_pass stops the pass. After next_target the object is left without key, and the pass
// goes on just as after yes.
enum class stored { yes, next_target, end_pass };

// Stores the current record for `id` under a key made for it (the key is attached here).
stored copy_store(int32_t handle, int16_t count, int32_t* id, const char* made_key) {
    krd* d = cur_krd;
    const char* name = attr_work().db_name;
    char key[256] = {};
    // The key made for this target already is its key: another would leave a gap.
    str_copy_n(key, made_key, sizeof key);
    // A blank key means that none was made for this target beforehand, so one is made now. If that
    // fails, nothing has been attached yet and the pass ends.
    if (trimmed(key).empty() && attr_make_key(handle, 1, count, key) != 0) {
        restore(*id);
        return stored::end_pass;
    }
    // The key goes into the record's key field too, so that the stored record and the object carry
    // the same key.
    if (key[0] != '\0') attr_key_field(handle, count, 0, key, 0);
    int32_t made = *id;
    if (KroDbAttachKeytoObject(*id, key, &made) != KRO_OK) {
        error_box(get_string(7094));
        attr_key_rollback();
        restore(*id);
        return stored::end_pass;
    }
    *id = made;
    restore(*id);
    char check[256] = {};
    // Only the return value counts; the text read into check is not used. A failure takes the key
    // off the object before anything reaches the database.
    if (attr_key_field(handle, count, 1, check, 1) != 0) {
        error_box(get_string(7081));
        give_up(id);
        return stored::end_pass;
    }
    // The relation goes in first, then the record. If the record fails, the relation is deleted
    // again before anything else is tried, so no relation is left pointing to a record that was
    // not stored.
    for (;;) {
        int16_t rc = KroDbPutRelation(handle, key, name, *id, KRO_DB_NEW);
        bool relation_stored = false;
        if (rc == KRO_OK) {
            d->attributes_changed = 1;
            relation_stored = true;
            rc = KroDbPutDataRecord(handle, KRO_DB_NEW);
            if (rc == KRO_OK) {
                attr_work().key_made = 0;
                // Both flags are given because this command made the relation and the record;
                // Assign notes the relation alone.
                attr_note_keyed(*id, key, kKeyedRelationMade | kKeyedRecordMade);
                return stored::yes;
            }
        }
        if (relation_stored) KroDbDeleteRelation(handle, key);
        // KRO_DB_NOADD is the one failure that may be tried again under another key. Other errors
        // take the key off and end the pass.
        if (rc != KRO_DB_NOADD) {
            error_box(get_string(7094));
            give_up(id);
            return stored::end_pass;
        }
        error_box(get_string(7085));
        attr_key_rollback();
        attr_key_field_clear(handle, count);
        // A new key is tried only when db_key_assignment is 1. Otherwise this target stays keyless
        // and the pass moves on.
        if (cur_settings->db_key_assignment != 1) {
            *id = attr_key_remove_unlogged(*id);
            return stored::next_target;
        }
        key[0] = '\0';
        if (attr_make_key(handle, 1, count, key) != 0) {
            *id = attr_key_remove_unlogged(*id);
            restore(*id);
            return stored::end_pass;
        }
        attr_key_field(handle, count, 0, key, 0);
        // The object already carries the refused key, so the new one is written over it instead of
        // being attached a second time.
        attr_key_rewrite(key, *id);
    }
}

// Reads the source once, then alternates between picking targets and running attr_copy_pass on
// them until a pick is given up or the source's record can no longer be read.
int32_t copy(int32_t handle, bool in_3d) {
    if (cur_krd == nullptr || cur_settings == nullptr) return 0;
    int32_t source = 0;
    int16_t count = 0;
    if (copy_source(handle, &source, &count) != 0) return 0;
    osl* selection = osl_current_selection();
    // The source leaves the selection so that the picks start from an empty list.
    osl_clear(selection);
    for (;;) {
        highlight(source);
        const std::string prompt = get_string(7011);
        bool picked = false;
        if (!in_3d) {
            sel_request request;
            sel_result result;
            picked = select_objects(selection, prompt.c_str(), "", &request, &result) == 0;
        } else {
            pick3d_prompt p;
            str_copy_n(p.text, prompt.c_str(), sizeof p.text);
            pick3d_result result;
            int16_t n = 0;
            const int16_t got = select_objects3d(&p, &result, &n);
            // 1 and 27 end the 3D picking; with any other result the objects now in the selection
            // are taken as targets.
            picked = got != 1 && got != 27;
        }
        std::vector<int32_t> targets;
        if (picked)
            for (const int32_t id : selected_ids())
                if (id != source) targets.push_back(id);
        if (!picked) {
            restore(source);
            osl_clear(selection);
            break;
        }
        // The result is not looked at: a pass that ended early still comes back to the pick
        // prompt.
        attr_copy_pass(handle, source, count, targets, in_3d);
        osl_unhighlight_clear(selection, 0);
        // The pass's failures may have left another record current.
        char key[256] = {}, name[64] = {};
        int32_t owner = 0;
        KroDbGetKey(source, key);
        if (KroDbGet(handle, key, name, &count, &owner) != KRO_OK) break;
    }
    return 0;
}

}  // namespace

// Gives each keyless target its own key and stores the source's record under it through
// copy_store, as one undo group. The returned number counts keyless targets met, not records
// stored: of three targets, one keyed and one skipped in the dialog, the answer is 2.
int attr_copy_pass(int32_t handle, int32_t source, int16_t count, const std::vector<int32_t>& targets, bool in_3d) {
    krd* d = cur_krd;
    if (d == nullptr || cur_settings == nullptr) return 0;
    undo_begin_group();
    const int16_t several = targets.size() > 1 ? 1 : 0;
    int found = 0;
    bool ended = false;
    // The id is a copy, because copy_store replaces it when the object's id changes.
    for (int32_t id : targets) {
        if (id == source) continue;
        attr_work().key_made = 0;
        // The current record may still hold the key of the source or of the target before, which
        // must not pass to this one.
        attr_key_field_clear(handle, count);
        highlight(id);
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0 || (h->app_flags & APP_DB_KEY)) {
            restore(id);
            continue;
        }
        ++found;
        attr_fill_auto_fields(handle, h, count, KRO_DB_OLD);
        char key[256] = {};
        if (attr_make_key(handle, 0, count, key) != 0) {
            restore(id);
            continue;
        }
        if (!trimmed(key).empty()) attr_key_field(handle, count, 0, key, 1);
        if (cur_settings->db_screen_mode == 0) {
            const int32_t answer =
                attr_record_dialog(count, handle, id, 1, in_3d ? kCopy3d : kCopy2d, several);
            restore(id);
            if (answer == 2) {
                // The key made for this target was not used, so it is taken back before the pass
                // ends; a skipped target does the same.
                attr_key_rollback();
                ended = true;
                break;
            }
            if (answer != 1) {
                attr_key_rollback();
                continue;
            }
        }
        const stored s = copy_store(handle, count, &id, key);
        if (s == stored::end_pass) {
            ended = true;
            break;
        }
    }
    if (found == 0 && !ended) {
        if (in_3d)
            error_box(get_string(7093));
        else
            attr_box(7079, MB_OK | MB_ICONQUESTION);
    }
    undo_end_group();
    return ended ? -1 : found;
}

int32_t attr_link_2d(int32_t handle) { return link(handle, false); }
int32_t attr_link_3d(int32_t handle) { return link(handle, true); }
int32_t attr_copy_2d(int32_t handle) { return copy(handle, false); }
int32_t attr_copy_3d(int32_t handle) { return copy(handle, true); }
