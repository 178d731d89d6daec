// The Redo command: the newest redo group is read back and re-applied through the
// ordinary editing calls, which log into the undo log again, in the order in which the
// edits were first made.
#include <cstdio>
#include <cstring>

#include "attributes/attrdb.h"
#include "attributes/key_history.h"
#include "draw/construct_interface.h"
#include "api/api_edit.h"
#include "dimension/assoc_edits.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "views/view_api.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "edit/undo_replay.h"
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

void redo_set_replaying(bool on);

namespace {

// The object of a record when it exists and is not deleted.
object_header* live_object(object_id id) {
    object_header* h = nullptr;
    return obj_get(id, &h) == 0 ? h : nullptr;
}

// A keyed object that takes the place of another keyed one takes its relation too, as
// when the edit was first made (the undo gave it back to the old object).
void relation_follows(object_id old_id, object_id new_id) {
    object_header* before = nullptr;
    object_header* after = nullptr;
    if (obj_lookup(old_id, &before) != 0 || !(before->app_flags & APP_DB_KEY)) return;
    if (obj_lookup(new_id, &after) != 0 || !(after->app_flags & APP_DB_KEY)) return;
    char key[256] = {};
    obj_db_key_copy(after, key);
    if (pellor_alter_relation_id(key, old_id, new_id) == KRO_ERROR) error_box(undo_message(7082).c_str());
}

// The value a sub-kind of type 2 sets, as the object holds it now.
int32_t current_value(const object_header* h, int sub_kind) {
    switch (sub_kind) {
        case UNDO_COLOR: return h->color;
        case UNDO_STYLE: return h->style;
        case UNDO_WEIGHT: return h->weight;
        case UNDO_KIND_WORD: return h->spare1;
        default: return h->spare2;  // area fill
    }
}

void reapply_change(undo_replay& r, const undo_record* u, const int32_t* d) {
    const object_id id = u->id;
    const int16_t mode = replay_mode(id);
    object_header* h = live_object(id);
    switch (u->sub_kind) {
        case UNDO_COLOR: case UNDO_STYLE: case UNDO_WEIGHT: case UNDO_KIND_WORD: case UNDO_AREA_FILL: {
            if (h == nullptr) return;
            const int32_t now = current_value(h, u->sub_kind);
            const bool same = u->sub_kind == UNDO_AREA_FILL ? (now != 0) == (d[1] != 0) : now == d[1];
            if (same) {
                status_msg(undo_message(1237).c_str());
                return;
            }
            const auto v = static_cast<int16_t>(d[1]);
            switch (u->sub_kind) {
                case UNDO_COLOR: KroEditColor(id, v); break;
                case UNDO_STYLE: KroEditStyle(id, v); break;
                case UNDO_WEIGHT: KroEditWeight(id, v); break;
                case UNDO_KIND_WORD: KroEditKind(id, v); break;
                default: KroEditAreaFill(id, static_cast<int16_t>(d[1] ? KRO_YES : KRO_NO)); break;
            }
            if (mode == KRO_HIGHLIGHT) KroEditDraw(id, static_cast<int16_t>(KRO_HIGHLIGHT));
            return;
        }
        case UNDO_FACETYPE:
            if (h != nullptr) KroEditFacetype(id, static_cast<int16_t>(d[1]), mode);
            return;
        case UNDO_DUPLICATE:
            if (h == nullptr) return;
            replay_add(r, id);
            r.highlight = true;
            undo_log_value(id, UNDO_DUPLICATE, 0, 0);
            return;
        case UNDO_ARC_RADIUS: {
            KRO_DD_POINT start{}, end{};
            KroEditArc(id, &start, &end, d[1], mode);
            return;
        }
        case UNDO_CIRCLE_RADIUS: KroEditCircle(id, d[1], mode); return;
        case UNDO_MOVE_2D: KroEditMove(id, d[0], d[1], mode); return;
        case UNDO_MOVE_3D: KroEdit3DMove(id, d[0], d[1], d[2], mode); return;
        case UNDO_INSTANCE_2D:
        case UNDO_INSTANCE_3D: {
            int32_t now[12] = {};
            if (h == nullptr || !instance_read(h, u->sub_kind, now)) return;
            undo_log_change(id, u->sub_kind, nullptr, now);
            KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
            if ((h = live_object(id)) == nullptr) return;
            instance_write(h, u->sub_kind, d);
            const int16_t saved = app->undo_switch;
            app->undo_switch = 0;
            replay_instance_rebuild(id, u->sub_kind);
            app->undo_switch = saved;
            if (mode == KRO_HIGHLIGHT) KroEditDraw(id, static_cast<int16_t>(KRO_HIGHLIGHT));
            return;
        }
        case UNDO_RESHAPE: {
            int32_t now[10] = {};
            if (h == nullptr || !reshape_read(h, d[0], now)) return;
            KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
            if ((h = live_object(id)) == nullptr) return;
            // The variant 4 layout takes its body words from the second record.
            if (now[0] == 4)
                undo_log_change(id, UNDO_RESHAPE, now, now + 3);
            else
                undo_log_change(id, UNDO_RESHAPE, now, nullptr);
            replay_reshape(id, d, mode);
            return;
        }
        case UNDO_ROTATE_2D:
        case UNDO_ROTATE_3D: replay_rotate(u->sub_kind, id, d, 1.0, mode); return;
        default: return;
    }
}

void reapply_settings(const undo_record* u, const int32_t* d) {
    uint8_t* generator = generator_record();
    if (u->sub_kind == UNDO_MASTER) {
        object_header* h = nullptr;
        if (obj_lookup(d[0], &h) != 0 || h->bytecn < kObjHeaderBytes + 52) return;
        std::memcpy(obj_data(h) + 48, &d[2], 4);
        obj_mark_modified(h);
        // Logged again, so that the redone step can be undone.
        undo_log_settings(UNDO_MASTER, d, nullptr);
        return;
    }
    if (u->sub_kind == UNDO_CONSTRUCTION) {
        // The boundary lines the undo took away come back, and the redone use can be
        // undone again.
        if (d == nullptr) return;
        const_boundary_restore(d);
        undo_log_settings(UNDO_CONSTRUCTION, d, nullptr);
        return;
    }
    if (u->sub_kind != UNDO_BUBBLE_GRID || generator == nullptr) return;
    const int variant = d[0];
    auto* g = reinterpret_cast<KRO_BGRIDS*>(generator);
    if (variant == 1) {
        bgrid_set_boundary(1, d[1], d[2], d[3], d[4]);
        int32_t now[318] = {};
        std::memcpy(now, d, 5 * 4);
        std::memcpy(reinterpret_cast<uint8_t*>(now) + 20, generator, kGeneratorBytes);
        undo_log_settings(UNDO_BUBBLE_GRID, now, nullptr);
        std::memcpy(generator, d + 5, kGeneratorBytes);
    } else if (variant == 2 || variant == 3) {
        if (variant == 2)
            g->x_bubbles_present = 1;
        else
            g->y_bubbles_present = 1;
        int32_t now[32] = {};
        std::memcpy(now, d, 5 * 4);
        char text[sizeof g->annotation + 1] = {};
        std::memcpy(text, g->annotation, sizeof g->annotation);
        now[5] = static_cast<int32_t>(std::strlen(text));
        std::memcpy(reinterpret_cast<uint8_t*>(now) + 24, text, std::strlen(text) + 1);
        undo_log_settings(UNDO_BUBBLE_GRID, now, nullptr);
        g->annotation_length = static_cast<int16_t>(d[5]);
        str_copy_n(g->annotation, reinterpret_cast<const char*>(d + 6), sizeof g->annotation);
    }
}

void reapply_dimset(const undo_record* u, int32_t* d) {
    object_header* h = live_object(u->id);
    if (h == nullptr) return;
    if (u->sub_kind == UNDO_ASSOC_TEXT) {
        // The state now (the redo record names the text) is logged, so that the redone
        // edit can be undone again.
        int32_t now[kUndoAssocTextWords] = {};
        std::memcpy(now, d, sizeof now);
        if (!assoc_text_state_read(u->id, now) || !assoc_text_state_put(u->id, d)) {
            KroPutErrorMsg(undo_message(2034).c_str());
            return;
        }
        undo_log_dimset(u->id, UNDO_ASSOC_TEXT, now, nullptr);
        return;
    }
    int32_t now[318] = {};
    if (KraEditProperties(obj_data(h), now, 1) != 2) {
        KroPutErrorMsg(undo_message(2034).c_str());
        return;
    }
    if (u->sub_kind == UNDO_DIM_TEXT) {
        reinterpret_cast<char*>(now)[55] = '\0';
        undo_log_dimset(u->id, UNDO_DIM_TEXT, nullptr, reinterpret_cast<const char*>(now));
    } else {
        undo_log_dimset(u->id, UNDO_DIM_SETUP, now, nullptr);
    }
    if ((h = live_object(u->id)) == nullptr) return;
    if (KraEditProperties(obj_data(h), d, 0) != 2) KroPutErrorMsg(undo_message(2034).c_str());
}

// Re-applies one redo record and releases its data words; false for a record of no
// known type.
bool reapply(undo_replay& r, undo_record* u) {
    undo_log* log = current_redo_log();
    const int type = u->op & kUndoTypeMask;
    const int words = undo_record_words(log, u);
    int32_t none[1] = {0};
    int32_t* d = undo_record_data(log, u);
    if (d == nullptr) d = none;
    object_header* h = nullptr;
    switch (type) {
        case UNDO_CREATE:
            if (obj_lookup(u->id, &h) == 0) {
                undo_log_create(u->id);
                obj_set_flag(u->id, OBJ_DELETED, 0);
                attr_redo_keyed(u->id);
                if (obj_lookup(u->id, &h) == 0) {
                    if (h->layer < 256) replay_add(r, u->id);
                    assoc_aux_deleted(h, 0);
                }
            }
            break;
        case UNDO_DELETE:
            if ((h = live_object(u->id)) != nullptr && KroEditDraw(u->id, static_cast<int16_t>(KRO_ERASE)) != KRO_ERROR) {
                obj_set_flag(u->id, OBJ_DELETED, 1);
                if (obj_lookup(u->id, &h) == 0) assoc_aux_deleted(h, 1);
            }
            break;
        case UNDO_REPLACE:
            if (live_object(u->id) != nullptr && obj_lookup(u->value, &h) == 0) {
                relation_follows(u->id, u->value);
                osl_rename_object(u->id, u->value);
                r.highlight = true;
            }
            break;
        case UNDO_CHANGE: reapply_change(r, u, d); break;
        case UNDO_SETTINGS: reapply_settings(u, d); break;
        case UNDO_DIMSET: reapply_dimset(u, d); break;
        default:
            undo_invalid_op_box(u->op);
            return false;
    }
    redo_free_data(u, words);
    return true;
}

// Valid: of type 5, or its object exists and (it was created or deleted, or it is not
// deleted).
bool valid_record(const undo_record* u) {
    const int type = u->op & kUndoTypeMask;
    if (type == UNDO_SETTINGS) return true;
    object_header* h = nullptr;
    if (obj_lookup(u->id, &h) != 0) return false;
    // A deletion that already holds is no stale record: deleting an associative object
    // deletes its companion record with it, and that companion's own deletion follows.
    return type == UNDO_CREATE || type == UNDO_DELETE || !(h->flags & OBJ_DELETED);
}

}  // namespace

