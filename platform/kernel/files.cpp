// File handles: CreateFile and the calls on an open file.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "kernel_internal.h"
#include "kr/clock.h"
#include "kr/files.h"
#include "kr/folders.h"
#include "kr/handles.h"
#include "kr/paths.h"

namespace kr {

FileObject* file_object(HANDLE h) {
    auto* obj = handle_object<KernelObject>(h);
    return (obj && obj->type == KernelType::File) ? static_cast<FileObject*>(obj) : nullptr;
}

HANDLE file_handle_new(int fd, DWORD access, const std::string& native) {
    auto* f = new FileObject;
    f->type = KernelType::File;
    f->fd = fd;
    f->access = access;
    f->native = native;
    uint32_t h = handle_new(HandleKind::Kernel, f);
    if (h == 0) {
        close(fd);
        delete f;
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return INVALID_HANDLE_VALUE;
    }
    return HANDLE(h);
}

bool is_read_only(const struct stat& st) { return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

DWORD attributes_of(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return is_read_only(st) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

mode_t new_file_mode() {
    static const mode_t mask = [] {
        mode_t m = umask(022);
        umask(m);
        return m;
    }();
    return 0666 & ~mask;
}

void stamp_now(int fd) {
    int64_t ms = clock_file_stamp_ms();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = ms / 1000;
    times[1].tv_nsec = (ms % 1000) * 1000000;
    futimens(fd, times);
}

FILETIME filetime_from_timespec(const struct timespec& ts) {
    // 100-nanosecond steps since 1601-01-01.
    uint64_t v = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + ts.tv_nsec / 100;
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

}  // namespace kr

using kr::fail;

namespace {

bool g_fail_next_close = false;

HANDLE fail_handle(DWORD code) {
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

// One attempt of CreateFile; `retry` is set when the file changed under us (created or
// replaced between the look and the open) and the attempt should be made again.
HANDLE open_once(LPCSTR name, DWORD access, DWORD share, DWORD creation, DWORD flags, bool* retry) {
    *retry = false;
    kr::NativePath np = kr::path_resolve(name);
    if (np.error) return fail_handle(np.error);
    // Private files (temporary and work files, and everything in the per-user temporary
    // folder) are the user's alone; they and lock files are never opened through a link
    // and never taken over from someone else.
    const bool private_file = (flags & FILE_ATTRIBUTE_TEMPORARY) || kr::in_temp_dir(np.path);
    const bool no_link = private_file || (flags & FILE_FLAG_OPEN_REPARSE_POINT);
    struct stat st;
    bool exists = np.exists && stat(np.path.c_str(), &st) == 0;
    if (np.exists && !exists && !no_link) return fail_handle(ERROR_FILE_NOT_FOUND);  // a dangling link
    if (exists) {
        if (S_ISDIR(st.st_mode)) return fail_handle(ERROR_ACCESS_DENIED);
        if (creation == CREATE_NEW) return fail_handle(ERROR_FILE_EXISTS);
        const bool writes = (access & GENERIC_WRITE) || creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING;
        if (writes && kr::is_read_only(st)) return fail_handle(ERROR_ACCESS_DENIED);
    } else if (!np.exists) {
        if (creation == OPEN_EXISTING || creation == TRUNCATE_EXISTING)
            return fail_handle(np.parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        if (!np.parent_exists) return fail_handle(ERROR_PATH_NOT_FOUND);
    }
    const bool creating = !np.exists;
    // Emptying an existing file needs a writable descriptor even when the caller only reads.
    const bool writable = (access & GENERIC_WRITE) || creation == CREATE_ALWAYS;
    // Not blocking, so that a pipe planted under a file's name cannot hold the open up;
    // only plain files are taken (below).
    int oflags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (writable ? O_RDWR : O_RDONLY);
    if (no_link) oflags |= O_NOFOLLOW;
    // Every new file is made here and now, never taken over from someone else.
    if (creating) oflags |= O_CREAT | O_EXCL;
    mode_t mode = private_file ? 0600 : 0666;
    if (flags & FILE_ATTRIBUTE_READONLY) mode &= 0444;
    int fd = open(np.path.c_str(), oflags, mode);
    if (fd < 0) {
        int err = errno;
        if (err == EEXIST && creation != CREATE_NEW) {
            *retry = true;  // made by someone else just now: open it as existing
            return INVALID_HANDLE_VALUE;
        }
        if (err == ENOENT && !creating) {
            *retry = true;  // gone just now
            return INVALID_HANDLE_VALUE;
        }
        if (no_link && err == ELOOP) return fail_handle(ERROR_ACCESS_DENIED);  // a planted link
        return fail_handle(kr::error_from_errno(err, np.parent_exists || np.exists));
    }
    if (creating) kr::path_cache_forget(kr::native_parent(np.path));
    struct stat fst;
    fstat(fd, &fst);
    if (!S_ISREG(fst.st_mode)) {
        close(fd);  // a pipe, socket or device is no file of the system
        return fail_handle(ERROR_ACCESS_DENIED);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (no_link && !creating && (fst.st_nlink != 1 || (private_file && fst.st_uid != geteuid()))) {
        close(fd);  // another name of someone's file, or a file someone else made
        return fail_handle(ERROR_ACCESS_DENIED);
    }
    // A left-over private file of our own that others could read is closed to them again.
    if (private_file && !creating && (fst.st_mode & 077) != 0) fchmod(fd, fst.st_mode & 0700);
    DWORD conflict = kr::share_open(fd, access, share);
    if (conflict) {
        close(fd);
        return fail_handle(conflict);
    }
    // The name must still lead to what we opened, or the claims were made on a file that
    // was replaced or removed meanwhile.
    struct stat now;
    if (stat(np.path.c_str(), &now) != 0 || now.st_ino != fst.st_ino || now.st_dev != fst.st_dev) {
        close(fd);
        *retry = true;
        return INVALID_HANDLE_VALUE;
    }
    // Emptied only now: a file another open may not have changed is left as it was.
    bool written = creating;
    if (!creating && (creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING)) {
        if (ftruncate(fd, 0) != 0) {
            int err = errno;
            close(fd);
            return fail_handle(kr::error_from_errno(err));
        }
        written = true;
    }
    HANDLE h = kr::file_handle_new(fd, access, np.path);
    if (h == INVALID_HANDLE_VALUE) return h;
    kr::file_object(h)->written = written;
    SetLastError((!creating && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS)) ? ERROR_ALREADY_EXISTS
                                                                                    : NO_ERROR);
    return h;
}

}  // namespace

HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD creation,
                  DWORD flags_and_attributes, HANDLE) {
    if (name == nullptr || creation < CREATE_NEW || creation > TRUNCATE_EXISTING ||
        (creation == TRUNCATE_EXISTING && !(access & GENERIC_WRITE)))
        return fail_handle(ERROR_INVALID_PARAMETER);
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool retry;
        HANDLE h = open_once(name, access, share, creation, flags_and_attributes, &retry);
        if (!retry) return h;
    }
    return fail_handle(ERROR_SHARING_VIOLATION);  // the file keeps changing under us
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read_count, LPOVERLAPPED overlapped) {
    if (read_count) *read_count = 0;
    kr::FileObject* f = kr::file_object(file);
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (overlapped != nullptr || (buffer == nullptr && count)) return fail(ERROR_INVALID_PARAMETER);
    if (!(f->access & GENERIC_READ)) return fail(ERROR_ACCESS_DENIED);
    DWORD done = 0;
    while (done < count) {
        ssize_t n = read(f->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (read_count) *read_count = done;
            return fail(kr::error_from_errno(errno));
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read_count) *read_count = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    if (written) *written = 0;
    kr::FileObject* f = kr::file_object(file);
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (overlapped != nullptr || (buffer == nullptr && count)) return fail(ERROR_INVALID_PARAMETER);
    if (!(f->access & GENERIC_WRITE)) return fail(ERROR_ACCESS_DENIED);
    DWORD limit = count;
    const bool injected = f->rewrite && kr::rewrite_write_fails(f);
    if (injected) limit = count / 2;
    DWORD done = 0;
    while (done < limit) {
        ssize_t n = write(f->fd, static_cast<const char*>(buffer) + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (written) *written = done;
            f->write_error = kr::error_from_errno(errno);
            return fail(f->write_error);
        }
        done += static_cast<DWORD>(n);
        f->written = true;
    }
    if (written) *written = done;
    if (injected) {
        f->write_error = ERROR_DISK_FULL;
        return fail(ERROR_DISK_FULL);
    }
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distance_high, DWORD method) {
    kr::FileObject* f = kr::file_object(file);
    if (f == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t move = distance_high ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                                                        static_cast<uint32_t>(distance))
                                 : distance;
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off_t base = whence == SEEK_SET ? 0 : lseek(f->fd, 0, whence);
    if (base < 0 || (move < 0 && base + move < 0)) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the position must fit 32 bits, as the caller reads only those.
    if (!distance_high && base + move > static_cast<int64_t>(0xFFFFFFFEu)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off_t pos = lseek(f->fd, base + move, SEEK_SET);
    if (pos < 0) {
        SetLastError(kr::error_from_errno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distance_high) *distance_high = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(pos);
}

BOOL SetEndOfFile(HANDLE file) {
    kr::FileObject* f = kr::file_object(file);
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (!(f->access & GENERIC_WRITE)) return fail(ERROR_ACCESS_DENIED);
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(f->fd, pos) != 0) return fail(kr::error_from_errno(errno));
    f->written = true;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD size_high) {
    kr::FileObject* f = kr::file_object(file);
    struct stat st;
    if (f == nullptr || fstat(f->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size_high) {
        *size_high = static_cast<DWORD>(size >> 32);
    } else if (size >> 32) {
        SetLastError(ERROR_INVALID_PARAMETER);  // the caller cannot take the size
        return INVALID_FILE_SIZE;
    }
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size);
}

DWORD GetFileType(HANDLE file) {
    kr::FileObject* f = kr::file_object(file);
    struct stat st;
    if (f == nullptr || fstat(f->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
    if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

BOOL FlushFileBuffers(HANDLE file) {
    kr::FileObject* f = kr::file_object(file);
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (f->written) kr::stamp_now(f->fd);
    if (fsync(f->fd) != 0 && errno != EINVAL) return fail(kr::error_from_errno(errno));
    return TRUE;
}

void kr::file_write_behind(HANDLE file) {
    kr::FileObject* f = kr::file_object(file);
    if (f == nullptr) return;
    const off_t at = lseek(f->fd, 0, SEEK_CUR);
    if (at < 0) return;
    // Hints only: a failed write-back is reported by the flush, and letting go of cached
    // pages never drops one that is not yet on the disk.
    constexpr off_t kWindow = off_t{32} << 20;
    sync_file_range(f->fd, std::max<off_t>(at - kWindow, 0), 0, SYNC_FILE_RANGE_WRITE);
    if (at <= kWindow) return;
    sync_file_range(f->fd, 0, at - kWindow,
                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    posix_fadvise(f->fd, 0, at - kWindow, POSIX_FADV_DONTNEED);
}

kr::FileView::FileView(HANDLE file, int64_t offset, size_t count) {
    kr::FileObject* f = kr::file_object(file);
    struct stat st {};
    if (f == nullptr || offset < 0 || count == 0 || fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(offset) > static_cast<uint64_t>(st.st_size) ||
        count > static_cast<uint64_t>(st.st_size) - static_cast<uint64_t>(offset))
        return;  // a view past the file's end would fault when read
    const auto page = static_cast<int64_t>(sysconf(_SC_PAGESIZE));
    const int64_t start = offset / page * page;
    const size_t length = count + static_cast<size_t>(offset - start);
    void* base = mmap(nullptr, length, PROT_READ, MAP_SHARED, f->fd, static_cast<off_t>(start));
    if (base == MAP_FAILED) return;
    madvise(base, length, MADV_SEQUENTIAL);
    base_ = base;
    mapped_ = length;
    data_ = static_cast<const uint8_t*>(base) + (offset - start);
    size_ = count;
}

kr::FileView::~FileView() {
    if (base_ != nullptr) munmap(base_, mapped_);
}

FILE* kr::file_stream(HANDLE file, const char* mode) {
    kr::FileObject* f = kr::file_object(file);
    if (f == nullptr || f->rewrite != nullptr || mode == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A second descriptor of the same open shares its locks and its position.
    int fd = fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
    FILE* stream = fd >= 0 ? fdopen(fd, mode) : nullptr;
    if (stream == nullptr) {
        SetLastError(kr::error_from_errno(errno));
        if (fd >= 0) close(fd);
        return nullptr;
    }
    if (f->access & GENERIC_WRITE) f->written = true;
    return stream;
}

BOOL kr::file_take_mode(HANDLE file, LPCSTR mode_of) {
    kr::FileObject* f = kr::file_object(file);
    if (f == nullptr || mode_of == nullptr) return fail(ERROR_INVALID_HANDLE);
    const kr::NativePath np = kr::path_resolve(mode_of);
    struct stat st;
    if (np.error || !np.exists || stat(np.path.c_str(), &st) != 0) return fail(np.error ? np.error : ERROR_FILE_NOT_FOUND);
    struct stat own;
    if (fstat(f->fd, &own) != 0) return fail(kr::error_from_errno(errno));
    // The owner's bits stay as made: the file stays its maker's to write and remove (a
    // lock beside a read-only drawing must still go when the drawing closes).
    const mode_t mode = (own.st_mode & 07711) | (st.st_mode & 0066);
    if (fchmod(f->fd, mode) != 0) return fail(kr::error_from_errno(errno));
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    auto* obj = kr::handle_object<kr::KernelObject>(object);
    if (obj == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (obj->type != kr::KernelType::File) return fail(ERROR_INVALID_HANDLE);  // find handles close with FindClose
    auto* f = static_cast<kr::FileObject*>(obj);
    if (f->rewrite) {
        kr::rewrite_close(f);  // never committed: the old file stays
    } else if (f->written) {
        kr::stamp_now(f->fd);
    }
    const bool inject = f->written && g_fail_next_close;
    if (inject) g_fail_next_close = false;
    kr::handle_free(object.v, HandleKind::Kernel);
    int rc = close(f->fd);
    delete f;
    if (rc != 0 && errno != EINTR) return fail(kr::error_from_errno(errno));
    if (inject) return fail(ERROR_WRITE_FAULT);
    return TRUE;
}

void kr::close_fail_next() { g_fail_next_close = true; }
