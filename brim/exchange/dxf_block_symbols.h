// Blocks of an imported DXF file written as symbol library files.
//
// A block name is any text of the other program; a symbol is an 8.3 file in one of the
// user's symbol folders. The name is made safe here (letters, digits and the symbol
// name's own punctuation, at most eight characters, never a separator or a dot), and a
// file of that name that is already there is never replaced: when it holds exactly what
// the block would be written as it is used as it is, otherwise the block takes the next
// free numbered name ("DOOR~1"). Files are written whole through the symbol library's
// writer under a temporary name and then moved to their name only when that name is
// still free, so nothing half-written and nothing replaced is ever left in the folder.
// The program's own folder (its shipped symbols) is never written.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "store/objid.h"

// The block name as a symbol base name: upper case, at most 8 characters from
// A-Z 0-9 _ - $ ~ ! # % & ' @ ^ ( ) { }; anything else becomes '_'; "BLOCK" for a name
// with nothing left.
std::string dxf_symbol_base(const std::string& block);
// The extension of the options' field (".sym"): its 1-3 characters upper-cased, or
// "SYM" when the field holds anything a symbol name cannot.
std::string dxf_symbol_extension(const char field[5], const char* fallback = "SYM");
// The n-th name tried for a base: n 0 the base itself, else the base cut to leave room
// for "~n". "" when n cannot fit.
std::string dxf_symbol_candidate(const std::string& base, const std::string& extension, int n);

class dxf_block_symbols {
public:
    // The symbol folder `folder_index` (0-15) of the program and the extension field.
    // The 3D field (".s3d") names the extension of blocks of 3D objects ("S3D" without one).
    dxf_block_symbols(int folder_index, const char extension_field[5], const char extension3_field[5] = nullptr);
    // Empty when symbols can be written; else why not (for the log).
    const std::string& unusable() const { return unusable_; }
    const std::string& folder() const { return folder_; }

    // Writes the objects (around the base point) as the symbol of `block` and loads its
    // master: the master id, with the file's name in *name and what happened in *how
    // ("written", "already there"); 0 with the reason in *how when it could not be made.
    object_id make(const std::string& block, const std::vector<object_id>& objects, int32_t base_x, int32_t base_y,
                   std::string* name, std::string* how);
    // The same for a block of 3D objects: a 3D symbol file around a 3D base point.
    object_id make3(const std::string& block, const std::vector<object_id>& objects, const int32_t base[3],
                    std::string* name, std::string* how);
    // Removes every file this import wrote (the import failed): how many.
    int discard();
    const std::vector<std::string>& written() const { return written_; }

private:
    std::string path_of(const std::string& name) const;
    object_id make_any(int dims, const std::string& block, const std::vector<object_id>& objects,
                       const int32_t base[3], std::string* name, std::string* how);
    bool write_temporary(int dims, const std::vector<object_id>& objects, const int32_t base[3]);
    void drop_temporary();

    std::string folder_, extension_, extension3_, unusable_;
    std::string temporary_;             // the name of the file being made, "" when none
    std::set<std::string> taken_;       // names this import gave or found loaded
    std::vector<std::string> written_;  // paths of the files this import wrote
};
