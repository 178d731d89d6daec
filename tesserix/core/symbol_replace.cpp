// A symbol file checked by its header, read whole, converted and put back in its own
// place (a link named stays, and the file it leads to is converted). The
// converted bytes go to a temporary file beside it, created for this run alone (never
// an existing file, never through a link), and are renamed over the original in one
// step once they are complete and on disk: at no moment is the symbol missing or half
// written, and a failure anywhere leaves the original exactly as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "symbol_convert.h"

namespace {

bool units_valid(const translator_units& u) {
    return u.smallest_unit >= kTxSmallestUnitMin && u.smallest_unit <= kTxSmallestUnitMax && u.design_unit >= 0 &&
           u.design_unit < kTxDesignUnits;
}

std::string system_error(const char* what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

bool write_all(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

// Reads the whole open file into `image` with one zero byte after it.
translator_result read_image(int fd, size_t size, std::vector<uint8_t>* image, std::string* detail) {
    try {
        image->assign(size + 1, 0);
    } catch (const std::bad_alloc&) {
        return TX_NO_MEMORY;
    }
    size_t have = 0;
    while (have < size) {
        const ssize_t got = ::read(fd, image->data() + have, size - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *detail = std::strerror(errno);
            return TX_CANNOT_READ;
        }
        if (got == 0) {
            *detail = "the file became shorter while it was read";
            return TX_CANNOT_READ;
        }
        have += static_cast<size_t>(got);
    }
    return TX_CONVERTED;
}

}  // namespace

std::string temporary_path(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    // A dot that starts the name ("." files) marks no extension.
    if (dot != std::string::npos && dot > name) return path.substr(0, dot) + ".szz";
    return path + ".szz";
}

bool convert_symbol_file(symbol_conversion* c, const std::string& path) {
    std::vector<uint8_t> converted;
    c->out = &converted;
    if (!convert_symbol_image(c)) return false;

    struct stat original{};
    if (::stat(path.c_str(), &original) != 0) {
        c->detail = system_error("cannot look at", path, errno);
        return false;
    }
    const std::string temp = temporary_path(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        c->detail = error == EEXIST ? "the temporary file " + temp + " exists already; it was left alone"
                                    : system_error("cannot create the temporary file", temp, error);
        return false;
    }
    // The converted file keeps the permissions of the one it replaces.
    bool ok = write_all(fd, converted.data(), converted.size()) && ::fchmod(fd, original.st_mode & 07777) == 0 &&
              ::fsync(fd) == 0;
    const int write_error = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        c->detail = system_error("cannot write the temporary file", temp, write_error);
        return false;
    }
    // rename() puts the new file in place of the old in one step: the old one is
    // never deleted first, so a failure here still leaves it whole.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        c->detail = system_error("cannot put the converted file in place of", path, error);
        return false;
    }
    return true;
}

translator_result translator_convert_file(const char* path, const translator_units& units, std::string* detail) {
    std::string ignored;
    std::string& why = detail ? *detail : ignored;
    why.clear();
    if (!units_valid(units)) {
        why = "the smallest unit or the design unit is out of range";
        return TX_NOT_CONVERTED;
    }
    struct stat info{};
    if (path == nullptr || path[0] == '\0' || ::stat(path, &info) != 0 || S_ISDIR(info.st_mode)) return TX_NOT_FOUND;
    // A link names the file of a library kept elsewhere: that file is converted where it
    // lies and the link stays, as a person who names the link means.
    std::string real = path;
    struct stat own{};
    if (::lstat(path, &own) == 0 && S_ISLNK(own.st_mode)) {
        char* resolved = ::realpath(path, nullptr);
        if (resolved == nullptr) {
            why = std::strerror(errno);
            return TX_CANNOT_OPEN;
        }
        real = resolved;
        std::free(resolved);
    }
    // Non-blocking, so that a named pipe given by mistake cannot hold the run.
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return TX_CANNOT_OPEN;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = "not a plain file";
        return TX_CANNOT_OPEN;
    }
    // The header first: a file that is no symbol file of a version taken, or is converted
    // already, is answered without reading the rest of it.
    const size_t size = static_cast<size_t>(info.st_size);
    std::vector<uint8_t> head;
    translator_result r = read_image(fd, size < kHeaderBytes ? size : kHeaderBytes, &head, &why);
    symbol_conversion c;
    c.units = units;
    if (r == TX_CONVERTED) {
        c.image = head.data();
        c.size = head.size() - 1;
        r = symbol_check_image(&c);
    }
    std::vector<uint8_t> image;
    if (r == TX_CONVERTED && ::lseek(fd, 0, SEEK_SET) != 0) {
        why = std::strerror(errno);
        r = TX_CANNOT_READ;
    }
    if (r == TX_CONVERTED) r = read_image(fd, size, &image, &why);
    ::close(fd);
    if (r != TX_CONVERTED) return r;

    c = symbol_conversion{};
    c.image = image.data();
    c.size = image.size() - 1;
    c.units = units;
    r = symbol_check_image(&c);
    if (r == TX_CONVERTED && !convert_symbol_file(&c, real)) r = TX_NOT_CONVERTED;
    why = c.detail;
    return r;
}
