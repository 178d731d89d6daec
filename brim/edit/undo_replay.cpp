// Replaying undo and redo records through the interface's edits.
#include "edit/undo_replay.h"

#include <cstdio>
#include <cstring>

#include "api/api_edit.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "display/drawers.h"
#include "render/render_records.h"
#include "views/view_commands.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/transform.h"
#include "store/undo.h"

// Turns the stored words of undo and redo records back into edits of the drawing, and draws the
// touched objects again at the end. Objects to be redrawn are gathered with replay_add, and
// replay_redraw later walks that list in one pass. Both the mode switch and the final redraw
// depend on app->mode_3d, so replay_match_mode has to run before the records are replayed.
void replay_add(undo_replay& replay, object_id id) {
    if (replay.list == nullptr) return;
    KRO_OSL_OBJECT item{id, 0, 0};
    KroOslAdd(replay.list, &item, static_cast<int16_t>(KRO_FALSE));
}
void assoc_aux_deleted(object_header* record, int op) {
    // The aux id sits in bytes 4 to 7 of the body, so a record with fewer than 8 body bytes is
    // left alone.
    if (record->type != KIND_ASSOC || record->bytecn < kObjHeaderBytes + 8) return;
    const object_id aux = read_i32(obj_data(record) + 4);
    if (aux != 0) obj_set_flag(aux, OBJ_DELETED, op);
}
void replay_rotate(int sub_kind, object_id id, const int32_t* d, double sign, int16_t mode) {
    if (sub_kind == UNDO_ROTATE_2D) {
        KRO_DD_POINT centre{d[0], d[1]};
        double angle;
        // Words 2 and 3 together hold one double, copied as bytes because d is only aligned for
        // 32-bit words. In the 3D form the centre takes words 0 to 2 and the three angles words 3
        // to 8.
        std::memcpy(&angle, d + 2, sizeof angle);
        KroEditRotate(id, &centre, sign * angle, mode);
        return;
    }
    KRO_DDD_POINT centre{d[0], d[1], d[2]};
    double angles[3];
    std::memcpy(angles, d + 3, sizeof angles);
    for (double& a : angles) a *= sign;
    KroEdit3DRotate(id, &centre, angles, mode);
}
void replay_instance_rebuild(object_id id, int sub_kind) {
    if (sub_kind == UNDO_INSTANCE_2D)
        KroEditInstance(id, 1.0, 1.0, 0.0);
    else
        KroEdit3DInstance(id, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
}
void replay_reshape(object_id id, const int32_t* d, int16_t mode) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0 || !reshape_write(h, d)) return;
    // The extents depend on the shape just written, so they are recomputed before the object is
    // drawn. Undo has already erased the old shape by then.
    reshape_extents(h, d[0]);
    obj_mark_modified(h);
    KroEditDraw(id, mode);
}
void undo_invalid_op_box(int op) {
    char text[200];
    std::snprintf(text, sizeof text, "%s %d", undo_message(2904).c_str(), op);
    error_box(text);
}
int16_t replay_mode(object_id id) { return static_cast<int16_t>(osl_has_object(id) ? KRO_HIGHLIGHT : KRO_OBJECT_COLOR); }
void replay_match_mode(const object_header* record) {
    const bool object_3d = kind_is_3d(record->type);
    if (object_3d && !app->mode_3d)
        switch_2d_3d_mode(IDM_3D);
    else if (!object_3d && app->mode_3d)
        switch_2d_3d_mode(IDM_2D);
}
int replay_redraw(osl* list, bool highlight) {
    if (list == nullptr || list->count == 0) return 0;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vertices = 0;
    while (osl_scan_next(list, &id, &vertices) == 0) {
        int16_t kind = 0, layer = 0;
        // A record with no picture of its own (an associative object's companion record
        // comes back with it) is passed over: the objects after it are still drawn.
        if (KroObjType(id, &kind, &layer) != KRO_OK || kind < 1 || kind > 18 || kind == KRO_UNKNOWN ||
            kind == KRO_AUXMASTER)
            continue;
        const bool object_3d = (kind >= KRO_3DLINESET && kind <= KRO_3DNODE) || kind == KRO_3DAUXOBJ;
        // Objects of the other dimension cannot be drawn in the current mode and are skipped
        // without ending the pass.
        if (object_3d != (app->mode_3d != 0)) continue;
        const int colour = highlight && osl_has_object(id) ? app->highlight_color : -1;
        const int drawn = object_3d ? draw_obj_3d_by_id(id, colour) : draw_obj_2d_by_id(id, colour);
        // A result of -99 ends the redraw at once, leaving the rest of the list undrawn.
        if (drawn == -99) return KRO_ERROR;
    }
    return 0;
}
