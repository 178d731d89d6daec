// The one path grammar of the system.
//
// Inside the system paths are Windows-1252 text in the form the user or a file gave
// them: '/' and '\' both separate parts; a path is absolute when it starts with a
// separator or with a drive ("C:"); a drive maps to a Linux folder through the
// registry file (section Drives, C=/ unless it says otherwise), so C:\home\u\plan.zrd
// is /home/u/plan.zrd. A path keeps its spelling wherever it is shown; only at the
// edge is it turned into the Linux path of the file it names, where each part that
// does not exist as spelled is found without regard to letter case.
#pragma once
#include <string>
#include <string_view>

#include "win/types.h"

namespace kr {

bool path_is_separator(char c);
// The drive letter (upper case) when the path starts with one and a colon, else 0.
char path_drive(std::string_view path);
bool path_is_absolute(std::string_view path);

// The absolute, lexically normalised form of a path, as GetFullPathName gives it: a
// relative path joins the current folder; "." parts go and ".." parts take the part
// before them away (never above the root); the separator is the path's own first one
// (the current folder's for a relative path). A drive without a separator after it
// ("C:x") counts from the drive's root.
std::string path_full(std::string_view path);

// A name within a folder: the folder's own separator joins them (its first one; without
// one, '\\' after a drive and '/' otherwise), and none is added where the folder ends in
// one. An empty name gives the folder with a separator at its end; an empty folder gives
// the name alone.
std::string path_join(std::string_view folder, std::string_view name);

// The Linux file a path names.
struct NativePath {
    std::string path;             // Linux form, UTF-8
    bool exists = false;          // the whole path exists
    bool parent_exists = false;   // every folder above the last part exists
    DWORD error = 0;              // non-zero: the path cannot name a file (and `path` is empty)
};
NativePath path_resolve(std::string_view path);
// The Linux form of a path, or "" with the last error set (ERROR_PATH_NOT_FOUND,
// ERROR_INVALID_NAME).
std::string path_native(std::string_view path);
// The system's spelling of a Linux path (Windows-1252; '?' for what it cannot spell).
std::string path_from_native(std::string_view native);

// The Linux folder of a drive letter; "" when the drive is not mapped.
std::string path_drive_folder(char drive);

// The user named this existing file as spelled: where its folder holds other names that
// differ from it only in letter case, the same name in any case means this one from now
// on (the system upper-cases names it passes on).
void path_note_spelling(std::string_view path);
// True when the path names a plain file (not a folder, pipe, socket or device).
bool path_is_plain_file(std::string_view path);
// The file URL of an absolute Linux path ("file:///..."), each byte outside letters,
// digits, "/", "-", ".", "_" and "~" written as %XX.
std::string file_url(std::string_view native);
// The Linux path of a file URL made so (its "#part" left off), or "" when `url` is none.
std::string file_url_path(std::string_view url);
// True when the path itself (not through a link) is a plain file of this user with no
// other name.
bool path_is_own_file(std::string_view path);
// True when the file `path` names (existing or not) lies directly in `folder`, however
// either is spelled or reached.
bool path_in_folder(std::string_view path, std::string_view folder);
// Drops what the lookup cache knows of one Linux folder; file operations call it after
// they create, rename or delete something there.
void path_cache_forget(const std::string& native_folder);

}  // namespace kr
