// Display services used by the drawing records, the store and the selection lists, in
// their least forms: nothing is drawn until views can draw.
#include "display/least_display_services.h"

#include <cmath>
#include <cstring>

#include "commands/least_geometry_services.h"
#include "geometry/geo2d.h"
#include "frame/drawing_records.h"
#include "frame/memory.h"
#include "input/osl.h"
#include "store/store.h"

// least form: views are not erased or drawn yet.
int redraw_views(int) { return 0; }

// least form: draws nothing; answers for the id as the drawer would.
int draw_obj_2d_by_id(object_id id, int) {
    object_header* r = nullptr;
    return obj_get(id, &r) == 0 ? 0 : -99;
}

// least form: draws nothing.
int draw_obj_2d(const object_header*, int) { return 0; }

// least form: 3D views come with the 3D display; draws nothing, answers for the id as
// the drawer would.
int draw_obj_3d_by_id(object_id id, int) {
    object_header* r = nullptr;
    return obj_lookup(id, &r) == 0 ? 0 : -99;
}

// least form: the highlighted lists are not drawn again before event 8; the callbacks
// get their events.
int osl_notify_callbacks(int event) {
    if (cur_krd == nullptr || (event != 2 && event != 4 && event != 8)) return 0;
    int result = 0;
    for (osl_reg_node* node = cur_krd->registered; node != nullptr;) {
        osl_reg_node* next = node->next;
        if ((node->flags & event) && node->callback != nullptr) result = node->callback(event, node->list, 0, 0);
        node = next;
    }
    return result;
}

// least form: the menus, bands and the redraw come with the display; the mode is set.
void switch_2d_3d_mode(int mode) {
    if (mode == 3005) return;
    if (mode == 2300)
        app->mode_3d = 0;
    else if (mode == 1300)
        app->mode_3d = 1;
    else
        app->mode_3d = app->mode_3d ? 0 : 1;
}

// least form: views are not erased yet.
void view_erase() {}

// least form: views hold no device contexts yet.
void view_dc_release(krv*, krd*) {}

// least form: centre and scale are worked out with the view mapping; the window is kept.
void view_set_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (cur_krv == nullptr) return;
    cur_krv->world[0] = x1;
    cur_krv->world[1] = y1;
    cur_krv->world[2] = x2;
    cur_krv->world[3] = y2;
}

// least form: 3D projection comes with the 3D views; nothing can be projected yet.
int obj3d_view_extents(const object_header*, int32_t*, int32_t*) { return 0; }

// least form: the pick aperture is the current view's world aperture (0 without a
// view); the circle and sweep tests are those of the arc pick.
int point_on_arc_pick(int32_t px, int32_t py, int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                      int32_t radius) {
    const double aperture = cur_krv ? cur_krv->pick_aperture : 0;
    const double d = std::hypot(static_cast<double>(px) - cx, static_cast<double>(py) - cy);
    if (std::fabs(d - radius) > aperture) return 0;
    const double as = seg_angle_deg(cx, cy, sx, sy), ae = seg_angle_deg(cx, cy, ex, ey);
    const double ap = seg_angle_deg(cx, cy, px, py);
    if (ae > as) return as <= ap && ap <= ae ? 1 : 0;
    return ap <= ae || ap >= as ? 1 : 0;
}

// least form: the stroke-font measuring comes with the text engine; the box is the
// insertion point, inside the world limits.
void text_extents_world(int32_t x, int32_t y, const char*, int32_t, int16_t, int16_t, int16_t, int16_t, int16_t,
                        int16_t, int16_t, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    *x1 = *x2 = x;
    *y1 = *y2 = y;
    if (cur_krd == nullptr) return;
    if (*x1 < cur_krd->min_x) *x1 = cur_krd->min_x;
    if (*y1 < cur_krd->min_y) *y1 = cur_krd->min_y;
    if (*x2 > cur_krd->max_x) *x2 = cur_krd->max_x;
    if (*y2 > cur_krd->max_y) *y2 = cur_krd->max_y;
}

// least form: written with the store; the object drawers come with the display.
int obj_attach_pending_key(int32_t temp_id) {
    object_header* r = nullptr;
    if (!objid_is_temp(temp_id) || obj_lookup(temp_id, &r) != 0) return -99;
    if (cur_krd->pending_key[0] == '\0' || r->type != KIND_LINESET) return 0;
    const int length = cur_settings->db_key_length;
    if (length > 0) {
        char key[sizeof cur_krd->pending_key] = {};
        str_copy_n(key, cur_krd->pending_key, sizeof key);
        if (length > static_cast<int>(sizeof key) || obj_add_data(temp_id, key, length) == kStoreOff) return -99;
        if (obj_lookup(temp_id, &r) == 0) r->app_flags = static_cast<int16_t>(r->app_flags | APP_DB_KEY);
    }
    cur_krd->pending_key[0] = '\0';
    return 0;
}

// least form: the object drawers are not built; the object under construction is not
// drawn.
void draw_cursor_obj_2d(int) {}

// least form: the hidden-line work record's layout comes with hidden-line removal; a
// cleared placeholder block stands in for it.
void* hidden_line_record_alloc() { return mem_alloc(64); }
