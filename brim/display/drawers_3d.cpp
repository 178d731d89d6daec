// The 3D object drawer: 3D line sets and faces, 3D symbol and group instances through the
// 3D instance-transform stack, 3D nodes and 3D aux instances.
#include <algorithm>

#include "display/drawers.h"
#include "display/drawers_internal.h"
#include "display/line_styles.h"
#include "display/primitives.h"
#include "display/primitives_internal.h"
#include "display/proj3d.h"
#include "core/status.h"
#include "display/vector_capture.h"
#include "geometry/geo3d.h"
#include "geometry/xform_stack.h"
#include "lumerk.h"
#include "store/aux_records.h"
#include "display/vector_capture.h"
#include "store/store.h"
#include "store/object_header.h"
#include "store/objid.h"

using namespace drawers;

namespace {


// Masters entered by draw_instance_3d and not yet left. Drawing recurses through nested instances,
// so all levels share this chain, and each successful enter needs exactly one leave.
master_chain g_masters3;

// True only while draw_instance_3d is drawing members, when coordinates are in the master's space
// and must go through the transform stack.
bool nested() { return g3.nesting > 0; }

void place(const int32_t in[3], int32_t out[3]) {
    out[0] = in[0], out[1] = in[1], out[2] = in[2];
    if (nested()) xf3_transform_point(in, out);
}

// The box of an instance's extents, its eight corners placed.
void placed_box(const object_header* r, int32_t lo[3], int32_t hi[3]) {
    // Bits 0, 1 and 2 of i pick the upper x, y and z, so i = 5 gives (x2, y1, z2). All eight
    // corners are needed because a rotation can make any of them the extreme one.
    for (int i = 0; i < 8; ++i) {
        const int32_t corner[3] = {(i & 1) ? r->x2 : r->x1, (i & 2) ? r->y2 : r->y1, (i & 4) ? r->z2 : r->z1};
        int32_t p[3];
        place(corner, p);
        for (int k = 0; k < 3; ++k) {
            // The first corner seeds both bounds, so callers may pass lo and hi uninitialised.
            if (i == 0 || p[k] < lo[k]) lo[k] = p[k];
            if (i == 0 || p[k] > hi[k]) hi[k] = p[k];
        }
    }
}

// Mode 4 boxes symbols and groups alike, 2 boxes symbols only and 3 groups only.
bool shown_as_box(int16_t kind) {
    const int16_t mode = cur_krd->symbol_redraw;
    if (kind == KIND_SYMBOL_3D) return mode == 2 || mode == 4;
    return mode == 3 || mode == 4;
}

void draw_instance_3d(const object_header* r, int colour_arg, int16_t colour) {
    instance_data in;
    if (!instance_of(r, &in) || in.master == kNoMaster) return;
    inheritance_begin(g3, r);
    if (shown_as_box(r->type)) {
        int32_t lo[3], hi[3];
        // The extents are in the parent's space, so they are placed before this instance's own
        // transform is pushed.
        placed_box(r, lo, hi);
        draw_box_3d(lo, hi, colour, kStyleSolid, 0);
        inheritance_end(g3, r);
        return;
    }
    object_header* master = nullptr;
    // A 3D instance without its master is silently not drawn.
    if (obj_get(in.master, &master) == 0 && g_masters3.enter(in.master)) {
        const xform3d_placement placement{in.scale[0], in.scale[1], in.scale[2], in.angle[0], in.angle[1],
                                          in.angle[2], r->pos_x,    r->pos_y,    r->pos_z};
        // Nesting goes up only once the push has succeeded, because nested() tells place() that
        // there is a transform to apply.
        if (xf3_stack_push_instance(&placement) == 0) {
            ++g3.nesting;
            // This takes the unresolved colour argument; each member resolves its own colour in
            // draw_obj_3d.
            const int member_colour_arg = member_colour(g3, r, colour_arg);
            const bool by_layer = cur_krd->symbol_redraw == 1;
            each_member(master, [&](object_header* m) {
                // In mode 1 members on hidden layers are skipped, but instances and aux objects
                // pass whatever their layer. A nested instance's members meet the same test when
                // it is drawn in turn.
                if (by_layer && m->type != KIND_SYMBOL_3D && m->type != KIND_GROUP_3D && m->type != KIND_AUX_3D) {
                    const layer_entry* l = layer_of(m->layer);
                    if (l != nullptr && !l->visible) return true;
                }
                draw_obj_3d(m, member_colour_arg);
                return true;
            });
            // Undone in reverse order, so the next sibling finds the parent's nesting, transform
            // and master chain.
            --g3.nesting;
            xf3_stack_pop();
        }
        g_masters3.leave();
    }
    inheritance_end(g3, r);
}

// The point arrives already placed by draw_obj_3d, so it is only projected, view by view; a view
// where projection fails gets no mark.
void draw_node_3d(const int32_t at[3], int16_t colour) {
    if (!app->draw_nodes && (app->walk_filter.displayed || app->clip_capture)) return;
    display::for_views(display::curves_in_all_views(), [&] {
        int32_t x, y;
        if (view_project_3d_point(at, &x, &y) == 0) draw_node_mark(x, y, colour, 1);
    });
}

}  // namespace

// Returns 0 whether or not anything was drawn, so callers cannot tell a skipped object from a
// drawn one.
int draw_obj_3d(const object_header* r, int colour) {
    if (r == nullptr || r->type <= 100 || !(r->flags & OBJ_NEW) || !app->mode_3d || cur_krd == nullptr ||
        cur_settings == nullptr)
        return 0;
    // Only top-level objects are tested against the clip box. A member's extents are in its
    // master's space and cannot be compared with the box.
    if (!nested()) {
        const int32_t extents[6] = {r->x1, r->y1, r->x2, r->y2, r->z1, r->z2};
        if (!geo_extents_in_clip_box(extents)) return 0;
    }
    if (app->clip_capture) clipvec_set_pen(r->layer);
    const int16_t c = resolve_colour(colour, r);
    const int32_t ref[3] = {r->pos_x, r->pos_y, r->pos_z};
    int32_t at[3];
    place(ref, at);
    lstyle_reset_continuation();
    switch (r->type) {
        case KIND_LINESET_3D:
        case KIND_FACE_3D:
            draw_lineset_3d(r, at, c, nested());
            break;
        case KIND_SYMBOL_3D:
        case KIND_GROUP_3D:
            draw_instance_3d(r, colour, c);
            break;
        case KIND_NODE_3D:
            draw_node_3d(at, c);
            break;
        case KIND_AUX_3D:
            // The aux drawer uses the nesting count only as a yes or no, and only for 2D kinds.
            aux_draw_object(r, g3.nesting, colour, c);
            break;
        default:
            break;
    }
    return 0;
}

// Gives -99 when the lookup fails, otherwise the 0 of draw_obj_3d.
int draw_obj_3d_by_id(object_id id, int colour) {
    object_header* r = nullptr;
    if (obj_get(id, &r) != 0) return -99;
    return draw_obj_3d(r, colour);
}

void draw_cursor_obj_3d(int colour) {
    const object_header* r = building_record();
    if (r != nullptr && r->type > 100) draw_obj_3d(r, colour);
}
