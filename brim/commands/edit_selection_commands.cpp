// The small commands over the drawing's selection: align in 2D, area fill and delete.
#include <vector>

#include "api/api_attr_edit.h"
#include "api/api_list_ops.h"
#include "api/least_edit.h"
#include "commands/edit_selection.h"
#include "commands/least_commands.h"
#include "frame/drawing_records.h"
#include "frame/message_boxes.h"
#include "frame/windows.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// An object's stored extents and its position point, copied out so that no pointer into the store
// is held while objects are being moved.
struct box {
    int32_t x1, y1, x2, y2, px, py;
};

// False when the object cannot be fetched; b is then left unchanged.
bool box_of(object_id id, box* b) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return false;
    *b = {h->x1, h->y1, h->x2, h->y2, h->pos_x, h->pos_y};
    return true;
}

// The halves truncate toward zero, as integer division does.
int32_t centre(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b) / 2); }

}  // namespace

// Aligns with the first selected object, which stays where it is; the others are each moved along
// one axis.
int32_t cmd_align_2d(int16_t id) {
    if (sel_whole_objects().size() < 2) {
        KroPutErrorMsg(get_string(1338));
        return 0;
    }
    sel_drop_locked();
    // Taken again because dropping the locked objects may have shortened the list. With one object
    // left the loop has nothing to do.
    const std::vector<object_id> ids = sel_whole_objects();
    box r{};
    if (ids.empty() || !box_of(ids[0], &r)) return 0;
    undo_begin_group();
    for (size_t k = 1; k < ids.size(); ++k) {
        box o{};
        if (!box_of(ids[k], &o)) break;
        int64_t dx = 0, dy = 0;
        // The shift is the reference value minus the object's own: for 1169, left values 100 and
        // 250 give dx = -150. For 1173, extents 0 to 100 and 20 to 41 have centres 50 and 30, so
        // dy = 20.
        switch (id) {
            case 1167: dy = int64_t{r.y2} - o.y2; break;
            case 1168: dy = int64_t{r.y1} - o.y1; break;
            case 1169: dx = int64_t{r.x1} - o.x1; break;
            case 1170: dx = int64_t{r.x2} - o.x2; break;
            case 1173: dy = int64_t{centre(r.y1, r.y2)} - centre(o.y2, o.y1); break;
            case 1174: dx = int64_t{centre(r.x1, r.x2)} - centre(o.x2, o.x1); break;
            case 1175: dy = int64_t{r.py} - o.py; break;
            case 1176: dx = int64_t{r.px} - o.px; break;
            default: break;
        }
        // The difference of two 32-bit coordinates may need 33 bits, so it is checked before
        // narrowing. An object that cannot be moved gets a message and the rest go on.
        const bool fits = dx >= INT32_MIN && dx <= INT32_MAX && dy >= INT32_MIN && dy <= INT32_MAX;
        if (!fits || KroEditMove(ids[k], static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                                 static_cast<int16_t>(KRO_HIGHLIGHT)) != static_cast<int16_t>(KRO_OK))
            KroPutErrorMsg(get_string(1233));
    }
    undo_end_group();
    return 0;
}

int32_t cmd_area_fill() {
    if (sel_whole_objects().empty()) return 0;
    sel_drop_locked();
    if (KroObjAreaFill(nullptr, static_cast<int16_t>(KRO_YES)) == static_cast<int16_t>(KRO_ERROR))
        error_box(get_string(3924));
    // Runs after a failed fill too, so the selection is redrawn in its own colours either way.
    KroObjDraw(nullptr, KRO_OBJECT_COLOR);
    return 0;
}

int32_t cmd_delete_selection(int16_t) {
    cursor_wait_begin();
    // The null list stands for the selection; the command id plays no part.
    KroObjDelete(nullptr);
    cursor_wait_end();
    return 0;
}
