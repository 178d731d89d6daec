// Pieces the kernel's files share among themselves; not part of the platform's
// interface.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "kr/files.h"
#include "win/kernel.h"
#include "win/types.h"

namespace kr {

// ---- errors.cpp
// The Win32 code of an errno value. ENOENT is "file not found" when the folder above
// exists and "path not found" otherwise.
DWORD error_from_errno(int err, bool parent_exists = true);
// Sets the last error and answers FALSE, for `return fail(...)`.
BOOL fail(DWORD code);

// ---- share.cpp: share modes of open files, held as advisory locks on the file itself
// (open file description locks, so two opens in one process conflict like two processes).
// Claims the access and the share denials of an open for as long as `fd` stays open:
// 0, or ERROR_SHARING_VIOLATION (and nothing claimed) when another open excludes it.
DWORD share_open(int fd, DWORD access, DWORD share);
// Claims the removal of a file (a delete, a move away, or with `replacing` a rewrite over
// it) until `fd` is closed: 0, or ERROR_SHARING_VIOLATION when an open of it does not
// share deleting (or, replacing, writing).
DWORD share_removal(int fd, bool replacing);
// Opens an existing file only to look at its share locks; -1 when it cannot be opened
// (then nothing can be told of its opens).
int share_probe_open(const std::string& native);

// ---- files.cpp
// A kernel object behind a HANDLE.
enum class KernelType : uint8_t { File, Find };
struct KernelObject {
    KernelType type;
};
struct RewriteState;
struct FileObject : KernelObject {
    int fd = -1;
    DWORD access = 0;
    bool written = false;           // the file's time is set from the driver clock on close
    DWORD write_error = 0;          // the error of a failed write (a rewrite then refuses to commit)
    std::string native;             // the Linux path it was opened by
    RewriteState* rewrite = nullptr;  // set for the temporary file of a whole-file rewrite
};
FileObject* file_object(HANDLE h);
HANDLE file_handle_new(int fd, DWORD access, const std::string& native);
// The attributes of a stat result.
DWORD attributes_of(const struct stat& st);
bool is_read_only(const struct stat& st);
// The mode of a new file that is not private: 0666 less the process's umask.
mode_t new_file_mode();
// Sets the file's modification time to the driver clock's now.
void stamp_now(int fd);
FILETIME filetime_from_timespec(const struct timespec& ts);
// The Linux folder part of a Linux path.
std::string native_parent(const std::string& native);

// ---- rewrite.cpp
void rewrite_close(FileObject* f);  // CloseHandle of a rewrite handle: abandon it
// A rewrite of a Linux path, a link there replaced or followed as `link` says. `mode`: -1
// keeps the old file's mode (a new file gets the usual one), else the mode to give;
// `mtime`, when not null, the time to give.
HANDLE rewrite_begin_native(const std::string& target, AtLink link, int mode, const struct timespec* mtime);
// The mode RewriteOptions give a new file (their mode, else mode_of's), or -1.
int options_mode(const RewriteOptions& options);
// Used by WriteFile: true once when the tests asked this rewrite to fail at a write.
bool rewrite_write_fails(FileObject* f);

// ---- ini.cpp: the profile engine on Linux paths
// The registry file, in the per-user folder.
std::string registry_file();
bool ini_lookup(const std::string& native, std::string_view section, std::string_view key,
                std::string* value);
// True when a section is named `path` or `path\...` (a registry key with subkeys).
bool ini_has_section_prefix(const std::string& native, std::string_view path);
// Sets a value; a null value deletes the key, a null key the section. Saved at once
// unless a batch is open. False with the last error when the file cannot be read or saved.
bool ini_write(const std::string& native, std::string_view section, const char* key, const char* value);
bool ini_add_section(const std::string& native, std::string_view section);

}  // namespace kr
