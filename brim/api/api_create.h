// The developer interface's object creation: one 2D object from a definition record
// (nodes, stroke texts, circles, arcs, and rectangles, ellipses and polygons as line sets),
// and the 3D node.
#pragma once
#include <cstdint>
#include <vector>

#include "core/notice.h"
#include "kro_records.h"

// The current pen, saved by a creation call and given back when it ends.
struct kro_pen {
    int16_t layer, style, weight, colour;
};
kro_pen kro_pen_current();
void kro_pen_restore(const kro_pen& p);
// Makes layer, style, weight and colour current as the settings' setters do, each keeping
// its old value when it refuses the new one (so -1 leaves a value as it is), without
// refreshing the status bar (status_pen_sync shows it later).
void kro_pen_apply(int16_t layer, int16_t style, int16_t weight, int16_t colour);

// The labels of the kinds in the creation messages.
inline constexpr int32_t kLabelLine = 301, kLabelCircle = 303, kLabelArc = 304, kLabelEllipse = 305,
                         kLabelText = 308, kLabelNode = 310, kLabel3d = 6038;
// Tells the user that a drawing command could not make its object: "Error, cannot
// create-" and the kind's label, in the error box. The interface calls only answer
// KRO_ERROR (a macro checks it); a person has to be told.
void kro_report_not_created(int32_t label);

// The vertex indices (of n points spaced 360 / (n - 1) degrees apart) an ellipse from
// start to end degrees passes, in order: one pass, or two when it passes 0 degrees.
// False when the angles give no segment.
bool ellipse_span(int32_t n, double start, double end, std::vector<int32_t>* order);

// Makes a TrueType text of a definition on the current layer in the current colour: its
// id, or KRO_ERROR (filled by the text area).
extern question<int32_t, KRO_TRUETYPE_DEFN*> api_truetype_create;
// The associative dimension of KroObjCreate, which the dimension area makes from the
// current primitive list over the drawing's selection: its id, or KRO_ERROR after the
// message.
extern question<int32_t, const KRO_ASSOCDIMENSION_DEFN*> api_assoc_dimension_create;

extern "C" {
// kind KRO_2D_NODE, _TEXT, _CIRCLE, _ARC, _RECTANGLE, _ELLIPSE, _POLYGON (and the TrueType
// and associative kinds); definition the matching KRO_*_DEFN. Returns the new object's id
// (for line-set kinds the last line set made), or KRO_ERROR.
int32_t KroObjCreate(int16_t kind, const void* definition, int16_t display);
// kind KRO_3D_NODE only; the node's layer stays current. Its id, or KRO_ERROR.
int32_t KroObj3DCreate(int16_t kind, const KRO_3DNODE_DEFN* definition, int16_t display);
}
