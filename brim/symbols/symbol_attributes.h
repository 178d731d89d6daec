// The text attributes of symbol instances.
#pragma once
#include <cstdint>


void symattr_free_all();
void symattr_unlink(object_id id);
int symattr_renumber(object_id old_id, object_id new_id);
// Gives the copy of an instance its own copy of the source's attribute node.
void symattr_duplicate(object_id source, object_id copy);
// The symbol attributes of a drawing: read from (load) and kept in (save) their
// application-data block.
void symattr_load();
void symattr_save();

// Draws the attribute texts of a top-level symbol instance from its attribute record
// list (a CADAUX record list), in the colour argument and the resolved colour.
void symattr_draw(const object_header* instance, const object_header* record_list, int colour, int resolved);
