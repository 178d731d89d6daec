// Whole-file rewrites through a temporary file in the same folder, and CopyFile, which
// writes its copy the same way so that a failed copy never damages the file it replaces.
#include "kr/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel_internal.h"
#include "kr/handles.h"
#include "kr/paths.h"

namespace kr {

struct RewriteState {
    std::string target;  // the file replaced at commit (Linux form)
    std::string temp;    // the temporary file beside it
    int mode = -1;
    bool over_link = false;  // the target is a link, replaced itself
    bool keep_time = false;
    struct timespec mtime = {};
    RewriteStep inject = RewriteStep::None;
};

std::string rewrite_temp_prefix(const std::string& base) {
    // 255 bytes a name: a dot, the base, ".kr-" and 12 digits.
    constexpr size_t kBaseMax = 255 - 1 - 4 - 12;
    return "." + base.substr(0, kBaseMax) + ".kr-";
}

namespace {

RewriteStep g_fail_next = RewriteStep::None;
uint64_t g_commits = 0;

std::string temp_name_beside(const std::string& target) {
    size_t slash = target.find_last_of('/');
    std::string folder = target.substr(0, slash + 1);
    std::string base = target.substr(slash + 1);
    unsigned char r[6];
    if (getrandom(r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
        static unsigned counter = 0;
        unsigned v = static_cast<unsigned>(getpid()) * 2654435761u + ++counter;
        for (int i = 0; i < 6; ++i) r[i] = static_cast<unsigned char>(v >> (i * 5));
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5]);
    // Hidden, and named after the file it will become, so that a left-over one is
    // recognisable.
    return folder + rewrite_temp_prefix(base) + suffix;
}

// The name a rewrite must replace: with AtLink::Follow the file a link leads to, so that
// the link stays; with AtLink::Replace the name itself, a link there included
// (*over_link says so), so that what the link leads to is never touched.
bool final_target(const std::string& path, AtLink link, std::string* out, bool* over_link, DWORD* error) {
    *over_link = false;
    struct stat lst;
    if (lstat(path.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) {
        *out = path;
        return true;
    }
    if (link == AtLink::Replace) {
        *out = path;
        *over_link = true;
        return true;
    }
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        *error = ERROR_PATH_NOT_FOUND;  // a link to nothing: nowhere to write
        return false;
    }
    *out = real;
    std::free(real);
    return true;
}

// 0, or why an existing target may not be replaced now. With `claim`, the claim of
// replacing it is left open in *claim (-1 when there is nothing to claim). A link that
// is replaced itself has nothing to refuse: the file it leads to is not opened.
DWORD replace_refused(const std::string& target, bool over_link, int* claim) {
    if (claim) *claim = -1;
    if (over_link) return 0;
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return 0;
    if (S_ISDIR(st.st_mode) || is_read_only(st)) return ERROR_ACCESS_DENIED;
    int fd = share_probe_open(target);
    if (fd < 0) return 0;
    DWORD why = share_removal(fd, true);
    if (claim && why == 0) {
        *claim = fd;
    } else {
        close(fd);
    }
    return why;
}

// Gives a new file the owner, group and mode of the file it is to replace (or `mode`
// when that is not -1; a file that replaces nothing, or replaces a link, gets the mode of
// any new file and stays ours).
void take_place_of(int fd, const std::string& target, bool over_link, int mode) {
    struct stat old;
    const bool replacing = !over_link && stat(target.c_str(), &old) == 0;
    if (replacing) {
        // The owner can only be kept by its owner; the group by a member of it. What
        // cannot be kept stays ours, as on any new file.
        if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        }
    }
    mode_t m = mode >= 0 ? static_cast<mode_t>(mode) : replacing ? (old.st_mode & 07777) : new_file_mode();
    fchmod(fd, m);
}

void sync_folder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The steps of a commit after the writes; 0 or the error.
DWORD commit_steps(FileObject* f) {
    RewriteState* rw = f->rewrite;
    if (f->write_error) return f->write_error;
    take_place_of(f->fd, rw->target, rw->over_link, rw->mode);
    if (rw->keep_time) {
        struct timespec times[2] = {{0, UTIME_OMIT}, rw->mtime};
        futimens(f->fd, times);
    } else {
        stamp_now(f->fd);
    }
    if (rw->inject == RewriteStep::Flush) return ERROR_WRITE_FAULT;
    if (fsync(f->fd) != 0) return error_from_errno(errno);

    // The claim on the old file is held across the rename, so that no open refusing
    // it slips in between the check and the replacement.
    int claim = -1;
    DWORD why = replace_refused(rw->target, rw->over_link, &claim);
    if (why == 0 && rw->inject == RewriteStep::Rename) why = ERROR_ACCESS_DENIED;
    if (why == 0 && rename(rw->temp.c_str(), rw->target.c_str()) != 0) why = error_from_errno(errno);
    if (claim >= 0) close(claim);
    if (why) return why;
    sync_folder(native_parent(rw->target));
    path_cache_forget(native_parent(rw->target));
    return 0;
}

}  // namespace

