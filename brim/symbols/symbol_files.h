// Symbol library files (.SYM 2D, .S3D 3D), symbol and group masters, and instances.
//
// A library file holds one symbol: a 32-byte text header, an optional block (attribute
// names and values as text, or attribute definition records), the nested-master count,
// the symbol's member count and master head, then its member records, each group or aux
// instance followed by the master it uses (or a back-reference to it). The layout is
// written down byte by byte in docs/design.md, "Symbol library files".
//
// A file is read whole into memory and parsed there; every count and length read from it
// is checked against what is left of the file and against the store's limits, so a
// damaged file is refused with a message and leaves nothing behind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/object_header.h"
#include "store/objid.h"
#include "store/symbol_masters.h"

inline constexpr int kSymHeaderBytes = 32;
inline constexpr int kSymOldHeaderBytes = 22;
inline constexpr int kNestListEntries = 500;
inline constexpr int kSymProgramVersion = 2000;

// ---- Names ----------------------------------------------------------------------------
// A symbol name as a file name: a plain 8.3 name (no folder, no drive, no "..", base of
// 1-8 and extension of 0-3 characters of letters, digits and _ - $ ~ ! # % & ' @ ^ ( ) { }),
// upper-cased, with `extension` ("SYM" or "S3D") added when it has none. False (and `out`
// empty) for anything else. Names read from files pass this before they reach a path.
bool sym_plain_name(const char* name, const char* extension, char out[kSymNameMax + 1]);

// ---- Files ------------------------------------------------------------------------------
// A library file read into memory and the position of its reader.
struct symlib_file {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    int32_t header_length = 0;
    int32_t block_start = 0;  // 32 (22 for old files) when a block is present, else 0
    int16_t block_kind = 0;   // 1 text block, 2 definition records, 0 none
    int32_t smallest_unit = 0;
    int16_t design_unit = 0;
    int16_t version = 0;      // version x 100
    int16_t dims = 2;
    int32_t nest_base = 0;    // added to the marks of this file's nested masters
    char folder[260] = {};    // where nested symbols are looked for
    bool current_layout() const { return smallest_unit > 0; }
};

// The active symbol folder of the current drawing's settings (the template's while no
// drawing is open): its number 0-15, and its path.
int sym_active_folder_index();
const char* sym_active_folder();
// Where a symbol file the user makes is offered (260 bytes): the active symbol folder
// when the user may write there, else the first symbol folder the user may write in
// (searched ones first; with the shipped settings the one in the per-user folder), else
// the drawing's or the per-user folder; never the program's own library.
void sym_user_folder(char* out);

// Reads folder + "\" + name (or the name from the first enabled symbol folder that
// holds it) and checks its header. 0, or -99 with the text to show in
// symlib_last_message() (empty when the file could not be opened). `dims` is 2 or 3: the file must match.
int16_t symlib_open(const char* folder, const char* name, int dims, symlib_file* out);
// Checks a header already in `f.bytes` (the part of symlib_open after reading): 0, or the
// message number that refuses it.
int symlib_check_header(symlib_file* f);
const char* symlib_last_message();

// ---- Masters ------------------------------------------------------------------------------
// Loads a master: nested kind 0 a symbol by name from its library file (an already
// loaded master of that name is returned at once). The master id, or -990.
object_id sym_load_master(int nested_kind, const char* folder, const char* name, int depth, int show);
object_id sym3_load_master(int nested_kind, const char* folder, const char* name, int depth, int show);
// Loads a symbol master from bytes already in memory (tests and the fuzz target): the
// same checks and results as a load from a file named `name`.
object_id sym_load_master_bytes(const std::vector<uint8_t>& bytes, const char* folder, const char* name, int dims,
                                int show);

// Finds masters on pages of `page_kind`: mode 0 by name (without regard to case) into
// *record; mode 1 clears the load mark of every master there; mode 2 the master whose
// load mark equals the last back-reference read (its mark plus the file's base). 0, or -99 when modes 0 and 2 find nothing.
int sym_find_master(int page_kind, int mode, const char* name, object_header** record);
int sym3_find_master(int page_kind, int mode, const char* name, object_header** record);

// Every instance that uses the symbol `name`: with a new id, pointed at it (nested ones
// inside group masters too) and its extents recomputed.
void sym_repoint_instances(const char* name, int colour, object_id new_id);

// ---- Writing ----------------------------------------------------------------------------------
// Writes a library file folder + "\" + name from the objects: through a temporary file
// renamed over the old one, so a failure leaves any old file whole. 0 or -99.
int16_t sym_make_file(const std::vector<object_id>& objects, int32_t base_x, int32_t base_y, const char* folder,
                      const char* name);
int16_t sym3_make_file(const std::vector<object_id>& objects, const int32_t base[3], const char* folder,
                       const char* name);
// Writes a loaded symbol master back to a library file folder + "\" + name (its members
// as stored, nested group and aux masters after their instances), adding the masters of
// its symbol instance members to `nested` (at most kSymExportNestedMax). 0 or -99.
inline constexpr int kSymExportNestedMax = 99;
int16_t sym_export_file(object_id master, const char* folder, const char* name, std::vector<object_id>* nested);
// Makes a group master (page kind 1000, 3D 11000) of copies of the objects relative to
// the base point: its id, or -990 (message 3000 + 3150 shown; nothing is left behind).
object_id grp_make(const std::vector<object_id>& objects, int32_t base_x, int32_t base_y);
object_id grp3_make(const std::vector<object_id>& objects, const int32_t base[3]);

// ---- Commands ------------------------------------------------------------------------------
// Make Symbol (kind 0) and Make Group (1) from the current selection: the base point, for
// a symbol the save dialog, then the symbol file or group master and one instance in
// place of the objects. A symbol remade under a loaded name gets its new master loaded
// before the old one goes, so that a failure leaves every instance its old master.
int32_t sym_make_cmd(int16_t kind);
int32_t sym3_make_cmd(int16_t kind);
// Export: the masters of the selected symbol instances (and of the symbols nested in
// them) written back to library files, each through the save dialog.
int32_t sym_export_cmd();
// One master exported through the save dialog (the instance, when given, is shown
// highlighted meanwhile): 1 when the caller may go on, 0 after a cancel or a failure
// (message 3043 shown, no file left).
int sym_export_master(object_id master, object_id instance, std::vector<object_id>* nested);
// The symbol save dialog (template SYMBOLSAVEX, hook savesymdlg) for `dims` 2 or 3. An
// empty `name` on entry marks a new symbol: the name chosen is made an upper-case 8.3
// name with the mode's extension and refused when the selection nests it; a given name
// (export) is offered as it is. Folder and name on return; 0, or -98 when cancelled.
int16_t sym_save_dialog(char* folder, char* name, int dims);
// 1 (message 3158 shown) when the selection holds an instance of the named symbol at any
// depth, so that a symbol never contains itself; else 0.
int sym_selection_nests_name(const char* name);
