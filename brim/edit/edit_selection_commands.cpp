// The small commands over the drawing's selection: align in 2D and 3D, area fill, delete,
// the 3D face type and the activation of an embedded object.
#include <vector>

#include "ole/ole_api.h"
#include "api/api_attr_edit.h"
#include "api/api_list_ops.h"
#include "draw/bubble_grid.h"
#include "display/draw_interface.h"
#include "query/properties.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "core/settings_record.h"
#include "api/api_edit.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "ole/ole_api.h"
#include "edit/edit_selection.h"
#include "draw/circle_commands.h"
#include "draw/cline_commands.h"
#include "draw/contour_command.h"
#include "draw/curve_commands.h"
#include "edit/edit_arcs.h"
#include "edit/edit_commands.h"
#include "edit/edit_extrude.h"
#include "edit/edit_vertex_commands.h"
#include "edit/break_commands.h"
#include "edit/corner_commands.h"
#include "draw/divide_command.h"
#include "draw/dline_command.h"
#include "draw/draw3d_commands.h"
#include "draw/line_commands.h"
#include "edit/offset_commands.h"
#include "edit/trim_commands.h"
#include "edit/segment_alter.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/wait_cursor.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

struct box {
    int32_t x1, y1, x2, y2, px, py, z1, z2;
};

bool box_of(object_id id, box* b) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return false;
    *b = {h->x1, h->y1, h->x2, h->y2, h->pos_x, h->pos_y, h->z1, h->z2};
    return true;
}

bool fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The halves truncate toward zero, as integer division does.
int32_t centre(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b) / 2); }


// The align frame: the first object of the selection is the reference; every further
// one moves by what `delta` works out from the two boxes (a 2D or a 3D move), in one
// undo group. A refused move is reported and the next object follows.
template <class F>
int32_t align_frame(bool three_d, F delta) {
    if (sel_whole_objects().size() < 2) {
        KroPutErrorMsg(get_string(1338));
        return 0;
    }
    sel_drop_locked();
    const std::vector<object_id> ids = sel_whole_objects();
    box r{};
    if (ids.empty() || !box_of(ids[0], &r)) return 0;
    undo_begin_group();
    for (size_t k = 1; k < ids.size(); ++k) {
        box o{};
        if (!box_of(ids[k], &o)) break;
        int64_t d[3] = {0, 0, 0};
        delta(r, o, d);
        const auto x = static_cast<int32_t>(d[0]), y = static_cast<int32_t>(d[1]), z = static_cast<int32_t>(d[2]);
        const int16_t mode = static_cast<int16_t>(KRO_HIGHLIGHT);
        const bool fits = fits32(d[0]) && fits32(d[1]) && fits32(d[2]);
        if (!fits || (three_d ? KroEdit3DMove(ids[k], x, y, z, mode) : KroEditMove(ids[k], x, y, mode)) !=
                         static_cast<int16_t>(KRO_OK))
            KroPutErrorMsg(get_string(1233));
    }
    undo_end_group();
    return 0;
}

}  // namespace

int32_t cmd_align_2d(int16_t id) {
    return align_frame(false, [id](const box& r, const box& o, int64_t d[3]) {
        switch (id) {
            case 1167: d[1] = int64_t{r.y2} - o.y2; break;
            case 1168: d[1] = int64_t{r.y1} - o.y1; break;
            case 1169: d[0] = int64_t{r.x1} - o.x1; break;
            case 1170: d[0] = int64_t{r.x2} - o.x2; break;
            case 1173: d[1] = int64_t{centre(r.y1, r.y2)} - centre(o.y2, o.y1); break;
            case 1174: d[0] = int64_t{centre(r.x1, r.x2)} - centre(o.x2, o.x1); break;
            case 1175: d[1] = int64_t{r.py} - o.py; break;
            case 1176: d[0] = int64_t{r.px} - o.px; break;
            default: break;
        }
    });
}

int32_t cmd_area_fill() {
    if (sel_whole_objects().empty()) return 0;
    sel_drop_locked();
    if (KroObjAreaFill(nullptr, static_cast<int16_t>(KRO_YES)) == static_cast<int16_t>(KRO_ERROR))
        error_box(get_string(3924));
    KroObjDraw(nullptr, KRO_OBJECT_COLOR);
    return 0;
}

int32_t cmd_delete_selection(int16_t) {
    cursor_wait_begin();
    sel_drop_locked();
    KroObjDelete(nullptr);
    cursor_wait_end();
    return 0;
}

int32_t cmd_align_3d(int16_t id) {
    return align_frame(true, [id](const box& r, const box& o, int64_t d[3]) {
        switch (id) {
            case 2110: d[0] = int64_t{r.x1} - o.x1; break;
            case 2111: d[0] = int64_t{r.x2} - o.x2; break;
            case 2112: d[1] = int64_t{r.y1} - o.y1; break;
            case 2113: d[1] = int64_t{r.y2} - o.y2; break;
            case 2114: d[2] = int64_t{r.z1} - o.z1; break;
            case 2115: d[2] = int64_t{r.z2} - o.z2; break;
            default: break;
        }
    });
}

// Edit Properties in 2D: the properties dialog over the selection, objects on locked
// layers dropped first. (The text edits share the menu's neighbourhood but not this id.)
int32_t cmd_change_props(int16_t) {
    sel_drop_locked();
    if (props_dialog_cmd() == KRO_ERROR) return 0;
    KroObjDraw(nullptr, KRO_HIGHLIGHT);
    return 0;
}

int32_t cmd_change_props_3d(int16_t id) {
    sel_drop_locked();
    if (id == 2120) {
        if (props_dialog_cmd() == KRO_ERROR) return 0;
        KroObjDraw(nullptr, KRO_HIGHLIGHT);
        return 0;
    }
    const int16_t face_type = cur_settings != nullptr ? cur_settings->face_type : 0;
    if (KroObjFacetype(nullptr, face_type, static_cast<int16_t>(KRO_HIGHLIGHT)) == static_cast<int16_t>(KRO_WARNING))
        KroPutErrorMsg(get_string(1237));
    KroObjDraw(nullptr, KRO_HIGHLIGHT);
    return 0;
}

int32_t cmd_activate_aux(int16_t id) {
    KRO_OSL_OBJECT item{};
    if (KroOslItem(nullptr, 0, &item) != static_cast<int16_t>(KRO_OK)) return 0;
    int16_t kind = 0, layer = 0;
    if (KroObjType(item.sid, &kind, &layer) != static_cast<int16_t>(KRO_OK) || kind != KRO_AUXOBJ) return 0;
    // A verb menu's item carries its verb as the offset from the first verb command.
    const int16_t verb = id >= 1270 && id <= 1279 ? static_cast<int16_t>(id - 1270) : id == 3003 ? 0 : id;
    KroEditActivate(item.sid, verb);
    return 0;
}