// The mode the options give a new file, or -1 to take the replaced file's.
int options_mode(const RewriteOptions& o) {
    if (o.mode >= 0) return o.mode;
    if (o.mode_of == nullptr) return -1;
    NativePath np = path_resolve(o.mode_of);
    struct stat st;
    if (np.error || !np.exists || stat(np.path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 0666);
}

HANDLE rewrite_begin_native(const std::string& wanted, AtLink link, int mode, const struct timespec* mtime) {
    std::string target;
    DWORD error = 0;
    bool over_link = false;
    if (!final_target(wanted, link, &target, &over_link, &error)) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    if (DWORD why = replace_refused(target, over_link, nullptr)) {
        SetLastError(why);
        return INVALID_HANDLE_VALUE;
    }
    std::string temp = temp_name_beside(target);
    // Readable by nobody else while it is written: it gets its final mode at the commit.
    int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(error_from_errno(errno, false));
        return INVALID_HANDLE_VALUE;
    }
    share_open(fd, GENERIC_READ | GENERIC_WRITE, 0);  // nobody else has business in it
    HANDLE h = file_handle_new(fd, GENERIC_READ | GENERIC_WRITE, temp);
    if (h == INVALID_HANDLE_VALUE) {
        unlink(temp.c_str());
        return h;
    }
    auto* rw = new RewriteState;
    rw->target = target;
    rw->temp = temp;
    rw->mode = mode;
    rw->over_link = over_link;
    if (mtime) {
        rw->keep_time = true;
        rw->mtime = *mtime;
    }
    rw->inject = g_fail_next;
    g_fail_next = RewriteStep::None;
    file_object(h)->rewrite = rw;
    return h;
}

void rewrite_close(FileObject* f) {
    unlink(f->rewrite->temp.c_str());
    delete f->rewrite;
    f->rewrite = nullptr;
    f->written = false;
}

bool rewrite_write_fails(FileObject* f) {
    if (f->rewrite->inject != RewriteStep::Write) return false;
    f->rewrite->inject = RewriteStep::None;
    return true;
}

HANDLE rewrite_begin(LPCSTR path) { return rewrite_begin_with(path, RewriteOptions{}); }

BOOL rewrite_commit(HANDLE rewrite) {
    FileObject* f = file_object(rewrite);
    if (f == nullptr || f->rewrite == nullptr) return fail(ERROR_INVALID_HANDLE);
    DWORD why = commit_steps(f);
    if (why == 0) {
        delete f->rewrite;  // the temporary file is the file now
        f->rewrite = nullptr;
        f->written = false;
        ++g_commits;
    }
    CloseHandle(rewrite);  // after a failure this removes the temporary file
    if (why) return fail(why);
    return TRUE;
}

BOOL rewrite_file_with(LPCSTR path, const void* data, size_t size, const RewriteOptions& options) {
    HANDLE h = rewrite_begin_with(path, options);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD done = 0;
        if (!WriteFile(h, p, chunk, &done, nullptr)) {
            DWORD why = GetLastError();
            CloseHandle(h);
            return fail(why);
        }
        p += done;
        size -= done;
    }
    return rewrite_commit(h);
}

bool file_holds_native(const std::string& native, const void* data, size_t size) {
    int fd = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) == size;
    const char* want = static_cast<const char*>(data);
    char buf[65536];
    size_t at = 0;
    while (same) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            same = n == 0 && at == size;
            break;
        }
        const size_t got = static_cast<size_t>(n);
        same = got <= size - at && std::memcmp(buf, want + at, got) == 0;
        at += got;
    }
    close(fd);
    return same;
}

bool file_holds(LPCSTR path, const void* data, size_t size) {
    if (path == nullptr) return false;
    NativePath p = path_resolve(path);
    return p.error == 0 && p.exists && file_holds_native(p.path, data, size);
}

BOOL rewrite_file(LPCSTR path, const void* data, size_t size) {
    return rewrite_file_with(path, data, size, RewriteOptions{});
}

void rewrite_fail_next(RewriteStep step) { g_fail_next = step; }

uint64_t rewrite_count() { return g_commits; }

