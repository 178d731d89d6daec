// Aux instances drawn through their type: the instance's placement pushed, the type's
// draw entry called with the colour code, and for types that keep their own colours the
// background bitmap and the highlight frame around them.
#include <utility>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "display/aux_draw.h"
#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/vector_capture.h"
#include "geometry/xform_stack.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/record_read.h"
#include "store/store.h"

namespace {

// Sorts each axis by itself: min (10, 0) and max (4, 7) become (4, 0) and (10, 7).
void order_box(int32_t min[3], int32_t max[3], int dims) {
    for (int i = 0; i < dims; ++i)
        if (min[i] > max[i]) std::swap(min[i], max[i]);
}

}  // namespace

// An instance with no record, or whose type has no draw entry, returns before any transform or pen
// state is touched.
void aux_draw_object(const object_header* instance, int transform, int colour, int resolved_colour) {
    const aux_instance_found found = aux_instance_find(instance);
    if (found.record == nullptr || found.type->draw == nullptr) return;
    const aux_instance_found& place = found;
    const aux_record* head = aux_head(found.record);
    const bool is_3d = kind_is_3d(instance->type);
    const bool no_colours = (head->flags & AUX_NOCOLORS) != 0;

    // The instance's box, for the types that draw in their own colours.
    int32_t box_min[3] = {instance->x1, instance->y1, instance->z1};
    int32_t box_max[3] = {instance->x2, instance->y2, instance->z2};
    // A 2D box is transformed here, before the instance's own placement is pushed, since its
    // extents are in the parent's space. A rotation or mirror can swap the corners, hence the
    // reordering. A 3D box stays as it is because only the 2D bitmap and frame use it.
    if (transform && !is_3d) {
        xf2_transform_point(instance->x1, instance->y1, &box_min[0], &box_min[1]);
        xf2_transform_point(instance->x2, instance->y2, &box_max[0], &box_max[1]);
        order_box(box_min, box_max, 2);
    }

    int16_t pushed;
    if (is_3d) {
        const xform3d_placement p{place.scale[0], place.scale[1], place.scale[2], place.angle[0], place.angle[1],
                                  place.angle[2], instance->pos_x,  instance->pos_y,  instance->pos_z};
        pushed = xf3_stack_push_instance(&p);
    } else {
        const double rotation = (head->flags & AUX_NOROTATION) ? 0.0 : place.angle[0];
        const xform2d_placement p{place.scale[0], place.scale[1], rotation, instance->pos_x, instance->pos_y};
        pushed = xf2_stack_push_instance(&p);
    }

    set_line_style_pen(0);
    set_xor_mode(0);
    set_draw_color(static_cast<int16_t>(resolved_colour));
    const int highlight = app->highlight_color;
    // The tests below compare the unresolved colour argument, not the resolved one. With a
    // highlight of 12, argument 0 gives -1, 12 gives -2, 11 gives -4, and 5 passes the resolved
    // colour on. A highlight of 1 or less takes 2 as its neighbour, which keeps that value clear
    // of 0.
    const int below = highlight <= 1 ? 2 : highlight - 1;
    int16_t code = static_cast<int16_t>(resolved_colour);
    if (colour == 0)
        code = -1;
    else if (colour == highlight)
        code = -2;
    else if (colour == below)
        code = -4;

    // The context has to be in place before the type's draw entry runs below.
    if (aux_type_is_cadaux(found.type) && cadaux_builtin.set_call_context)
        cadaux_builtin.set_call_context(1, instance, found.record);
    const object_id instance_id = instance->segid;
    if (no_colours) {
        // The bitmap goes down first so that the type's own drawing lands on top of it.
        if (!is_3d && !clip_rendering_active()) KroDrawBitmap(box_min, box_max, HBITMAP(), 0, 0, SRCCOPY);
        // With a resolved colour of 0 the type is not called, which leaves just the background
        // bitmap.
        if (resolved_colour != 0) found.type->draw(instance_id, found.data, code);
        // Drawn last so the type's drawing cannot cover it, and only for the two highlight codes.
        if (!is_3d && (code == -2 || code == -4)) KroDrawFrame(box_min, box_max, code);
    } else {
        found.type->draw(instance_id, found.data, code);
    }

    // Popped only if the push returned 0; otherwise the pop would take away an enclosing
    // instance's transform.
    if (pushed == 0) {
        if (is_3d)
            xf3_stack_pop();
        else
            xf2_stack_pop();
    }
}
