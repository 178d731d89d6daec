// The value dialog of symbol text attributes, the edit command and the report.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kro_records.h"
#include "store/object_header.h"
#include "symbols/symbol_commands.h"

// The name of an instance's symbol ("" when its master cannot be read).
std::string symattr_instance_symbol(const object_header* instance);
// The whole objects of the current selection (entries of selected vertices left out), in
// selection order.
std::vector<int32_t> symattr_selected_objects();
// Whether a value suits a field type: 1 currency (" 0123456789.,$"), 2 numeric
// (" 0123456789.,+-"), anything else alphanumeric.
bool symattr_value_fits(int16_t field_type, const char* value);
// The value dialog (SYMBOL_TEXT_ENTRY) for one definition: 0 on OK with the offsets and
// the text (at most 31 characters) changed, -1 on Cancel.
int symattr_edit_entry(const char* symbol, const KRO_ATTRIBUTE_DISPLAY* def, int32_t offsets[2], char* text);
// The text-location pick: the symbol `name` of `folder` alone at the origin in a new
// window (fitted to it when `zoom`; `frame`, when given, a rectangle x1 y1 x2 y2 relative
// to the cursor); 1 with the picked point, 0 after Esc or a failure ("Nothing selected"
// shown). The window is closed again.
int symattr_pick_location(const char* folder, const char* name, int32_t point[2], int zoom, const int32_t* frame);
// The report: one line per value node, in list order, of a symbol instance whose master
// has definitions: the master's name, then ",name,value" per definition, then CR LF.
std::string symattr_report_text();
// Where the report of the current drawing goes: its path with ".TXT" for its extension.
std::string symattr_report_path();
// Rewrites a 2D library file with a new definition-record block (the header length 60 +
// 160 x count), keeping the rest of the file: 0, or -99 with the old file untouched.
int symattr_defs_write_file(const char* folder, const char* name, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs);
