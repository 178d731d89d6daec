// Private files: large bytes kept in the page cache of a nameless file of the process's
// own rather than in memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string>

#include "kernel_internal.h"
#include "kr/files.h"
#include "kr/folders.h"

namespace {

struct next_file {
    uint64_t room = UINT64_MAX;
    bool fail = false;
};
next_file& test_next() {
    static next_file n;
    return n;
}

// Copies through a buffer where the system cannot copy file to file (another kind of
// file system, a file it reads as empty though it holds bytes, such as a kernel's).
constexpr size_t kPiece = size_t{1} << 20;

bool write_all(int fd, const void* data, size_t count, uint64_t at) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (count > 0) {
        const ssize_t n = pwrite(fd, p, std::min(count, size_t{1} << 30), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, at += static_cast<uint64_t>(n), count -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

namespace kr {

void private_file_room_next(uint64_t bytes, bool fail_make) {
    test_next().room = bytes;
    test_next().fail = fail_make;
}

std::shared_ptr<PrivateFile> PrivateFile::make() {
    next_file next = test_next();
    test_next() = next_file{};
    if (next.fail) return nullptr;
    const std::string dir = temp_dir();
    if (dir.empty()) return nullptr;
    // Made without a name where the file system can; else named for a moment and the name
    // taken away at once.
    int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string pattern = dir + "/.kr-private-XXXXXX";
        fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) return nullptr;
        unlink(pattern.c_str());
    }
    std::shared_ptr<PrivateFile> made(new PrivateFile(fd));
    made->room_ = next.room;
    return made;
}

PrivateFile::~PrivateFile() {
    if (fd_ >= 0) close(fd_);
}

bool PrivateFile::grown(uint64_t count) {
    if (count > room_ - size_) return false;
    size_ += count;
    return true;
}

bool PrivateFile::append(const void* data, size_t count) {
    if (count > room_ - size_ || !write_all(fd_, data, count, size_)) return false;
    return grown(count);
}

int64_t PrivateFile::append_from(int fd, int64_t offset, uint64_t count) {
    if (fd < 0 || offset < 0) return -1;
    const uint64_t start = size_;
    const uint64_t limit = std::min(count, room_ - size_);
    loff_t from = offset;
    bool by_system = true;
    std::unique_ptr<uint8_t[]> piece;
    while (size_ - start < limit) {
        const uint64_t left = limit - (size_ - start);
        if (by_system) {
            loff_t to = static_cast<loff_t>(size_);
            const ssize_t n = copy_file_range(fd, &from, fd_, &to, std::min<uint64_t>(left, uint64_t{1} << 30), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                size_ += static_cast<uint64_t>(n);
                continue;
            }
            // Nothing copied: the end, or a file the system copies as empty (a kernel's
            // file reads as empty to it). Reading tells which.
            if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
                errno != EBADF)
                return -1;
            by_system = false;
        }
        if (!piece) piece.reset(new (std::nothrow) uint8_t[kPiece]);
        if (!piece) return -1;
        const ssize_t n = pread(fd, piece.get(), std::min<uint64_t>(left, kPiece), from);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        if (!write_all(fd_, piece.get(), static_cast<size_t>(n), size_)) return -1;
        size_ += static_cast<uint64_t>(n);
        from += n;
    }
    // Past the room a full disk leaves, what could not be added is a failure, not an end.
    if (limit < count && size_ - start == limit) {
        char probe = 0;
        if (pread(fd, &probe, 1, from) == 1) return -1;
    }
    return static_cast<int64_t>(size_ - start);
}

bool PrivateFile::append_from(HANDLE file, int64_t offset, uint64_t count) {
    const FileObject* f = file_object(file);
    return f != nullptr && append_from(f->fd, offset, count) == static_cast<int64_t>(count);
}

bool PrivateFile::write_at(uint64_t at, const void* data, size_t count) {
    return at <= size_ && count <= size_ - at && write_all(fd_, data, count, at);
}

bool PrivateFile::read(uint64_t at, void* into, size_t count) const {
    if (at > size_ || count > size_ - at) return false;
    auto* p = static_cast<uint8_t*>(into);
    while (count > 0) {
        const ssize_t n = pread(fd_, p, std::min(count, size_t{1} << 30), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, at += static_cast<uint64_t>(n), count -= static_cast<size_t>(n);
    }
    return true;
}

bool PrivateFile::copy_to(int fd, uint64_t at, uint64_t count) const {
    if (fd < 0 || at > size_ || count > size_ - at) return false;
    loff_t from = static_cast<loff_t>(at);
    const uint64_t end = at + count;
    while (static_cast<uint64_t>(from) < end) {
        const ssize_t n = copy_file_range(fd_, &from, fd, nullptr, std::min<uint64_t>(end - from, uint64_t{1} << 30), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) continue;
        if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
            return false;
        break;  // the rest through a buffer
    }
    std::unique_ptr<uint8_t[]> piece;
    while (static_cast<uint64_t>(from) < end) {
        if (!piece) piece.reset(new (std::nothrow) uint8_t[kPiece]);
        if (!piece) return false;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(end - from, kPiece));
        if (!read(static_cast<uint64_t>(from), piece.get(), n)) return false;
        for (size_t done = 0; done < n;) {
            const ssize_t w = write(fd, piece.get() + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += static_cast<size_t>(w);
        }
        from += static_cast<loff_t>(n);
    }
    return true;
}

}  // namespace kr
