// Operations on files by name: delete, move, attributes, folders, and the search of a
// folder by pattern.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kernel_internal.h"
#include "kr/codepage.h"
#include "kr/handles.h"
#include "kr/paths.h"

using kr::fail;

namespace {

// The last part of a system path as given, in Linux form (for names made as spelled).
std::string given_last_part(LPCSTR path) {
    std::string full = kr::path_full(path);
    while (full.size() > 1 && kr::path_is_separator(full.back())) full.pop_back();
    // Either separator counts, so `C:\Docs\New.txt` gives `New.txt`. Trailing separators had to go
    // first, or the part after the last one would be empty.
    size_t last = full.find_last_of("/\\");
    return kr::cp1252_to_utf8(last == std::string::npos ? full : full.substr(last + 1));
}

// Resolves a name that must exist and looks at it (through a link when `follow`): 0, or
// why it cannot be had.
DWORD existing(LPCSTR name, kr::NativePath* np, struct stat* st, bool follow) {
    if (name == nullptr) return ERROR_INVALID_PARAMETER;
    *np = kr::path_resolve(name);
    if (np->error) return np->error;
    // With `follow` a link whose target is gone counts as not found; without it the link itself is
    // looked at, which is what deleting and moving act on.
    if (!np->exists || (follow ? stat(np->path.c_str(), st) : lstat(np->path.c_str(), st)) != 0)
        return np->parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    return 0;
}

// The claim of removing an existing file, held while it is removed or renamed so that no
// open that refuses that slips in meanwhile.
struct Removal {
    int fd = -1;
    ~Removal() { release(); }
    // Setting fd back to -1 lets MoveFileEx release early without the destructor closing the
    // descriptor a second time.
    void release() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

// 0, or the reason an existing file may not be removed or replaced now: it is
// read-only (unless `moving`), or an open of it does not share deleting.
DWORD claim_removal(const std::string& native, const struct stat& lst, bool moving, Removal* r) {
    if (S_ISLNK(lst.st_mode)) return 0;  // the link itself goes; nobody has a link open
    if (!moving && kr::is_read_only(lst)) return ERROR_ACCESS_DENIED;
    if (!S_ISREG(lst.st_mode)) return 0;
    r->fd = kr::share_probe_open(native);
    if (r->fd < 0) return 0;  // cannot be opened, so nobody's share mode can be read
    struct stat fst;
    // The probe opens by name, after the caller's lstat; only the same inode on the same device
    // proves that both saw one file.
    if (fstat(r->fd, &fst) != 0 || fst.st_ino != lst.st_ino || fst.st_dev != lst.st_dev)
        return ERROR_SHARING_VIOLATION;  // replaced while we looked
    return kr::share_removal(r->fd, false);
}

}  // namespace

BOOL DeleteFile(LPCSTR name) {
    kr::NativePath np;
    struct stat lst;
    if (DWORD why = existing(name, &np, &lst, false)) return fail(why);
    if (S_ISDIR(lst.st_mode)) return fail(ERROR_ACCESS_DENIED);
    Removal r;
    // The claim lives in `r` until the function returns, so it still holds during the unlink;
    // errno is translated before the destructor's close could change it.
    if (DWORD why = claim_removal(np.path, lst, false, &r)) return fail(why);
    if (unlink(np.path.c_str()) != 0) return fail(kr::error_from_errno(errno));
    kr::path_cache_forget(kr::native_parent(np.path));
    return TRUE;
}

BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileEx(from, to, 0); }

