// Purging the definitions no instance uses any more.
#pragma once

#include "store/object_header.h"
#include "store/objid.h"

// Symbols and groups (2D and 3D) name a master; aux instances name an aux data record.
bool kind_names_master(int kind);
bool kind_names_aux(int kind);
// The id an instance or aux instance names, or 0 when its record is too short to hold one.
object_id instance_named_definition(const object_header* record);

// Marks every definition and aux data record, then clears the mark on what is used.
void purge_mark_unreferenced();
void purge_clear_refs(const object_header* instance);
