// The attribute list of a symbol library file (see symbol_attr_list.cpp).
#pragma once
#include <cstddef>

#include "core/attr_def_cache.h"
#include "win32.h"

// Fills the drawing's cache from the file's text block (a path without a folder lies in
// the active symbol folder). 0, or -99 when the file cannot be read (the message shown).
int sym_read_attr_defs(const char* path, int reload);
// Splits a text block ("name|value" lines, Ctrl-Z at the end) into the cache's 16 slots:
// later lines are left out, names and values longer than their slots are cut.
void symattr_parse_block(const char* block, size_t size, attr_def_cache* cache);
// An entry as the dialog stores it: the name cut at its first blank or '|', both
// trimmed, the name upper-cased.
void symattr_clean_entry(char* name, char* value);
// Writes the file anew with this list (through a temporary file that takes the old one's
// place only when whole) and sets the attribute-list flag of its master head and of a
// loaded master of that name. 0 or -99 (the old file untouched).
int symattr_defs_rewrite(const char* folder, const char* name, const attr_def_cache& list);
extern "C" INT_PTR CALLBACK SymbolAttrDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
