// The one-shot vertex display of 3D mode: a node mark at every vertex of the 3D objects
// shown in the clip box, of the reference drawings and of the drawing, inside symbol and
// group instances too. The marks last until the next redraw.
#include "display/drawers_internal.h"
#include "core/key_poll.h"
#include "display/primitives.h"
#include "display/primitives_internal.h"
#include "display/proj3d.h"
#include "display/view_state.h"
#include "geometry/geo3d.h"
#include "geometry/xform_stack.h"
#include "kro_constants.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/reference.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "zrd/drawing_files.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"
#include "store/store.h"
#include "store/vertex_layout.h"

using namespace drawers;

namespace {

// Has to match the number of placements pushed by mark_object, as mark_at applies the transform
// stack only when this is above 0.
int g_depth = 0;  // instance levels being marked

// Inside an instance the point is in the master's coordinates and is first carried into the world;
// a point that cannot be projected gets no mark.
void mark_at(const int32_t at[3], int16_t colour, int16_t form) {
    int32_t p[3] = {at[0], at[1], at[2]};
    if (g_depth > 0) xf3_transform_point(at, p);
    int32_t x, y;
    if (view_project_3d_point(p, &x, &y) == 0) draw_node_mark(x, y, colour, form);
}

void mark_object(const object_header* r, int16_t colour) {
    const int32_t ref[3] = {r->pos_x, r->pos_y, r->pos_z};
    switch (r->type) {
        case KIND_LINESET_3D:
        case KIND_FACE_3D: {
            if (g_depth > 0) return;
            vertex_layout v;
            if (!(r->type == KIND_FACE_3D ? face3d_layout_of(r, &v) : lineset_layout_of(r, &v))) return;
            mark_at(ref, colour, 1);
            // Offsets count from the reference point, not from the vertex before. The reference
            // point is a vertex itself and was marked above; the sums are held inside int32.
            for (int i = 0; i < v.count; ++i) {
                int32_t d[3];
                vertex_offsets(v, i, &d[0], &d[1], &d[2]);
                const int32_t at[3] = {display::saturate32(int64_t{ref[0]} + d[0]),
                                       display::saturate32(int64_t{ref[1]} + d[1]),
                                       display::saturate32(int64_t{ref[2]} + d[2])};
                mark_at(at, colour, 1);
            }
            break;
        }
        case KIND_SYMBOL_3D:
        case KIND_GROUP_3D: {
            instance_data in;
            object_header* master = nullptr;
            // The order matters: instance_of fills in.master before obj_get looks it up. The depth
            // limit ends the recursion even if a master contains itself.
            if (!instance_of(r, &in) || obj_get(in.master, &master) != 0 || g_depth >= kMaxChain) return;
            // Only the outermost instance has its own position marked, and before the push, while
            // coordinates are still those of the world.
            if (g_depth == 0) mark_at(ref, colour, 1);
            const xform3d_placement placement{in.scale[0], in.scale[1], in.scale[2], in.angle[0], in.angle[1],
                                              in.angle[2], r->pos_x,    r->pos_y,    r->pos_z};
            // The push and the depth rise together and are undone together after the members.
            // Returning here is right only because neither has to be undone yet.
            if (xf3_stack_push_instance(&placement) != 0) return;
            ++g_depth;
            // When this setting is 1, members on hidden layers are skipped. Nested instances are
            // entered whatever their own layer, and their members are tested one by one.
            const bool by_layer = cur_krd->symbol_redraw == 1;
            each_member(master, [&](object_header* m) {
                if (by_layer && m->type != KIND_SYMBOL_3D && m->type != KIND_GROUP_3D) {
                    const layer_entry* l = layer_of(m->layer);
                    if (l != nullptr && !l->visible) return true;
                }
                // Members take the colour passed down, so a whole instance is marked in one
                // colour.
                mark_object(m, colour);
                return true;
            });
            --g_depth;
            xf3_stack_pop();
            break;
        }
        case KIND_NODE_3D: mark_at(ref, colour, 1); break;
        case KIND_AUX_3D: mark_at(ref, colour, 0); break;
        default: break;
    }
}

// Esc stops the marks.
bool stopped() { return KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES; }

bool shown(const object_header* r) {
    // The z pair comes last in this array, after both x, y corners.
    const int32_t extents[6] = {r->x1, r->y1, r->x2, r->y2, r->z1, r->z2};
    return kind_is_3d(r->type) && (r->flags & OBJ_NEW) && geo_extents_in_clip_box(extents);
}

}  // namespace

void view3d_vertex_marks(const object_header* r) {
    const layer_entry* l = layer_of(r->layer);
    // The layer's colour wins over the object's own; 1 serves when both are 0.
    const int c = l != nullptr && l->color != 0 ? l->color : r->color != 0 ? r->color : 1;
    // Takes the next colour so that marks stand out from their object: 1 gives 2 and 255 gives 1.
    // For 254 the remainder is 0, the background, so 253 is used instead.
    int m = (c + 1) % 255;
    if (m == 0) m = c - 1;
    display::for_views(display::curves_in_all_views(), [&] { mark_object(r, static_cast<int16_t>(m)); });
}

// Marks the reference drawings first, then the drawing itself, under a filter for displayed
// objects that is switched on before and off after.
void view3d_vertex() {
    view_record_menu_entry(809);
    walk_filter_displayed(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    bool stop = false;
    // Esc during this walk sets stop, which also keeps the second walk from starting.
    while (!stop && ref_walk_next(&r, 1) == 0) {
        // Tested before the key poll, so objects that are not 3D cost no poll.
        if (!kind_is_3d(r->type)) continue;
        if (stopped()) stop = true;
        else if (shown(r)) view3d_vertex_marks(r);
    }
    app->walk_restart = 1;
    while (!stop && obj_walk_next(&r, 0) == 0) {
        if (!kind_is_3d(r->type)) continue;
        if (stopped()) break;
        if (shown(r)) view3d_vertex_marks(r);
    }
    // Both loops leave by falling through to here, so the filter is switched off after Esc too.
    walk_filter_displayed(0);
}