// Settles first what the target is: absent, the source itself under another spelling, or another
// file to replace. Then it claims the files involved and renames, with a copy as the way out
// between file systems.
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
    if (to == nullptr) return fail(ERROR_INVALID_PARAMETER);
    kr::NativePath src;
    struct stat slst;
    if (DWORD why = existing(from, &src, &slst, false)) return fail(why);
    kr::NativePath dst = kr::path_resolve(to);
    if (dst.error) return fail(dst.error);
    if (!dst.exists && !dst.parent_exists) return fail(ERROR_PATH_NOT_FOUND);

    std::string target = dst.path;
    struct stat dlst;
    bool replacing = false;
    if (dst.exists && lstat(dst.path.c_str(), &dlst) == 0) {
        // Moving `report.txt` to `REPORT.txt` can resolve to the existing file, so identity is
        // judged by inode and device. The target is then rebuilt from the spelling asked for, as
        // dst.path holds the resolved one.
        if (dlst.st_ino == slst.st_ino && dlst.st_dev == slst.st_dev) {
            // The same file under another spelling: only the letter case changes.
            target = kr::native_parent(dst.path) + "/" + given_last_part(to);
        } else {
            if (!(flags & MOVEFILE_REPLACE_EXISTING)) return fail(ERROR_ALREADY_EXISTS);
            if (S_ISDIR(dlst.st_mode) || S_ISDIR(slst.st_mode)) return fail(ERROR_ACCESS_DENIED);
            replacing = true;
        }
    }
    // Moving a file away deletes its old name: its opens must share that, but a
    // read-only file may still move.
    Removal rsrc, rdst;
    // `moving` is true for the source only: a read-only target still refuses to be replaced.
    if (DWORD why = claim_removal(src.path, slst, true, &rsrc)) return fail(why);
    if (replacing)
        if (DWORD why = claim_removal(dst.path, dlst, false, &rdst)) return fail(why);

    int rc;
    if (replacing) {
        rc = rename(src.path.c_str(), target.c_str());
    } else {
        // RENAME_NOREPLACE has the kernel refuse a target that appeared after the lookup above,
        // where a plain rename would overwrite it. EINVAL or ENOSYS means the flag is not
        // supported here, and the plain call is used.
        rc = renameat2(AT_FDCWD, src.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = rename(src.path.c_str(), target.c_str());
        // Mapped by hand because error_from_errno would turn EEXIST into ERROR_FILE_EXISTS.
        if (rc != 0 && errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
    }
    // A folder or a link does not qualify for copying and falls through to ERROR_NOT_SAME_DEVICE.
    if (rc != 0 && errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(slst.st_mode)) {
        // Another file system: copy, then remove the original.
        rsrc.release();
        rdst.release();
        // The last argument forbids overwriting unless a replacement was agreed above. The
        // original goes only after a complete copy; if its unlink fails, both files remain and the
        // call answers FALSE.
        if (!CopyFile(from, to, !replacing)) return FALSE;
        kr::path_cache_forget(kr::native_parent(target));
        if (unlink(src.path.c_str()) != 0) return fail(kr::error_from_errno(errno));
        kr::path_cache_forget(kr::native_parent(src.path));
        return TRUE;
    }
    if (rc != 0) return fail(kr::error_from_errno(errno));
    kr::path_cache_forget(kr::native_parent(src.path));
    kr::path_cache_forget(kr::native_parent(target));
    return TRUE;
}

DWORD GetFileAttributes(LPCSTR name) {
    kr::NativePath np;
    struct stat st;
    // Failure here is INVALID_FILE_ATTRIBUTES rather than FALSE, so fail() does not fit.
    if (DWORD why = existing(name, &np, &st, true)) {
        SetLastError(why);
        return INVALID_FILE_ATTRIBUTES;
    }
    return kr::attributes_of(st);
}

BOOL SetFileAttributes(LPCSTR name, DWORD attributes) {
    kr::NativePath np;
    struct stat st;
    if (DWORD why = existing(name, &np, &st, true)) return fail(why);
    if (S_ISDIR(st.st_mode)) return TRUE;  // folders carry no read-only mark here
    // Keeps the permission bits and drops the file type. Mode 0664 made read-only becomes 0444,
    // and clearing the mark then gives 0644: the group's write permission does not come back.
    mode_t mode = st.st_mode & 07777;
    // Read-only takes every write permission away; clearing it gives the owner's back.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    if (chmod(np.path.c_str(), mode) != 0) return fail(kr::error_from_errno(errno));
    return TRUE;
}

BOOL CreateDirectory(LPCSTR name, LPSECURITY_ATTRIBUTES) {
    if (name == nullptr) return fail(ERROR_INVALID_PARAMETER);
    kr::NativePath np = kr::path_resolve(name);
    if (np.error) return fail(np.error);
    if (np.exists) return fail(ERROR_ALREADY_EXISTS);
    if (!np.parent_exists) return fail(ERROR_PATH_NOT_FOUND);
    if (mkdir(np.path.c_str(), 0777) != 0)
        return fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : kr::error_from_errno(errno, false));
    kr::path_cache_forget(kr::native_parent(np.path));
    return TRUE;
}

BOOL RemoveDirectory(LPCSTR name) {
    kr::NativePath np;
    struct stat lst;
    if (DWORD why = existing(name, &np, &lst, false)) return fail(why);
    // The lstat in existing() means that a link to a folder is refused here too.
    if (!S_ISDIR(lst.st_mode)) return fail(ERROR_DIRECTORY);
    if (rmdir(np.path.c_str()) != 0) return fail(kr::error_from_errno(errno));
    kr::path_cache_forget(kr::native_parent(np.path));
    // The removed folder is forgotten as well as its parent, since it may have been searched
    // itself.
    kr::path_cache_forget(np.path);
    return TRUE;
}

// ---- Search by pattern

