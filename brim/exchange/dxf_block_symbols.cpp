// Blocks of an imported DXF file written as symbol library files (see the header).
#include "exchange/dxf_block_symbols.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "core/app_record.h"
#include "kr/paths.h"
#include "store/object_header.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_files.h"
#include "win/kernel.h"

namespace {

// Takes an unsigned char because isalnum is undefined for negative values. Both callers rule out
// bytes from 0x80 up first, so the locale cannot add letters. Space and dot are not in the set.
bool symbol_char(unsigned char c) { return std::isalnum(c) != 0 || std::strchr("_-$~!#%&'@^(){}", c) != nullptr; }

// The whole file, or false when it cannot be read.
bool file_bytes(const std::string& path, std::string* out) {
    const std::string native = kr::path_resolve(path).path;
    if (native.empty()) return false;
    std::ifstream f(native, std::ios::binary);
    if (!f) return false;
    // Read in binary, so the comparison in make_any is byte for byte.
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

}  // namespace

// "Door 36-left" gives "DOOR_36-": capitals, an underscore for the space, cut at eight bytes.
// Different blocks can share a base; the number added by dxf_symbol_candidate tells them apart.
std::string dxf_symbol_base(const std::string& block) {
    std::string base;
    for (const char ch : block) {
        if (base.size() == 8) break;
        const auto c = static_cast<unsigned char>(ch);
        // Only ASCII letters and digits: a byte of a wider character is not one.
        base += c < 0x80 && symbol_char(c) ? static_cast<char>(std::toupper(c)) : '_';
    }
    // An empty name, or one made only of underscores and unusable characters, would say nothing,
    // so it becomes BLOCK.
    bool any = false;
    for (const char c : base) any = any || c != '_';
    return any ? base : std::string("BLOCK");
}

// The field may fill all five bytes without a terminator, hence the bound on i. ".sym" gives
// "SYM"; "SYMB" is too long and "SYM " holds a space, so both give the fallback whole rather than
// a shortened extension.
std::string dxf_symbol_extension(const char field[5], const char* fallback) {
    std::string ext;
    size_t i = field[0] == '.' ? 1 : 0;
    for (; i < 5 && field[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c >= 0x80 || !symbol_char(c) || ext.size() == 3) return fallback;
        ext += static_cast<char>(std::toupper(c));
    }
    return ext.empty() ? std::string(fallback) : ext;
}

// n = 0 is the plain name. After that the mark takes the place of the base's last characters when
// needed, to stay within eight: ENTRANCE with n = 12 becomes ENTRA~12, while DOOR becomes DOOR~12.
std::string dxf_symbol_candidate(const std::string& base, const std::string& extension, int n) {
    std::string name = base;
    if (n > 0) {
        const std::string mark = "~" + std::to_string(n);
        if (mark.size() > 5) return "";  // DOOR~9999 is the last one tried
        name = base.substr(0, 8 - mark.size()) + mark;
    }
    return name + "." + extension;
}

// A folder that cannot be used raises no error here: the reason is kept in unusable_ and make_any
// hands it back for every block. The index counts from 0 but the messages count from 1.
dxf_block_symbols::dxf_block_symbols(int folder_index, const char extension_field[5], const char extension3_field[5])
    : extension_(dxf_symbol_extension(extension_field)),
      extension3_(extension3_field != nullptr ? dxf_symbol_extension(extension3_field, "S3D") : std::string("S3D")) {
    if (folder_index < 0 || folder_index > 15) {
        unusable_ = "symbol folder " + std::to_string(folder_index + 1) + " does not exist";
        return;
    }
    folder_ = app->symbol_folders[folder_index];
    if (folder_.empty()) {
        unusable_ = "symbol folder " + std::to_string(folder_index + 1) + " is not set";
        return;
    }
    const kr::NativePath p = kr::path_resolve(folder_);
    if (!p.exists) {
        unusable_ = "symbol folder " + std::to_string(folder_index + 1) + " (" + folder_ + ") does not exist";
        return;
    }
    // The symbols shipped in the program's folder are the program's, shared by every
    // user: an import never writes there.
    const std::string program = app->program_folder[0] ? kr::path_resolve(app->program_folder).path : std::string();
    // The slash added to the prefix keeps a folder such as /opt/brim2 from counting as inside
    // /opt/brim. Both sides are resolved paths, so different spellings of one folder compare
    // equal.
    if (!program.empty() && (p.path == program || p.path.rfind(program + (program.back() == '/' ? "" : "/"), 0) == 0))
        unusable_ = "symbol folder " + std::to_string(folder_index + 1) + " is the program's own";
}

// Needs a folder that is not empty, because of back(); make_any turns away an unusable folder
// before any path is built.
std::string dxf_block_symbols::path_of(const std::string& name) const {
    return folder_ + (kr::path_is_separator(folder_.back()) ? "" : "\\") + name;
}

// Written once per block: further candidates for the same block reuse the file. Every way out of
// make_any must therefore move or drop it, or the next block would be saved with this one's
// objects.
bool dxf_block_symbols::write_temporary(int dims, const std::vector<object_id>& objects, const int32_t base[3]) {
    if (!temporary_.empty()) return true;
    // A name of this process that nothing in the folder has: the writer itself goes
    // through a file beside it, so even this one is never seen half-written.
    static int serial = 0;
    // Only a name already in use leads to another try; a failure of the writer ends the attempt at
    // once.
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = "~kr" + std::to_string(getpid()) + "-" + std::to_string(++serial) + ".tmp";
        if (kr::path_resolve(path_of(name)).exists) continue;
        const int16_t wrote = dims == 3 ? sym3_make_file(objects, base, folder_.c_str(), name.c_str())
                                        : sym_make_file(objects, base[0], base[1], folder_.c_str(), name.c_str());
        if (wrote != 0) return false;
        temporary_ = name;
        return true;
    }
    return false;
}

