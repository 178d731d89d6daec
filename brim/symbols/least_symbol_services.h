// Services of the symbol code that the store and the selection lists call, in their
// least forms until symbols are built.
#pragma once
#include <cstdint>

#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_reload.h"  // the reload the opener and references call

void symattr_free_all();
void symattr_unlink(object_id id);
int symattr_renumber(object_id old_id, object_id new_id);
// Gives the copy of an instance its own copy of the source's attribute node.
void symattr_duplicate(object_id source, object_id copy);
// The member count of a master, group or nested-instance record and its member ids.
int obj_member_list(const object_header* record, const int32_t** ids);
// The symbol attributes of a drawing: read from (load) and kept in (save) their
// application-data block.
void symattr_load();
void symattr_save();
