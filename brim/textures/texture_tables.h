// The line and area texture tables of the program folder (CAD.LTX, CAD.ATX): fixed-size
// records without a header, shared by every drawing and user, and the drawing's current
// texture that they feed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct krd;

inline constexpr int kLtxRecordSize = 119;
inline constexpr int kAtxRecordSize = 57;

// One line texture: a symbol repeated along lines.
struct ltx_record {
    int16_t in_use;        // 1 in use, 0 deleted
    char name[13];
    char symbol_file[14];  // the ".SYM" file holding the texture symbol
    int16_t scale;         // hundredths
    int16_t spacing;       // 0 even, 1 random
    char description[21];
    char folder[65];       // a leading "." stands for the program folder
};

// One area texture: a line texture (or "hatch") laid in rows.
struct atx_record {
    int16_t in_use;
    char name[13];
    char texture[13];
    int16_t spacing;       // 0 even, 1 random, 2 semi-random
    int32_t row_spacing;   // drawing units
    int16_t angle;         // hundredths of a degree
    char description[21];
};

// Little-endian field by field; the buffers hold a whole record.
void ltx_encode(const ltx_record& r, uint8_t* out);
ltx_record ltx_decode(const uint8_t* in);
void atx_encode(const atx_record& r, uint8_t* out);
atx_record atx_decode(const uint8_t* in);

// The drawing's current texture: the line and area texture names, where its symbol is
// read from, and whether it is plain hatching.
struct texture_current {
    char line_name[13];
    char line_name_copy[13];
    char area_name[13];
    char symbol_file[14];
    char symbol_folder[260];
    int16_t hatch;  // 1 hatching, 0 a symbol
};
// The current drawing's (a process-wide one while no drawing is open).
texture_current* texture_current_get();
// Forgets what a closed drawing kept.
void texture_current_forget(const krd* drawing);

// The table read: CAD.LTX (kind 1) or CAD.ATX (kind 2), the user's own copy in their
// folder when they have one, else the one the program ships in its folder.
std::string texture_table_path(int kind);
// The user's own copy, which every change of a table writes whole.
std::string texture_table_user_path(int kind);

// Finds an in-use line texture (the name is upper-cased in place): 1 found, 0 not in
// the table, -98 the table cannot be opened. Found: the symbol folder (a leading "."
// expanded) becomes the drawing's texture symbol folder.
int16_t ltx_find(char* name, char* symbol_file, int16_t* scale, int16_t* spacing);
// Finds an in-use area texture, case ignored: 0 found, -99 not in the table, -98 the
// table cannot be opened.
int16_t atx_find(const char* name, char* texture, int16_t* spacing, int32_t* row_spacing, int16_t* angle);
// Rewrites table `kind` (1 line, 2 area) without its deleted records: 0, or -99 with
// the table left as it was.
int16_t texture_table_compact(int16_t kind);
// Makes a line texture (or "HATCH") current: 1 done, 0 not found or no table.
int16_t texture_select(char* name);
// Appends a line texture typed in the new line texture dialog and makes it current: 1
// added, 0 declined (no table wanted) or failed.
int16_t ltx_append(const char* name, const char* symbol_file, double scale, int16_t spacing,
                   const char* description);
// The rows of the list dialogs (tab-separated, names and descriptions in the table's own
// case; the dialogs show them in lower case) and back.
int16_t ltx_list_load(std::vector<std::string>* rows);
int16_t ltx_list_write(const std::vector<std::string>& rows);
int16_t atx_list_load(std::vector<std::string>* rows);
int16_t atx_list_write(const std::vector<std::string>& rows);
// One row of each list from a record.
std::string ltx_row(const ltx_record& r);
std::string atx_row(const atx_record& r);
// A symbol folder as the table keeps it, made usable: a leading "." is the program folder.
std::string texture_folder_expand(const char* stored);
// A folder as the table keeps it: one inside the program folder as "." and the rest, so
// that it fits the field and follows the program when it moves.
std::string texture_folder_store(const char* folder);
