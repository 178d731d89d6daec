// The change notice: the object store tells every selection list when an object is
// removed, changed in place or replaced by a new id.
#include <algorithm>
#include <vector>

#include "kro_records.h"
#include "win32.h"
#include "kro_constants.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "core/drawing_records.h"
#include "store/symbol_masters.h"
#include "store/vertex_layout.h"
#include "store/osl.h"
#include "store/osl_internal.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "store/store.h"
#include "store/vertex_layout.h"

namespace {

// The number of vertices of a line set, or -1 for another kind or an unknown id.
int lineset_vertex_count(object_id id) {
    object_header* r = nullptr;
    if (obj_locate(id, &r) != 0 || (r->type != KIND_LINESET && r->type != KIND_LINESET_3D)) return -1;
    vertex_layout v;
    if (!lineset_layout_of(r, &v)) return -1;
    return v.count + 1;
}

// Vertex n (from 1) of a live line set; false past its end or for another kind.
bool lineset_vertex(object_id id, int n, KRO_DD_POINT* p) {
    object_header* r = nullptr;
    if (obj_get(id, &r) != 0 || (r->type != KIND_LINESET && r->type != KIND_LINESET_3D)) return false;
    int16_t pen;
    return lineset_get_vertex(r, n, &p->x, &p->y, &pen) == 0;
}

// The first vertex of a line set at (x, y), or 0.
int lineset_find_vertex_at(object_id id, int32_t x, int32_t y) {
    KRO_DD_POINT p;
    for (int n = 1; lineset_vertex(id, n, &p); ++n)
        if (p.x == x && p.y == y) return n;
    return 0;
}

// Follows the selected vertices of a replaced line set to the new one by their
// coordinates. The run stays ascending and free of repeats; vertices that cannot be
// found are dropped, and an entry left without any is freed (it would otherwise read
// as the whole object).
void remap_vertices(osl* list, osl_entry* e, object_id old_id, object_id new_id) {
    if (e->vcount < 2) return;
    const int old_count = lineset_vertex_count(old_id), new_count = lineset_vertex_count(new_id);
    if (old_count < 0 || new_count < 0 || old_count == new_count) return;
    int16_t* run = list->vertices + e->start;
    std::vector<int16_t> found;
    for (int32_t i = 0; i < e->vcount; ++i) {
        KRO_DD_POINT p;
        if (!lineset_vertex(old_id, run[i], &p)) break;
        const int n = lineset_find_vertex_at(new_id, p.x, p.y);
        if (n > 0) found.push_back(static_cast<int16_t>(n));
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (int32_t i = 0; i < e->vcount; ++i) run[i] = i < static_cast<int32_t>(found.size()) ? found[i] : -1;
    e->vcount = static_cast<int32_t>(found.size());
    if (e->vcount == 0) osl_free_entry(list, e);
}

// Applies a notice to one list; the callback (when the registration asks for the
// event) is called once per list, after the entries are updated.
void notice_one(osl* list, osl_reg_node* node, object_id old_id, object_id new_id) {
    bool matched = false, remapped = false;
    osl_each_entry_of(list, old_id, [&](osl_entry* e) {
        matched = true;
        if (new_id == -1) {
            osl_free_entry(list, e);
        } else if (new_id != old_id) {
            osl_rename_entry(list, e, new_id);
            if (e->vcount > 0 && !remapped) {
                remapped = true;
                remap_vertices(list, e, old_id, new_id);
            }
        }
    });
    if (!matched || node == nullptr || node->callback == nullptr) return;
    if (new_id == -1) {
        if (node->flags & OSL_EVENT_REMOVED) node->callback(OSL_EVENT_REMOVED, list, old_id, old_id);
    } else if (new_id == old_id) {
        if (node->flags & OSL_EVENT_CHANGED) node->callback(OSL_EVENT_CHANGED, list, old_id, old_id);
    } else if (node->flags & OSL_EVENT_REPLACED) {
        node->callback(OSL_EVENT_REPLACED, list, old_id, new_id);
    }
}

}  // namespace

int osl_rename_object(int32_t old_id, int32_t new_id) {
    if (objid_is_temp(old_id) || cur_krd == nullptr) return -99;
    const bool replaced = new_id != -1 && new_id != old_id;
    object_header *old_rec = nullptr, *new_rec = nullptr;
    if (new_id == -1 && cur_krd->selection != nullptr && cur_krd->selection->count == 1) app->selection_changed = 1;
    if (replaced) {
        if (obj_locate(old_id, &old_rec) != 0 || obj_locate(new_id, &new_rec) != 0) return -99;
        new_rec->link = old_rec->link;
        new_rec->spare1 = old_rec->spare1;
        new_rec->spare2 = old_rec->spare2;
        new_rec->spare3 = old_rec->spare3;
    }
    if (new_id != old_id && !app->osl_replacing && cur_krd->selection != nullptr)
        notice_one(cur_krd->selection, nullptr, old_id, new_id);
    osl_visit_buffer<osl_holder> buffer;
    std::vector<osl_holder>& holders = buffer.get();
    if (osl_registry* r = osl_holders_of(old_id, holders)) {
        for (const osl_holder& h : holders)
            if (osl_reg_node* node = osl_registration(r, h)) notice_one(h.list, node, old_id, new_id);
    } else {
        for (osl_reg_node* node = cur_krd->registered; node != nullptr;) {
            osl_reg_node* next = node->next;  // a callback may unregister its own list
            notice_one(node->list, node, old_id, new_id);
            node = next;
        }
    }
    if (!replaced) return 0;

    undo_log_replace(old_id, new_id);
    // Callbacks may have changed the store: find both records again.
    if (obj_locate(old_id, &old_rec) != 0 || obj_locate(new_id, &new_rec) != 0) return 0;
    // Text attributes follow an instance of the same master (moved, scaled, copied in
    // place); another symbol put in its place (Symbol Replace) has attributes of its own
    // or none, and the old values stay with the old instance for undo.
    const bool instance = (old_rec->type == KIND_SYMBOL || old_rec->type == KIND_GROUP) &&
                          new_rec->type == old_rec->type && instance_master(new_rec) == instance_master(old_rec);
    if (instance && old_rec->attr_segid == 0 && (old_rec->app_flags & APP_ATTRIBUTES)) {
        old_rec->app_flags = static_cast<int16_t>(old_rec->app_flags & ~APP_ATTRIBUTES);
        new_rec->app_flags = static_cast<int16_t>(new_rec->app_flags | APP_ATTRIBUTES);
        return attributes_instance_renumbered.ask(-99, old_id, new_id) == 0 ? 0 : -99;
    }
    if (old_rec->type != KIND_GROUP && old_rec->attr_segid != 0) {
        const object_id linked_id = old_rec->attr_segid;
        object_header* linked = nullptr;
        if (obj_locate(linked_id, &linked) == 0) {
            if (linked->pos_x != new_rec->pos_x || linked->pos_y != new_rec->pos_y || linked->pos_z != new_rec->pos_z) {
                store_show_object.ask(0, new_rec, -1);
                linked->pos_x = new_rec->pos_x;
                linked->pos_y = new_rec->pos_y;
                linked->pos_z = new_rec->pos_z;
            }
            linked->attr_segid = new_id;
        }
        new_rec->attr_segid = linked_id;
        old_rec->attr_segid = 0;
    }
    return 0;
}

int osl_replace_and_delete(int32_t old_id, int32_t new_id, int remove, int16_t (*edit_delete)(int32_t)) {
    osl_rename_object(old_id, new_id);
    app->osl_replacing = 1;
    int result;
    if (remove)
        result = obj_remove(old_id);
    else if (edit_delete != nullptr)
        result = edit_delete(old_id);
    else
        result = obj_set_flag(old_id, OBJ_DELETED, 1);
    app->osl_replacing = 0;
    return result;
}
