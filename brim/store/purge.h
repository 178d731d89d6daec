// Purging the definitions no instance uses any more.
#pragma once

#include "store/object_header.h"

// Marks every definition and aux data record, then clears the mark on what is used.
void purge_mark_unreferenced();
void purge_clear_refs(const object_header* instance);
