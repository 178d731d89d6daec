// Associative objects (dimensions and area textures that follow what they measure) are
// records of the store whose bodies the associative library understands. The dimension
// area binds these entries to that library when the Brim library loads, so that the
// store can ask for a body's extents, mirror it, read its properties and drop what it
// holds without knowing the library. An entry left empty answers as a failed call.
#pragma once
#include <cstdint>

#include "kro_constants.h"

struct assoc_entries {
    int32_t (*extents)(void* body, int32_t box[4]);                                // 2 with the box
    int32_t (*clear)(void* body);                                                   // releases its lists
    int32_t (*mirror)(void* body, const int32_t first[2], const int32_t second[2]);  // 2 when mirrored
    int32_t (*edit_properties)(void* body, void* setup, int16_t direction);       // 2 when read or written
    int32_t (*load)(void* body);    // binds a body read from a file: 2 when it is taken
    int32_t (*remove)(void* body);  // a body refused or deleted lets its lists go
    int32_t (*draw)(void* body, int16_t colour, int16_t style, int16_t weight);  // into the current view
    int16_t (*update_modified)();  // the update pass after an edit: the objects it changed, regenerated
    int32_t (*move)(void* body, int32_t dx, int32_t dy);                             // 2 when moved
    int32_t (*rotate)(void* body, double angle, const int32_t centre[2]);            // 2 when turned
    int32_t (*hit)(void* body, const int32_t point[2]);                              // 1 when the point is on it
    // A new object over the copies of the objects it refers to (`copies` holds the copies
    // of `originals` in the same order): 2, also when none of them was copied.
    int32_t (*duplicate)(void* body, void* originals, void* copies, int32_t dx, int32_t dy, int16_t colour);
    // The state of a text that the user's text edits change, read (direction 1) or written
    // (0) as a block whose first int16 names the text: 2 when read or written.
    int32_t (*text_state)(void* body, void* state, int16_t direction);
};
extern assoc_entries assoc_library;

// The associative-update switch: 1 while the makers of associative objects make them; the
// associative library sets it to 0 while it regenerates one, so that the makers only fill
// its primitive list.
extern int16_t assoc_update_switch;

// The id of the associative object made last (its maker sets it), so that a copy made
// by the associative library can be found by the edit that asked for it.
extern int32_t assoc_last_made;

// The update pass after an edit (KRO_OK while no library is bound).
inline int16_t assoc_update_modified() {
    return assoc_library.update_modified ? assoc_library.update_modified() : static_cast<int16_t>(KRO_OK);
}

struct object_header;
// Moves or turns an associative object through its library and takes its new extents
// into the header: false, with the object unchanged, when the library refuses.
bool assoc_move_record(object_header* h, int32_t dx, int32_t dy);
bool assoc_rotate_record(object_header* h, int32_t cx, int32_t cy, double angle);
