// Share modes across processes.
//
// Each open announces what it does and what it refuses to share by holding shared
// advisory locks on a few bytes far beyond any real data of the file: one byte per
// access it has (read, write) and one per sharing it denies (read, write, delete). A new
// open asks whether anyone else holds a byte that excludes it. The locks are open file
// description locks, so they belong to the open, not to the process: a second open in
// the same process conflicts as a second process would, and closing the handle drops
// them. A brief exclusive gate (flock, which works on files opened for reading only)
// makes check and claim one step among openers of the same file.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "kernel_internal.h"

namespace kr {
namespace {

constexpr off_t kBase = INT64_MAX - 16;
enum Byte : off_t { kHasRead = 0, kHasWrite = 1, kDenyRead = 2, kDenyWrite = 3, kDenyDelete = 4 };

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

void hold(int fd, Byte b) {
    struct flock fl = {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kBase + b;
    fl.l_len = 1;
    fcntl(fd, F_OFD_SETLK, &fl);
}

}  // namespace

bool share_gate_enter(int fd) {
    // Openers hold the gate for a moment only; waiting without blocking keeps two gates
    // on one file in one process (a hard link, a move onto itself) from deadlocking.
    for (int tries = 0; tries < 2000; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return true;  // no flock here: go on ungated
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

void share_gate_leave(int fd) { flock(fd, LOCK_UN); }

DWORD share_check(int fd, DWORD access, DWORD share) {
    if ((access & GENERIC_READ) && held_elsewhere(fd, kDenyRead)) return ERROR_SHARING_VIOLATION;
    if ((access & GENERIC_WRITE) && held_elsewhere(fd, kDenyWrite)) return ERROR_SHARING_VIOLATION;
    if (!(share & FILE_SHARE_READ) && held_elsewhere(fd, kHasRead)) return ERROR_SHARING_VIOLATION;
    if (!(share & FILE_SHARE_WRITE) && held_elsewhere(fd, kHasWrite)) return ERROR_SHARING_VIOLATION;
    return 0;
}

void share_claim(int fd, DWORD access, DWORD share) {
    if (access & GENERIC_READ) hold(fd, kHasRead);
    if (access & GENERIC_WRITE) hold(fd, kHasWrite);
    if (!(share & FILE_SHARE_READ)) hold(fd, kDenyRead);
    if (!(share & FILE_SHARE_WRITE)) hold(fd, kDenyWrite);
    if (!(share & FILE_SHARE_DELETE)) hold(fd, kDenyDelete);
}

bool share_denies_delete(int fd) { return held_elsewhere(fd, kDenyDelete); }

bool share_denies_write(int fd) { return held_elsewhere(fd, kDenyWrite); }

int share_probe_open(const std::string& native) {
    return open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

}  // namespace kr
