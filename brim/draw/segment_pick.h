// The picking of the construction edits: points and single objects by point, with Esc,
// Undo and other commands told apart, and the pending Undo taken as the command's own
// step back.
#pragma once
#include <cstdint>

#include "draw/segment_objects.h"

enum class seg_answer { point, esc, undo, other, none };

// A mask bit of the edits' own (above the selection's kinds): ellipses are taken too.
inline constexpr int16_t kSegAdmitEllipses = 0x4000;

// One point; Undo's pending menu selection is cleared.
seg_answer seg_ask_point(const char* prompt, seg_point* p);
// Asks for a point and takes the object under it whose kind the mask admits
// (KRO_SEL2D_* bits): point with the object read, none when nothing is there.
seg_answer seg_pick_object(const char* prompt, int16_t mask, seg_object* obj, seg_point* at);
// The same without asking: the object under a given point.
bool seg_object_at(seg_point at, int16_t mask, seg_object* obj);
// An error box with the text.
void seg_error(const char* text);
// The node mark of a point the edits ask for, in the colour before the highlight colour
// (2 at least). Drawn in XOR: marking the same point again takes the mark away.
void seg_node_mark(seg_point p);
