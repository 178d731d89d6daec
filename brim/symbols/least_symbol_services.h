// Services of the symbol code that the store and the selection lists call, in their
// least forms until symbols are built.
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