// The name is forgotten even when the delete fails, so the next block starts with a fresh file.
void dxf_block_symbols::drop_temporary() {
    if (!temporary_.empty()) DeleteFile(path_of(temporary_).c_str());
    temporary_.clear();
}

object_id dxf_block_symbols::make(const std::string& block, const std::vector<object_id>& objects, int32_t base_x,
                                  int32_t base_y, std::string* name, std::string* how) {
    const int32_t base[3] = {base_x, base_y, 0};
    return make_any(2, block, objects, base, name, how);
}

object_id dxf_block_symbols::make3(const std::string& block, const std::vector<object_id>& objects,
                                   const int32_t base[3], std::string* name, std::string* how) {
    return make_any(3, block, objects, base, name, how);
}

// Tries BASE, BASE~1, BASE~2 and so on until a name is free or its file already holds this very
// block, then loads the master from that file. Returns the master's id, or 0 with the reason in
// `how` and `name` empty.
object_id dxf_block_symbols::make_any(int dims, const std::string& block, const std::vector<object_id>& objects,
                                      const int32_t base_point[3], std::string* name, std::string* how) {
    // Hides the member on purpose: below, extension_ means the 3D extension when dims is 3. The
    // `this->` is needed because the new name is already in scope in its own initialiser.
    const std::string& extension_ = dims == 3 ? extension3_ : this->extension_;
    name->clear();
    if (!unusable_.empty()) {
        *how = unusable_;
        return 0;
    }
    const std::string base = dxf_symbol_base(block);
    // Has no limit of its own; it ends at n = 10000 at the latest, when dxf_symbol_candidate
    // returns an empty name.
    for (int n = 0;; ++n) {
        const std::string candidate = dxf_symbol_candidate(base, extension_, n);
        if (candidate.empty()) {
            drop_temporary();
            *how = "no free symbol name for " + base;
            return 0;
        }
        char plain[kSymNameMax + 1];
        // A candidate that sym_plain_name refuses or would change is skipped, so the name reported
        // is exactly the file's name.
        if (!sym_plain_name(candidate.c_str(), extension_.c_str(), plain) || plain != candidate) continue;
        if (taken_.count(candidate) != 0) continue;
        object_header* loaded = nullptr;
        if (sym_find_master(dims == 3 ? PAGE_SYMBOLS_3D : PAGE_SYMBOLS, 0, candidate.c_str(), &loaded) == 0) {
            // Remembered so that later blocks skip the name without searching the masters again.
            taken_.insert(candidate);
            continue;
        }
        if (!write_temporary(dims, objects, base_point)) {
            drop_temporary();
            *how = "the symbol file could not be written in " + folder_;
            return 0;
        }
        const std::string path = path_of(candidate);
        bool reused = false;
        if (kr::path_resolve(path).exists) {
            // Another symbol's file (any spelling of the name): kept, and used only when
            // it holds exactly this block.
            std::string mine, theirs;
            // A file that cannot be read counts as different. The temporary file is kept for the
            // next candidate.
            if (!file_bytes(path_of(temporary_), &mine) || !file_bytes(path, &theirs) || mine != theirs) continue;
            drop_temporary();
            reused = true;
        } else if (!MoveFileEx(path_of(temporary_).c_str(), path.c_str(), 0)) {
            // Taken between the look and the move: the next name.
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
            drop_temporary();
            *how = "the symbol file " + candidate + " could not be written in " + folder_;
            return 0;
        } else {
            // The move has used up the temporary file, so only its name is cleared. The new path
            // goes on the list that discard() deletes from.
            temporary_.clear();
            written_.push_back(path);
        }
        // Marked before the load, so a name whose file cannot be read back is not tried again for
        // another block.
        taken_.insert(candidate);
        const object_id master = dims == 3 ? sym3_load_master(0, folder_.c_str(), candidate.c_str(), 1, 0)
                                           : sym_load_master(0, folder_.c_str(), candidate.c_str(), 1, 0);
        if (master <= 0) {
            // Only a file written by this call is deleted, and pop_back removes the path just
            // added for it. A reused file was there before and stays.
            if (!reused) {
                DeleteFile(path.c_str());
                written_.pop_back();
            }
            *how = "the symbol file " + candidate + " could not be read back";
            return 0;
        }
        *name = candidate;
        *how = reused ? "already there with the same objects" : "written";
        return master;
    }
}

// Takes back the files this object wrote and returns how many were really deleted. Reused files
// were never listed, and taken_ is kept, so a later block does not get these names again.
int dxf_block_symbols::discard() {
    drop_temporary();
    int n = 0;
    for (const std::string& path : written_) n += DeleteFile(path.c_str()) ? 1 : 0;
    written_.clear();
    return n;
}