void redo_apply() {
    undo_log* log = current_redo_log();
    if (!app->redo_switch || log == nullptr || !app->undo_switch || cur_krd->undo == nullptr) return;
    cursor_wait_begin();

    bool failed = false;
    undo_record* u = log_take_newest(log, &failed);
    if (u == nullptr) {
        if (!failed) status_msg(undo_message(2918).c_str());
        cursor_wait_end();
        return;
    }
    undo_replay r;
    r.list = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    if (r.list == nullptr) error_box(undo_message(2917).c_str());
    // What the group's keyings made comes back into the database in one transaction.
    attrdb_session database;

    object_header* h = nullptr;
    if ((u->op & kUndoTypeMask) != UNDO_SETTINGS && obj_lookup(u->id, &h) != 0) {
        error_box(undo_message(2903).c_str());
        redo_free_data(u, undo_record_words(log, u));  // consumed, with its data words
    } else {
        if (h != nullptr) replay_match_mode(h);
        const int16_t saved = app->redo_switch;
        app->redo_switch = 0;
        redo_set_replaying(true);
        bool in_group = false, member_done = false, reported = false;
        while (u != nullptr) {
            const bool valid = valid_record(u);
            if (!valid && !reported) {
                error_box(undo_message(2919).c_str());
                reported = true;
            }
            const bool marked = (u->op & (kUndoInGroup | kUndoGroupEnd)) != 0;
            if (!marked) {
                if (in_group) {
                    in_group = false;
                    undo_end_group();
                }
                reapply(r, u);
                break;
            }
            if (!in_group) {
                undo_begin_group();
                in_group = true;
            }
            if (!reapply(r, u)) break;
            if (u->op & kUndoInGroup)
                member_done = true;
            else if (valid || member_done)
                break;
            bool read_failed = false;
            u = log_take_newest(log, &read_failed);
        }
        // The associative objects follow once the whole group is given again (see Undo),
        // their own changes logged with it; the group ends with its last re-applied record.
        KroUpdateModifiedAssocObjects();
        if (in_group) undo_end_group();
        redo_set_replaying(false);
        app->redo_switch = saved;
    }
    replay_redraw(r.list, r.highlight);
    if (r.list != nullptr) KroFreeLocalOsl(r.list);
    cursor_wait_end();
}
