// The object drawers: one stored object record turned into calls of the primitives, in
// the current view (or every view of the drawing while its draw-in-all-views switch is
// on), with the colour, line style and weight taken from the arguments, the layer table
// or the object itself; symbol and group instances through the instance-transform
// stacks; aux objects and associative dimensions through their owners. The same module
// builds the drag images of objects for the rubber band and the 3D drag cursor.
//
// Colour arguments: -1 takes the layer's colour, else the object's, else colour 1; any
// other value is used as it is (1024 and up draws in XOR, -2 draws nothing).
//
// Results: 0 (also when nothing was drawn), -99 as each function says.
#pragma once
#include "core/notice.h"
#include <cstdint>

#include "store/object_header.h"
#include "store/objid.h"

// When set, the drawers take their general paths only: no short way for the top-level
// line set, no straight mapping of a line set, no polyline straight into a view's copy.
// The pictures must not change; the redraw benchmark draws both ways and compares them.
extern bool g_drawers_general_only;

// ---- 2D -----------------------------------------------------------------------------------
// -99 when an instance's master is missing.
int draw_obj_2d(const object_header* record, int colour);
// -99 when the id is unknown or deleted, else the result of draw_obj_2d.
int draw_obj_2d_by_id(object_id id, int colour);
// The line-set drawer; `nested` is 1 inside an instance (points go through the 2D
// instance transform).
int draw_lineset_2d(const object_header* record, int colour, int nested);
// The segment between vertices a and b (counted from 1) with draw_line_all_views.
int draw_lineset_segment(const object_header* record, int vertex_a, int vertex_b, int colour);
// A selected vertex (from 1) of a 3D line set, face or node shown in 3D: the edges from the
// vertex before it and to the vertex after it (a face's ends meet), or a node mark where
// it has neither. Colour -1 is the layer's colour, else the object's.
int draw_vertex_edges_3d(const object_header* record, int vertex, int colour);
// The object under construction, from its open-object slot; nothing when there is none.
void draw_cursor_obj_2d(int colour);
// -99 outside the window, 1 small enough to be shown as its box, 0 draw in full. Always
// 0 in output mode.
int instance_box_class(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A full redraw's drawing of objects begins and ends: within it an instance's members are
// drawn once for each master, placement, colour and top-level instance, however often
// nested instances place them so, and Esc (redraw_stop_requested) ends a member walk.
void drawers_redraw_begin();
void drawers_redraw_end();

// The test of header extents that draw_obj_2d makes first, taken once for a whole walk of
// top-level objects (the redraw): `on` when it applies at all (on the screen, into one
// view, not in vertex display), and the view's world window.
struct header_cull {
    bool on = false;
    int32_t left = 0, bottom = 0, right = 0, top = 0;
};
header_cull header_cull_2d();
// The kinds whose header extents hold everything they draw.
inline bool culled_by_extents(int16_t kind) {
    switch (kind) {
        case KIND_LINESET:
        case KIND_CIRCLE:
        case KIND_ARC:
        case KIND_TEXT:
        case KIND_SYMBOL:
        case KIND_GROUP:
        case KIND_ELLIPSE:
            return true;
        default:
            return false;
    }
}
// Whether a top-level object lies wholly outside the window by its header extents, so
// that draw_obj_2d would draw nothing of it. A line set under construction has no
// settled extents yet and is never passed over here.
inline bool header_outside(const header_cull& c, const object_header* r) {
    return c.on && culled_by_extents(r->type) && !objid_is_temp(r->segid) &&
           (r->x1 > c.right || r->x2 < c.left || r->y1 > c.top || r->y2 < c.bottom);
}

// ---- 3D -----------------------------------------------------------------------------------
int draw_obj_3d(const object_header* record, int colour);
int draw_obj_3d_by_id(object_id id, int colour);
// The 3D line-set and face drawer from the first point (the reference point, already
// transformed when nested).
int draw_lineset_3d(const object_header* record, const int32_t first[3], int colour, int nested);
void draw_cursor_obj_3d(int colour);

// ---- Drag images ------------------------------------------------------------------------------
// The outline of a 2D object added to the rubber band, relative to the base point (every
// point follows the cursor). -99 for an unknown id or an instance whose master is missing.
int rband_add_object_by_id(object_id id, int32_t base_x, int32_t base_y);
int rband_add_object(const object_header* record, int32_t base_x, int32_t base_y);
// One segment of a line set, from vertex a to vertex b, added when vertex b is drawn to;
// a point whose flag is 1 is relative to the base, 0 absolute.
int rband_add_lineset_segment(const object_header* record, int vertex_a, int16_t first_relative, int vertex_b,
                              int16_t second_relative, int32_t base_x, int32_t base_y);
// The 3D drag image: the edges of a 3D line set or face, the box of a 3D instance. -99
// when the drag-cursor table is full.
int drag_cursor_add_object3d(const object_header* record, const int32_t base[3]);

// Draws one aux instance in the current view.
void aux_draw_object(const object_header* instance, int transform, int colour, int resolved_colour);

// The text attributes of a symbol instance are the symbols area's: the drawers tell it
// when an instance with an attribute list is drawn (the instance, its list, the colour
// asked for and the colour resolved), and it draws them.
extern notice<const object_header*, const object_header*, int, int> instance_attributes_draw;
