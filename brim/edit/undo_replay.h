// Replaying undo and redo records: the objects a replay touched, drawn again at its end,
// and the edits it makes through the interface's own functions.
#pragma once
#include <vector>
#include <cstdint>

#include "store/undo_internal.h"

// The Undo command (IDM_EDIT_UNDO, IDM_EDIT3_UNDO).
void undo_apply();
// The Redo command (IDM_EDIT_REDO, IDM_EDIT3_REDO).
void redo_apply();

// What a replay draws again at its end.
struct undo_replay {
    struct osl* list = nullptr;  // the touched objects
    bool highlight = false;      // selected objects are drawn in the highlight colour
    // Keyed objects that took the place of keyless ones, keyed by a macro's own calls
    // rather than an attribute command: their relations stay with them while they are
    // undone, since what the macro made is not known here.
    std::vector<object_id> keys_kept;
};
void replay_add(undo_replay& replay, object_id id);
// Sets (op 1) or clears (op 0) the deleted bit of the aux object that holds an
// associative object's record.
void assoc_aux_deleted(object_header* record, int op);
// Rotates an object about the centre in `d` by the angle(s) in `d` (sub-kind 13 or 14)
// times `sign`: -1 takes a rotation back, 1 makes it again.
void replay_rotate(int sub_kind, object_id id, const int32_t* d, double sign, int16_t mode);
// Rebuilds an instance from the values in its body (unit scales, no rotation).
void replay_instance_rebuild(object_id id, int sub_kind);
// Writes the reshape words `d` into the object, recomputes its extents and draws it.
void replay_reshape(object_id id, const int32_t* d, int16_t mode);
// The box of a record of no known type.
void undo_invalid_op_box(int op);

// The draw mode of a replayed object: -2 when it is selected, else -3.
int16_t replay_mode(object_id id);
// Switches to 3D mode for a 3D object and back for a 2D one.
void replay_match_mode(const object_header* record);
// Draws the objects of the temporary list of a replay; with `highlight` set, selected
// objects take the highlight colour.
int replay_redraw(struct osl* list, bool highlight);

