// Share modes across processes.
//
// Each open announces what it does and what it refuses to share by holding shared
// advisory locks on a few bytes far beyond any real data of the file: one byte per
// access it has (read, write), one per sharing it denies (read, write, delete), and one
// while it is removing or replacing the file. The locks are open file description
// locks, so they belong to the open, not to the process: a second open in the same
// process conflicts as a second process would, and closing the handle drops them. Only
// byte-range locks are used, which network file systems carry too.
//
// An open first claims its bytes and then looks for conflicting claims of others; on a
// conflict it withdraws. Two opens racing each other may then both be refused, but never
// both admitted, and a refused open simply retries (the file layer's wait does).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "kernel_internal.h"

namespace kr {
namespace {

constexpr off_t kBase = INT64_MAX - 16;
enum Byte : off_t {
    kHasRead = 0,
    kHasWrite = 1,
    kDenyRead = 2,
    kDenyWrite = 3,
    kDenyDelete = 4,
    kRemoving = 5,
};

// True when an open other than `fd`'s holds the byte.
bool held_elsewhere(int fd, Byte b) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kBase + b;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;  // no such locks here: nothing to honour
    return fl.l_type != F_UNLCK;
}

void lock_byte(int fd, Byte b, short type) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kBase + b;
    fl.l_len = 1;
    fcntl(fd, F_OFD_SETLK, &fl);
}

void withdraw(int fd) {
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kBase;
    fl.l_len = 8;
    fcntl(fd, F_OFD_SETLK, &fl);
}

}  // namespace

DWORD share_open(int fd, DWORD access, DWORD share) {
    if (access & GENERIC_READ) lock_byte(fd, kHasRead, F_RDLCK);
    if (access & GENERIC_WRITE) lock_byte(fd, kHasWrite, F_RDLCK);
    if (!(share & FILE_SHARE_READ)) lock_byte(fd, kDenyRead, F_RDLCK);
    if (!(share & FILE_SHARE_WRITE)) lock_byte(fd, kDenyWrite, F_RDLCK);
    if (!(share & FILE_SHARE_DELETE)) lock_byte(fd, kDenyDelete, F_RDLCK);
    const bool conflict = ((access & GENERIC_READ) && held_elsewhere(fd, kDenyRead)) ||
                          ((access & GENERIC_WRITE) && held_elsewhere(fd, kDenyWrite)) ||
                          (!(share & FILE_SHARE_READ) && held_elsewhere(fd, kHasRead)) ||
                          (!(share & FILE_SHARE_WRITE) && held_elsewhere(fd, kHasWrite)) ||
                          // a file on its way out may not be held against that
                          ((share & (FILE_SHARE_WRITE | FILE_SHARE_DELETE)) != (FILE_SHARE_WRITE | FILE_SHARE_DELETE) &&
                           held_elsewhere(fd, kRemoving));
    if (!conflict) return 0;
    withdraw(fd);
    return ERROR_SHARING_VIOLATION;
}

DWORD share_removal(int fd, bool replacing) {
    lock_byte(fd, kRemoving, F_RDLCK);
    if (held_elsewhere(fd, kDenyDelete) || (replacing && held_elsewhere(fd, kDenyWrite))) {
        withdraw(fd);
        return ERROR_SHARING_VIOLATION;
    }
    return 0;
}

int share_probe_open(const std::string& native) {
    return open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

}  // namespace kr