BOOL replace_file_with(LPCSTR from, LPCSTR to, const RewriteOptions& options) {
    if (from == nullptr || to == nullptr) return fail(ERROR_INVALID_PARAMETER);
    NativePath src = path_resolve(from);
    if (src.error) return fail(src.error);
    if (!src.exists) return fail(src.parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    NativePath dst = path_resolve(to);
    if (dst.error) return fail(dst.error);
    if (!dst.exists && !dst.parent_exists) return fail(ERROR_PATH_NOT_FOUND);
    std::string target;
    DWORD why = 0;
    bool over_link = false;
    if (!final_target(dst.path, options.link, &target, &over_link, &why)) return fail(why);
    const int mode = options_mode(options);
    int fd = open(src.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno == ELOOP ? ERROR_ACCESS_DENIED : error_from_errno(errno));
    struct stat fst, tst;
    if (fstat(fd, &fst) != 0 || !S_ISREG(fst.st_mode) ||
        (!over_link && stat(target.c_str(), &tst) == 0 && S_ISDIR(tst.st_mode))) {
        close(fd);
        return fail(ERROR_ACCESS_DENIED);
    }
    take_place_of(fd, target, over_link, mode);
    int claim = -1;
    why = replace_refused(target, over_link, &claim);
    if (why == 0 && rename(src.path.c_str(), target.c_str()) != 0)
        why = errno == EXDEV ? ERROR_NOT_SAME_DEVICE : error_from_errno(errno);
    if (claim >= 0) close(claim);
    close(fd);
    if (why) return fail(why);
    sync_folder(native_parent(target));
    path_cache_forget(native_parent(target));
    path_cache_forget(native_parent(src.path));
    return TRUE;
}

BOOL replace_file(LPCSTR from, LPCSTR to, int mode) {
    RewriteOptions options;
    options.link = AtLink::Follow;
    options.mode = mode;
    return replace_file_with(from, to, options);
}

HANDLE rewrite_begin_with(LPCSTR path, const RewriteOptions& options) {
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    NativePath np = path_resolve(path);
    if (np.error || (!np.exists && !np.parent_exists)) {
        SetLastError(np.error ? np.error : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return rewrite_begin_native(np.path, options.link, options_mode(options), nullptr);
}

HANDLE rewrite_begin_mode(LPCSTR path, int mode) {
    RewriteOptions options;
    options.link = AtLink::Follow;
    options.mode = mode;
    return rewrite_begin_with(path, options);
}

}  // namespace kr

BOOL kr::copy_file_with(LPCSTR from, LPCSTR to, BOOL fail_if_exists, const RewriteOptions& options) {
    if (from == nullptr || to == nullptr) return kr::fail(ERROR_INVALID_PARAMETER);
    HANDLE src = CreateFile(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, HANDLE());
    if (src == INVALID_HANDLE_VALUE) return FALSE;
    kr::FileObject* sf = kr::file_object(src);
    kr::NativePath dst = kr::path_resolve(to);
    DWORD why = dst.error;
    struct stat sst, dst_st;
    fstat(sf->fd, &sst);
    if (why == 0 && !dst.exists && !dst.parent_exists) why = ERROR_PATH_NOT_FOUND;
    if (why == 0 && dst.exists && fail_if_exists) why = ERROR_FILE_EXISTS;
    if (why == 0 && dst.exists && stat(dst.path.c_str(), &dst_st) == 0 && dst_st.st_ino == sst.st_ino &&
        dst_st.st_dev == sst.st_dev)
        why = ERROR_SHARING_VIOLATION;  // a file cannot be copied onto itself
    if (why) {
        CloseHandle(src);
        return kr::fail(why);
    }
    // The copy has the source's mode unless the options give one.
    const int given = kr::options_mode(options);
    HANDLE out = kr::rewrite_begin_native(dst.path, options.link, given >= 0 ? given : static_cast<int>(sst.st_mode & 07777),
                                          &sst.st_mtim);
    if (out == INVALID_HANDLE_VALUE) {
        why = GetLastError();
        CloseHandle(src);
        return kr::fail(why);
    }
    static char buffer[65536];
    for (;;) {
        DWORD got = 0, put = 0;
        if (!ReadFile(src, buffer, sizeof buffer, &got, nullptr)) {
            why = GetLastError();
            break;
        }
        if (got == 0) break;
        if (!WriteFile(out, buffer, got, &put, nullptr)) {
            why = GetLastError();
            break;
        }
    }
    CloseHandle(src);
    if (why) {
        CloseHandle(out);
        return kr::fail(why);
    }
    return kr::rewrite_commit(out);
}

BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL fail_if_exists) {
    return kr::copy_file_with(from, to, fail_if_exists, kr::RewriteOptions{});
}
