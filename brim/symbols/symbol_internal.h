// What the symbol files' reader, writer and master code share inside brim/symbols.
#pragma once
#include <cstdint>

#include "store/object_header.h"
#include "symbols/symbol_files.h"

// The kinds and page kinds of one dimension (2D or 3D).
struct sym_dims {
    int dims;
    int16_t symbol_kind, group_kind, aux_kind;
    int16_t sym_page;        // symbol masters and every member read from a file
    int16_t nested_page;     // groups nested in symbols
    int16_t aux_typed_page;  // aux data read from a file
    int16_t group_page;      // groups made in the drawing
    int16_t aux_page;        // aux data made in the drawing
    const char* extension;
    const char* tag;
};
extern const sym_dims kSymDims2;
extern const sym_dims kSymDims3;

inline bool is_instance_kind(int kind, const sym_dims& d) {
    return kind == d.symbol_kind || kind == d.group_kind || kind == d.aux_kind;
}

// The last back-reference read by a load: its mark plus the base of its file.
int32_t sym_back_ref();
// Turns the attribute definition block of a symbol file into the master's record-list
// member: the master grows by that member and gets a new id. 0 or -99.
int sym_load_record_list(object_id* master, const symlib_file& file);
