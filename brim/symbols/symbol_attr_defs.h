// The definition editor of symbol text attributes (SYMBOL_TEXT_ATTR) and the symbol
// attributes command that opens it or the text attribute list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kro_records.h"
#include "store/objid.h"

// What a symbol's file or loaded master holds: 2 definition records, 1 a text block of
// names and values, 0 neither; -99 when the file cannot be read (message shown). A
// loaded master answers from its flags and is returned in *master (0 otherwise).
int symattr_defs_status(const char* path, int dims, object_id* master);
// The definitions the editor starts from: the loaded master's, else the file's block.
int symattr_defs_read(const char* path, object_id master, std::vector<KRO_ATTRIBUTE_DISPLAY>* defs);
// The editor's fields as typed.
struct symattr_def_fields {
    std::string name, description, value, x, y, rotation, size, colour;
    int field_type = 0;      // 0 alphanumeric, 1 currency, 2 numeric
    int font_slot = 0;       // 0-4 a stroke-font slot, -1 the TrueType face
    std::string face;
    int justification = 0;   // 0 left, 1 right, 2 center
    bool hidden = false, not_asked = false, not_editable = false, confirm = false;
};
// Checks the fields and makes them a record (starting from `shown`, the record on show):
// 0, or the number of the first message that refuses them with the control to focus.
// `others` are the other records of the set.
int symattr_defs_check(const symattr_def_fields& f, const KRO_ATTRIBUTE_DISPLAY& shown,
                       const std::vector<KRO_ATTRIBUTE_DISPLAY>& others, KRO_ATTRIBUTE_DISPLAY* out, int* focus);
// The fields taken as they stand, without checks (before a text-location pick): the
// texts and switches as typed, each number that reads as one, the rest as `shown` has it.
KRO_ATTRIBUTE_DISPLAY symattr_defs_take(const symattr_def_fields& f, const KRO_ATTRIBUTE_DISPLAY& shown);
// A loaded master takes new definitions (one without any first gets its record list) and
// its instances their values: 0, or -99.
int symattr_defs_store_master(object_id master, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs);
// The definition editor: OK rewrites the library file and carries the definitions to a
// loaded master and its instances. 0 on OK, -1 on Cancel, -99 on failure.
int symattr_defs_edit(const char* path, object_id master, int status);
// The open dialog of the symbol attribute commands ("Select Symbol", the mode's filter,
// starting where the last one of the mode ended): false on Cancel.
bool symattr_choose_file(int dims, std::string* path);
