// The Undo command: the newest group of the undo log is read back and reversed record
// by record, newest first; each record whose object exists is handed to the redo log
// before it is reversed.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "api/api_edit.h"
#include "attributes/object_keys.h"
#include "dimension/assoc_edits.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "views/view_api.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "edit/undo_replay.h"
#include "attributes/attrdb.h"
#include "attributes/key_history.h"
#include "draw/construct_interface.h"
#include "draw/bubble_grid.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/wait_cursor.h"
#include "display/view_state.h"
#include "core/settings_ini.h"
#include "input/rubber_band.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "kra.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo_internal.h"
#include "store/objid.h"
#include "textures/texture_area.h"
#include "win32.h"

namespace {

undo_log* undo_buffer() { return cur_krd != nullptr ? cur_krd->undo : nullptr; }

// A created object's database record goes with it.
void forget_database_record(object_id id) {
    const int32_t db = attrdb_open();
    if (db == 0) return;
    char key[256] = {};
    int32_t owner = 0;
    if (KroDbGetKey(id, key) == KRO_OK && pellor_db_get(db, key, &owner) == KRO_OK && owner == id) {
        if (KroDbDelete(db, id, key) != KRO_OK) error_box(undo_message(7083).c_str());
    } else {
        error_box(undo_message(7082).c_str());
    }
    attrdb_close(db);
}

void reverse_create(undo_replay& r, const undo_record* u) {
    object_header* h = nullptr;
    if (obj_lookup(u->id, &h) != 0) return;
    // What an attribute command made for the key goes with it (and comes back at a redo).
    const bool kept = std::find(r.keys_kept.begin(), r.keys_kept.end(), u->id) != r.keys_kept.end();
    if ((h->app_flags & APP_DB_KEY) && !attr_undo_keyed(u->id) && !kept) forget_database_record(u->id);
    if (KroEditDraw(u->id, static_cast<int16_t>(KRO_ERASE)) == KRO_ERROR) return;
    obj_set_flag(u->id, OBJ_DELETED, 1);
    if (obj_lookup(u->id, &h) == 0) assoc_aux_deleted(h, 1);
}

void reverse_delete(undo_replay& r, const undo_record* u) {
    object_header* h = nullptr;
    if (obj_lookup(u->id, &h) != 0) return;
    obj_set_flag(u->id, OBJ_DELETED, 0);
    replay_add(r, u->id);
    if (obj_lookup(u->id, &h) == 0) assoc_aux_deleted(h, 0);
}

// The relation of a keyed object follows it back to the object it replaced when that one
// carries the key too (a move, a layer change). An object that got its key by replacing
// a keyless one has no key to give its relation to: what the attribute command made for
// it goes when its creation is undone (attr_undo_keyed); one keyed otherwise (a macro's
// own calls) keeps its relation.
void reverse_replace(undo_replay& r, const undo_record* u) {
    object_header* h = nullptr;
    if (obj_lookup(u->value, &h) != 0) return;
    if (h->app_flags & APP_DB_KEY) {
        char key[256] = {};
        obj_db_key_copy(h, key);
        object_header* before = nullptr;
        if (obj_lookup(u->id, &before) == 0 && !(before->app_flags & APP_DB_KEY)) {
            r.keys_kept.push_back(u->value);
        } else if (pellor_alter_relation_id(key, u->value, u->id) == KRO_ERROR) {
            error_box(undo_message(7082).c_str());
        }
    }
    osl_rename_object(u->value, u->id);
    r.highlight = true;
}

void reverse_change(undo_replay& r, const undo_record* u, const int32_t* d) {
    const object_id id = u->id;
    const int16_t mode = replay_mode(id);
    const bool selected = mode == KRO_HIGHLIGHT;
    object_header* h = nullptr;
    switch (u->sub_kind) {
        case UNDO_COLOR: KroEditColor(id, static_cast<int16_t>(d[0])); break;
        case UNDO_STYLE: KroEditStyle(id, static_cast<int16_t>(d[0])); break;
        case UNDO_WEIGHT: KroEditWeight(id, static_cast<int16_t>(d[0])); break;
        case UNDO_KIND_WORD: KroEditKind(id, static_cast<int16_t>(d[0])); break;
        case UNDO_AREA_FILL: KroEditAreaFill(id, static_cast<int16_t>(d[0] ? KRO_YES : KRO_NO)); break;
        case UNDO_FACETYPE: KroEditFacetype(id, static_cast<int16_t>(d[0]), mode); return;
        case UNDO_DUPLICATE:
            if (obj_get(id, &h) == 0) {
                replay_add(r, id);
                r.highlight = true;
            }
            return;
        case UNDO_ARC_RADIUS: {
            KRO_DD_POINT start{}, end{};
            KroEditArc(id, &start, &end, d[0], mode);
            return;
        }
        case UNDO_CIRCLE_RADIUS: KroEditCircle(id, d[0], mode); return;
        case UNDO_MOVE_2D: KroEditMove(id, -d[0], -d[1], mode); return;
        case UNDO_MOVE_3D: KroEdit3DMove(id, -d[0], -d[1], -d[2], mode); return;
        case UNDO_INSTANCE_2D:
        case UNDO_INSTANCE_3D:
            if (obj_get(id, &h) != 0) return;
            KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
            if (obj_get(id, &h) != 0 || !instance_write(h, u->sub_kind, d)) return;
            replay_instance_rebuild(id, u->sub_kind);
            if (selected) KroEditDraw(id, static_cast<int16_t>(KRO_HIGHLIGHT));
            return;
        case UNDO_RESHAPE:
            if (obj_get(id, &h) != 0) return;
            KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
            replay_reshape(id, d, mode);
            return;
        case UNDO_ROTATE_2D:
        case UNDO_ROTATE_3D: replay_rotate(u->sub_kind, id, d, -1.0, mode); return;
        default: return;
    }
    // Colour, style, weight, kind word and area fill.
    if (selected) KroEditDraw(id, static_cast<int16_t>(KRO_HIGHLIGHT));
}

void reverse_settings(const undo_record* u, const int32_t* d) {
    switch (u->sub_kind) {
        case UNDO_BUBBLE_GRID: {
            uint8_t* generator = generator_record();
            const int variant = d[0];
            if (variant == 1) {
                bgrid_set_boundary(0, -1, -1, -1, -1);
                if (generator != nullptr) std::memcpy(generator, d + 5, kGeneratorBytes);
            } else if (variant == 2 || variant == 3) {
                if (generator != nullptr) {
                    auto* g = reinterpret_cast<KRO_BGRIDS*>(generator);
                    if (variant == 2)
                        g->x_bubbles_present = 0;
                    else
                        g->y_bubbles_present = 0;
                    g->annotation_length = static_cast<int16_t>(d[5]);
                    str_copy_n(g->annotation, reinterpret_cast<const char*>(d + 6), sizeof g->annotation);
                }
                bgrid_set_boundary(1, d[1], d[2], d[3], d[4]);
            }
            return;
        }
        case UNDO_AREA_TEXTURE: {
            const object_id id = area_texture_object_take();
            if (id != 0) obj_remove(id);
            return;
        }
        case UNDO_CONSTRUCTION: const_boundary_clear(); return;
        case UNDO_MASTER: {
            object_header* h = nullptr;
            if (obj_lookup(d[0], &h) != 0 || h->bytecn < kObjHeaderBytes + 52) return;
            std::memcpy(obj_data(h) + 48, &d[1], 4);
            obj_mark_modified(h);
            return;
        }
        default: return;
    }
}

void reverse_dimset(const undo_record* u, int32_t* d) {
    object_header* h = nullptr;
    if (obj_lookup(u->id, &h) != 0) return;
    if (u->sub_kind == UNDO_ASSOC_TEXT) {
        if (!assoc_text_state_put(u->id, d)) KroPutErrorMsg(undo_message(2034).c_str());
        return;
    }
    if (KraEditProperties(obj_data(h), d, 0) != 2) KroPutErrorMsg(undo_message(2034).c_str());
}

// Hands the record to the redo log, reverses it and releases its data words. False for
// a record of no known type (the replay ends).
bool reverse(undo_replay& r, undo_record* u) {
    undo_log* log = undo_buffer();
    const int type = u->op & kUndoTypeMask;
    const int words = undo_record_words(log, u);
    object_header* h = nullptr;
    const bool found = type == UNDO_SETTINGS || obj_lookup(u->id, &h) == 0;
    int32_t none[1] = {0};
    int32_t* d = undo_record_data(log, u);
    if (d == nullptr) d = none;
    switch (type) {
        case UNDO_CREATE:
            if (found) redo_log_create(u);
            reverse_create(r, u);
            break;
        case UNDO_CHANGE:
            if (found) redo_log_change(u);
            reverse_change(r, u, d);
            break;
        case UNDO_REPLACE:
            if (found) redo_log_replace(u);
            reverse_replace(r, u);
            break;
        case UNDO_DELETE:
            if (found) redo_log_delete(u);
            reverse_delete(r, u);
            break;
        case UNDO_SETTINGS:
            redo_log_settings(u);
            reverse_settings(u, d);
            break;
        case UNDO_DIMSET:
            if (found) redo_log_dimset(u);
            reverse_dimset(u, d);
            break;
        default:
            undo_invalid_op_box(u->op);
            return false;
    }
    ufree_modbuf(u, words);
    return true;
}

}  // namespace

