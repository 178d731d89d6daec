// Display services used by the drawing records, the store and the selection lists, in
// their least forms: nothing is drawn until views can draw.
#include "display/least_display_services.h"

#include "display/gdi_layer.h"

#include "frame/drawing_records.h"
#include "frame/memory.h"
#include "input/osl.h"
#include "store/store.h"

// least form: the grid, the reference drawings and the objects are not drawn yet; the
// current view is erased, so that a repainted view shows its background.
int redraw_views(int) {
    if (cur_krv != nullptr) view_erase();
    return 0;
}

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

// least form: 3D projection comes with the 3D views; nothing can be projected yet.
int obj3d_view_extents(const object_header*, int32_t*, int32_t*) { return 0; }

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

// least form: shaded pictures come with shading; no view has a palette of its own yet.
void shade_palette_restore(krv*) {}
