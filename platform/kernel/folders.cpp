// The program folder, the per-user folder and its temporary folder.
#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel_internal.h"
#include "kr/folders.h"
#include "kr/paths.h"

namespace kr {
namespace {

std::string folder_of(const std::string& file) {
    size_t slash = file.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// Makes a folder and the folders above it that are missing; the last one gets `mode`.
bool make_folders(const std::string& path, mode_t mode) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? true : (errno = ENOTDIR, false);
    std::string parent = folder_of(path);
    if (parent != path && !make_folders(parent, 0755)) return false;
    return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

}  // namespace

std::string program_dir() {
    const char* env = std::getenv("KR_PROGRAM_DIR");
    if (env && *env) {
        std::string dir = env;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir;
    }
    // The platform library lives in the program folder with the program itself.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&program_dir), &info) && info.dli_fname && info.dli_fname[0] == '/')
        return folder_of(info.dli_fname);
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        return folder_of(exe);
    }
    return ".";
}

std::string home_path() {
    std::string home;
    const char* env = std::getenv("KORVELIN_HOME");
    if (env && *env) {
        home = env;
    } else {
        const char* user_home = std::getenv("HOME");
        if (user_home == nullptr || *user_home == '\0') {
            struct passwd* pw = getpwuid(geteuid());
            user_home = pw ? pw->pw_dir : nullptr;
        }
        if (user_home == nullptr) return "";
        home = std::string(user_home) + "/.korvelin";
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

std::string home_dir() {
    std::string home = home_path();
    if (home.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return "";
    }
    if (!make_folders(home, 0700)) {
        SetLastError(error_from_errno(errno, false));
        return "";
    }
    return home;
}

DWORD private_folder(const std::string& folder) {
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT) return error_from_errno(errno);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return error_from_errno(errno, false);
        path_cache_forget(native_parent(folder));
        if (lstat(folder.c_str(), &st) != 0) return error_from_errno(errno);
    }
    // Only a real folder of our own is private: a link or someone else's folder could
    // hand our temporary files to another user.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return ERROR_ACCESS_DENIED;
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return ERROR_ACCESS_DENIED;
    return 0;
}

std::string temp_dir() {
    std::string home = home_dir();
    if (home.empty()) return "";
    std::string tmp = home + "/tmp";
    if (DWORD why = private_folder(tmp)) {
        SetLastError(why);
        return "";
    }
    return tmp;
}

bool in_temp_dir(const std::string& native) {
    // Compared by identity, so that any route to the folder (a link above it, a drive
    // mapped onto it) is seen. Only looked at: a folder that is not there holds nothing.
    std::string home = home_path();
    struct stat a, b;
    return !home.empty() && stat(native_parent(native).c_str(), &a) == 0 && stat((home + "/tmp").c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace kr

DWORD GetTempPath(DWORD size, LPSTR buffer) {
    std::string tmp = kr::temp_dir();
    if (tmp.empty()) return 0;
    std::string shown = kr::path_from_native(tmp) + "/";
    if (buffer == nullptr || size <= shown.size()) return static_cast<DWORD>(shown.size() + 1);
    std::memcpy(buffer, shown.c_str(), shown.size() + 1);
    return static_cast<DWORD>(shown.size());
}