void undo_apply() {
    undo_log* log = undo_buffer();
    if (!app->undo_switch || log == nullptr) return;
    undo_state_reset_for_apply();
    cursor_wait_begin();

    bool failed = false;
    undo_record* u = log_take_newest(log, &failed);
    if (u == nullptr) {
        if (!failed) {
            MessageBeep(MB_OK);
            status_msg(undo_message(2914).c_str());
        }
        cursor_wait_end();
        return;
    }
    undo_replay r;
    r.list = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    if (r.list == nullptr) error_box(undo_message(2917).c_str());
    // What the group's keyings made goes out of the database in one transaction.
    attrdb_session database;

    const int type = u->op & kUndoTypeMask;
    object_header* h = nullptr;
    if (type != UNDO_SETTINGS && obj_lookup(u->id, &h) != 0) {
        error_box(undo_message(2903).c_str());
        // The record is consumed: its data words go too, or the next release would find
        // the buffer out of step and rewind the whole log.
        ufree_modbuf(u, undo_record_words(log, u));
    } else {
        if (h != nullptr) replay_match_mode(h);
        const int16_t first_op = u->op;
        const int16_t saved = app->undo_switch;
        app->undo_switch = 0;
        undo_set_reversing(true);
        bool going = reverse(r, u);
        if (going && (first_op & kUndoGroupEnd)) {
            for (;;) {
                bool read_failed = false;
                undo_record* prev = log_take_newest(log, &read_failed);
                if (prev == nullptr) break;
                if (!(prev->op & kUndoInGroup)) {
                    // The record before the group stays in the log.
                    log->record_fill = static_cast<int16_t>(log->record_fill + kUndoRecordWords);
                    break;
                }
                if (!reverse(r, prev)) break;
            }
        }
        // The associative objects follow once the whole group is back: regenerated after
        // each record, an area texture would be drawn before a later record erases an old
        // boundary through it.
        KroUpdateModifiedAssocObjects();
        undo_set_reversing(false);
        app->undo_switch = saved;
    }
    replay_redraw(r.list, r.highlight);
    if (r.list != nullptr) KroFreeLocalOsl(r.list);
    cursor_wait_end();
}