namespace {

// A finished snapshot of one search: FindFirstFile fills and sorts it, FindNextFile walks it by
// `next`, FindClose deletes it. Later changes in the folder do not show.
struct FindObject : kr::KernelObject {
    std::vector<WIN32_FIND_DATA> entries;
    size_t next = 0;
};

// Other kernel objects share this handle kind, so the type must be checked before the downcast.
FindObject* find_object(HANDLE h) {
    auto* obj = kr::handle_object<kr::KernelObject>(h);
    return (obj && obj->type == kr::KernelType::Find) ? static_cast<FindObject*>(obj) : nullptr;
}

// Wildcard match without regard to case: '*' any run, '?' one character.
bool wild_match(const char* p, const char* s) {
    // On a mismatch the last '*' takes one more character and matching resumes after it. With
    // `a*bc` on `abxbc`, the star first takes nothing, fails at `x`, then grows to `bx` and
    // matches.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        // A '*' in the pattern is kept out of the literal comparison, as a Linux file name may
        // contain one.
        if (*p == '?' || (*p != '*' && kr::cp1252_upper(static_cast<unsigned char>(*p)) ==
                                            kr::cp1252_upper(static_cast<unsigned char>(*s)))) {
            ++p, ++s;
        } else if (*p == '*') {
            star = p++;
            resume = s;
        } else if (star) {
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == '\0';
}

}  // namespace

// Splits the pattern into folder and name, reads the whole folder at once, and hands out the first
// match in sorted order.
HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data) {
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string pat(pattern);
    size_t cut = pat.find_last_of("/\\");
    std::string folder, name;
    if (cut != std::string::npos) {
        folder = pat.substr(0, cut + 1);
        name = pat.substr(cut + 1);
    } else if (kr::path_drive(pat)) {
        // `C:*.txt` searches the root of the drive, as folder `C:\` and name `*.txt`.
        folder = pat.substr(0, 2) + "\\";
        name = pat.substr(2);
    } else {
        folder = ".";
        name = pat;
    }
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Taken literally, `*.*` would miss names without a dot, such as `README`; in Win32 it means
    // every name.
    if (name == "*.*") name = "*";
    kr::NativePath np = kr::path_resolve(folder);
    struct stat st;
    if (np.error || !np.exists || stat(np.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(np.error ? np.error : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto* find = new FindObject;
    find->type = kr::KernelType::Find;
    if (DIR* dir = opendir(np.path.c_str())) {
        const bool root = np.path == "/";
        std::string name_cp;
        while (struct dirent* d = readdir(dir)) {
            const bool dots = std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0;
            if (dots && root) continue;
            // A name with characters outside Windows-1252 would come out with '?' in it and could
            // not be opened again, so it is left out; the length limit leaves room for the final
            // zero.
            if (!kr::utf8_to_cp1252(d->d_name, &name_cp) || name_cp.size() >= MAX_PATH) continue;
            if (!wild_match(name.c_str(), name_cp.c_str())) continue;
            std::string full = np.path + (root ? "" : "/") + d->d_name;
            struct stat est;
            // The lstat keeps a link with a missing target in the list; an entry that vanished
            // meanwhile fails both calls and is skipped.
            if (stat(full.c_str(), &est) != 0 && lstat(full.c_str(), &est) != 0) continue;
            WIN32_FIND_DATA fd = {};
            fd.dwFileAttributes = kr::attributes_of(est);
            fd.ftLastWriteTime = kr::filetime_from_timespec(est.st_mtim);
            fd.ftLastAccessTime = kr::filetime_from_timespec(est.st_atim);
            fd.ftCreationTime = fd.ftLastWriteTime;
            if (!S_ISDIR(est.st_mode)) {
                // The size is split in two halves: 5 GiB gives high 1 and low 1073741824. Folders
                // keep 0.
                fd.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(est.st_size) >> 32);
                fd.nFileSizeLow = static_cast<DWORD>(est.st_size);
            }
            std::memcpy(fd.cFileName, name_cp.c_str(), name_cp.size() + 1);
            find->entries.push_back(fd);
        }
        closedir(dir);
    }
    // readdir promises no order. Names that differ only in case, possible on Linux, are told apart
    // by strcmp so that their order is fixed too.
    std::sort(find->entries.begin(), find->entries.end(), [](const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
        std::string ua = kr::cp1252_upper(a.cFileName), ub = kr::cp1252_upper(b.cFileName);
        return ua != ub ? ua < ub : std::strcmp(a.cFileName, b.cFileName) < 0;
    });
    if (find->entries.empty()) {
        delete find;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    uint32_t h = kr::handle_new(HandleKind::Kernel, find);
    // Without a handle nobody could close the search, so it is deleted here.
    if (h == 0) {
        delete find;
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return INVALID_HANDLE_VALUE;
    }
    *data = find->entries[0];
    find->next = 1;
    SetLastError(NO_ERROR);
    return HANDLE(h);
}

BOOL FindNextFile(HANDLE handle, LPWIN32_FIND_DATA data) {
    FindObject* find = find_object(handle);
    if (find == nullptr || data == nullptr) return fail(ERROR_INVALID_HANDLE);
    // `next` stays at the end, so further calls give the same answer.
    if (find->next >= find->entries.size()) return fail(ERROR_NO_MORE_FILES);
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    FindObject* find = find_object(handle);
    if (find == nullptr) return fail(ERROR_INVALID_HANDLE);
    // The handle goes before the object, so that it does not lead to deleted memory.
    kr::handle_free(handle.v, HandleKind::Kernel);
    delete find;
    return TRUE;
}
