// The path grammar: full paths, drives, and the lookup of Linux files without regard to
// letter case; also the current folder, which keeps the spelling it was given.
#include "kr/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel_internal.h"
#include "kr/codepage.h"
#include "kr/folders.h"

namespace kr {
namespace {

// The current folder as the system last named it (Windows-1252, absolute).
std::string g_current;

// The first call asks the system and caches the answer; later changes come from
// SetCurrentDirectory, which assigns g_current. When getcwd fails, for instance on a path longer
// than the buffer, "/" is cached in its place.
const std::string& current_folder() {
    if (g_current.empty()) {
        char buf[4096];
        if (getcwd(buf, sizeof buf) == nullptr) {
            g_current = "/";
        } else {
            utf8_to_cp1252(buf, &g_current);
        }
    }
    return g_current;
}

// Answers 0 when the text holds no separator; the callers then pick '\' for a path with a drive
// and '/' for one without.
char first_separator(std::string_view p) {
    for (char c : p)
        if (path_is_separator(c)) return c;
    return 0;
}

// Runs of separators count as one and those at either end give no empty part, so "/a//b\" yields
// "a" and "b". The parts are views into `p`, so its text must outlive them.
std::vector<std::string_view> split_parts(std::string_view p) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < p.size()) {
        while (i < p.size() && path_is_separator(p[i])) ++i;
        size_t start = i;
        while (i < p.size() && !path_is_separator(p[i])) ++i;
        if (i > start) parts.push_back(p.substr(start, i - start));
    }
    return parts;
}

// Characters no file name of the system may hold.
bool valid_part(std::string_view part) {
    for (char c : part) {
        // Without the cast, an accented Windows-1252 letter would be negative where char is
        // signed, and would be refused as a control character. The control test also catches a
        // zero byte before strchr could match it against the end of its list.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) return false;
    }
    return true;
}

std::string join_native(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Follows links, so a link to a folder counts as a folder, whereas the lookups below use lstat and
// take a link as an entry in itself.
bool is_dir(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The lookup cache: per Linux folder, the upper-case spelling of a name asked for and
// the entry that answered it. Only found entries are kept, and each is checked to
// exist again before it is used, so the cache can be stale but never wrong.
std::unordered_map<std::string, std::unordered_map<std::string, std::string>> g_spellings;
// Bounds g_spellings and g_chosen alike. A folder beyond the limit empties the whole map instead
// of evicting one entry; a folder already held can still gain names.
constexpr size_t kCachedFolders = 256;

// The entry of `folder` whose name equals `part` without regard to case (the first in
// byte order when several do), or "".
std::string find_spelling(const std::string& folder, const std::string& part_cp) {
    // Requests that differ only in case share one cache entry.
    std::string key = cp1252_upper(part_cp);
    auto f = g_spellings.find(folder);
    if (f != g_spellings.end()) {
        auto e = f->second.find(key);
        if (e != f->second.end()) {
            struct stat st;
            if (lstat(join_native(folder, e->second).c_str(), &st) == 0) return e->second;
            // The remembered entry is gone, so forget it and read the folder again: another
            // spelling may exist by now.
            f->second.erase(e);
        }
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return "";
    std::string best, name_cp;
    while (struct dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        // A name the system cannot spell cannot be what it asks for.
        if (!utf8_to_cp1252(d->d_name, &name_cp) || !cp1252_iequal(name_cp, part_cp)) continue;
        // Folder order is arbitrary, so the smallest name is kept to make the answer repeatable:
        // of "README" and "Readme" the first wins, since 'E' sorts before 'e'.
        if (best.empty() || std::strcmp(d->d_name, best.c_str()) < 0) best = d->d_name;
    }
    closedir(dir);
    if (!best.empty()) {
        if (g_spellings.size() >= kCachedFolders && g_spellings.find(folder) == g_spellings.end())
            g_spellings.clear();
        g_spellings[folder][key] = best;
    }
    return best;
}

// Names the user gave as spelled, per Linux folder: the upper-case form of the name and
// the entry it named. The system upper-cases names as it passes them on, so where a
// folder holds several names that differ only in case, the one the user named is the
// one meant whenever the same name comes back.
std::unordered_map<std::string, std::unordered_map<std::string, std::string>> g_chosen;
bool g_choosing = false;  // a new choice is looked up as spelled

// The entry chosen for `part_cp` in `folder` when it still exists, or "".
std::string chosen_spelling(const std::string& folder, std::string_view part_cp) {
    // A choice whose entry has vanished is passed over but not erased, so it applies again once a
    // file of that spelling is back.
    auto f = g_chosen.find(folder);
    if (f == g_chosen.end()) return "";
    auto e = f->second.find(cp1252_upper(std::string(part_cp)));
    if (e == f->second.end()) return "";
    struct stat st;
    return lstat(join_native(folder, e->second).c_str(), &st) == 0 ? e->second : "";
}

// Answers the length without the terminator when the text fits, else the size needed with it,
// leaving the buffer untouched. "C:\A" has 4 characters: a size of 5 copies it and answers 4, a
// size of 4 answers 5. A caller can thus tell success by a result below `size`.
DWORD copy_out(const std::string& text, DWORD size, LPSTR buffer) {
    if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

}  // namespace

bool path_is_separator(char c) { return c == '/' || c == '\\'; }

// The letter comes back in upper case whatever the spelling; 0 means no drive, so the result also
// serves as a yes or no.
char path_drive(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') {
        char c = path[0];
        if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
        if (c >= 'A' && c <= 'Z') return c;
    }
    return 0;
}

// A drive alone is enough: "C:foo" counts as absolute, and path_full makes it "C:\foo" without
// consulting the current folder.
bool path_is_absolute(std::string_view path) {
    return !path.empty() && (path_is_separator(path[0]) || path_drive(path) != 0);
}

// Works on the text alone, so ".." removes the part before it even where that part is a link. The
// first separator found is used throughout and one at the end is kept: "C:\A\.\B\..\D/" becomes
// "C:\A\D\".
std::string path_full(std::string_view path) {
    std::string joined;
    if (!path_is_absolute(path)) {
        const std::string& cur = current_folder();
        char sep = first_separator(cur);
        if (sep == 0) sep = path_drive(cur) ? '\\' : '/';
        joined = cur;
        if (joined.empty() || !path_is_separator(joined.back())) joined += sep;
        joined.append(path);
        // From here `path`, and the parts cut from it below, point into `joined`, which is why
        // that string is declared outside this block.
        path = joined;
    }
    std::string prefix;
    std::string_view rest = path;
    if (path_drive(path)) {
        prefix.assign(path.substr(0, 2));
        rest = path.substr(2);
    }
    char sep = first_separator(path);
    if (sep == 0) sep = prefix.empty() ? '/' : '\\';
    std::vector<std::string_view> parts;
    for (std::string_view part : split_parts(rest)) {
        if (part == ".") continue;
        if (part == "..") {
            // At the root there is nothing to remove, so "/.." stays "/".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string full = prefix;
    full += sep;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) full += sep;
        full.append(parts[i]);
    }
    // With no parts left, `full` already ends in the root's separator, and a second one must not
    // follow.
    if (!parts.empty() && !path.empty() && path_is_separator(path.back())) full += sep;
    return full;
}

// `name` is appended as it stands, even when it is absolute. The separator follows the folder's
// own style, so "C:" and "A" give "C:\A".
std::string path_join(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (joined.empty()) return std::string(name);
    if (!path_is_separator(joined.back())) {
        char sep = first_separator(folder);
        if (sep == 0) sep = path_drive(folder) ? '\\' : '/';
        joined += sep;
    }
    joined.append(name);
    return joined;
}

// The registry's "Drives" section maps letters to Linux folders. Without an entry C is the root
// folder and other letters have none; "" makes path_resolve report ERROR_PATH_NOT_FOUND.
std::string path_drive_folder(char drive) {
    char letter[2] = {drive, '\0'};
    std::string folder;
    if (!ini_lookup(registry_file(), "Drives", letter, &folder)) {
        if (drive != 'C') return "";
        folder = "/";
    }
    std::string native = cp1252_to_utf8(folder);
    if (native.empty() || native[0] != '/') return "";  // a drive maps onto an absolute folder only
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    return native;
}

// Tries the user's chosen spelling, then the path exactly as written, then a walk part by part
// without regard to case. A missing file is not an error: `exists` stays false and `path` holds
// the name to create, with the folders found spelled as on disk. `error` is for an empty path, an
// unmapped drive or a forbidden character.
NativePath path_resolve(std::string_view path) {
    NativePath out;
    // path_full would turn an empty path into the current folder, so it is refused first.
    if (path.empty()) {
        out.error = ERROR_PATH_NOT_FOUND;
        return out;
    }
    std::string full = path_full(path);
    std::string root = "/";
    std::string_view rest = full;
    if (char drive = path_drive(full)) {
        root = path_drive_folder(drive);
        if (root.empty()) {
            out.error = ERROR_PATH_NOT_FOUND;
            return out;
        }
        // The drive has to go before the parts are checked, because valid_part refuses its colon.
        rest = std::string_view(full).substr(2);
    }
    std::vector<std::string_view> parts = split_parts(rest);
    std::vector<std::string> native_parts;
    native_parts.reserve(parts.size());
    for (std::string_view part : parts) {
        if (!valid_part(part)) {
            out.error = ERROR_INVALID_NAME;
            return out;
        }
        // Both lists share their indexes: `parts` keeps the Windows-1252 text for comparing
        // without case, `native_parts` the UTF-8 text for the file system.
        native_parts.push_back(cp1252_to_utf8(part));
    }
    // Most paths are spelled as they exist: one look settles them.
    std::string exact = root;
    for (const std::string& p : native_parts) exact = join_native(exact, p);
    struct stat st;
    // Has to precede the exact look: if the user chose "Plan.txt" and "PLAN.TXT" exists beside it,
    // a request for "PLAN.TXT" must still reach "Plan.txt".
    if (!g_chosen.empty() && !g_choosing && !parts.empty()) {
        std::string folder = native_parent(exact);
        std::string chosen = chosen_spelling(folder, parts.back());
        if (!chosen.empty()) {
            out.path = join_native(folder, chosen);
            out.exists = out.parent_exists = true;
            return out;
        }
    }
    if (lstat(exact.c_str(), &st) == 0) {
        out.path = exact;
        out.exists = out.parent_exists = true;
        return out;
    }
    std::string cur = root;
    for (size_t i = 0; i < native_parts.size(); ++i) {
        std::string next = join_native(cur, native_parts[i]);
        // The folder is searched only when the part does not exist as spelled, which spares
        // reading it for correctly spelled parts.
        if (lstat(next.c_str(), &st) != 0) {
            std::string found = is_dir(cur) ? find_spelling(cur, std::string(parts[i])) : "";
            if (found.empty()) {
                // True only when just the last part is missing. For "/tmp/a/b" without "a" the
                // walk stops at the second of three parts, so this is false and `path` becomes
                // "/tmp/a/b".
                out.parent_exists = (i + 1 == native_parts.size()) && is_dir(cur);
                for (size_t j = i + 1; j < native_parts.size(); ++j) next = join_native(next, native_parts[j]);
                out.path = next;
                return out;
            }
            next = join_native(cur, found);
        }
        cur = next;
    }
    out.path = cur;
    out.exists = out.parent_exists = true;
    return out;
}

// Only a path that cannot be resolved sets the last error and gives ""; for a missing file the
// would-be path is returned.
std::string path_native(std::string_view path) {
    NativePath np = path_resolve(path);
    if (np.error) SetLastError(np.error);
    return np.path;
}

std::string path_from_native(std::string_view native) {
    std::string out;
    utf8_to_cp1252(native, &out);
    return out;
}

void path_note_spelling(std::string_view path) {
    // Earlier choices are switched off for this one lookup. Otherwise, with "plan.txt" chosen
    // before, naming "Plan.txt" would resolve to the old choice and could never replace it.
    g_choosing = true;
    NativePath np = path_resolve(path);
    g_choosing = false;
    if (np.error || !np.exists) return;
    std::string folder = native_parent(np.path);
    std::string entry = np.path.substr(np.path.find_last_of('/') + 1);
    std::string entry_cp;
    // The entry is empty when the path is the root itself, which has no name to remember.
    if (entry.empty() || !utf8_to_cp1252(entry, &entry_cp)) return;
    if (g_chosen.size() >= kCachedFolders && g_chosen.find(folder) == g_chosen.end()) g_chosen.clear();
    g_chosen[folder][cp1252_upper(entry_cp)] = entry;
}

std::string file_url(std::string_view native) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : native) {
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url.push_back(c);
        } else {
            url.push_back('%');
            url.push_back(kHex[b >> 4]);
            url.push_back(kHex[b & 15]);
        }
    }
    return url;
}

std::string file_url_path(std::string_view url) {
    constexpr std::string_view kScheme = "file://";
    if (url.substr(0, kScheme.size()) != kScheme) return {};
    url.remove_prefix(kScheme.size());
    url = url.substr(0, url.find('#'));
    if (url.empty() || url[0] != '/') return {};
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string path;
    for (size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '%') {
            path.push_back(url[i]);
            continue;
        }
        if (i + 2 >= url.size() || hex(url[i + 1]) < 0 || hex(url[i + 2]) < 0) return {};
        const char c = static_cast<char>(hex(url[i + 1]) * 16 + hex(url[i + 2]));
        // An escaped zero byte would end the path early in the C calls that take it.
        if (c == '\0') return {};
        path.push_back(c);
        i += 2;
    }
    return path;
}

// Follows a link, so a link to a regular file passes, unlike in path_is_own_file.
bool path_is_plain_file(std::string_view path) {
    NativePath np = path_resolve(path);
    struct stat st;
    return !np.error && np.exists && stat(np.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Looks at the entry itself, so a link is refused, as is a file with a second hard link or one
// owned by another user than the process's effective one.
bool path_is_own_file(std::string_view path) {
    NativePath np = path_resolve(path);
    struct stat st;
    return !np.error && np.exists && lstat(np.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_nlink == 1 && st.st_uid == geteuid();
}

// Compares device and inode of the folders, so other spellings and links to the same folder match.
// The file need not exist, but its parent must; a file in a deeper subfolder does not count.
bool path_in_folder(std::string_view path, std::string_view folder) {
    NativePath file = path_resolve(path), dir = path_resolve(folder);
    struct stat a, b;
    return !file.error && !dir.error && dir.exists && stat(native_parent(file.path).c_str(), &a) == 0 &&
           stat(dir.path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Drops only the remembered lookups; the user's choices in g_chosen stay. The key is the folder's
// Linux path as the lookup spelled it.
void path_cache_forget(const std::string& native_folder) { g_spellings.erase(native_folder); }

// Examples: "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string native_parent(const std::string& native) {
    size_t slash = native.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

}  // namespace kr

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) {
    return kr::copy_out(kr::current_folder(), size, buffer);
}

BOOL SetCurrentDirectory(LPCSTR name) {
    if (name == nullptr) return kr::fail(ERROR_INVALID_PARAMETER);
    kr::NativePath np = kr::path_resolve(name);
    if (np.error) return kr::fail(np.error);
    if (!np.exists) return kr::fail(np.parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    if (!kr::is_dir(np.path)) return kr::fail(ERROR_DIRECTORY);
    if (chdir(np.path.c_str()) != 0) return kr::fail(kr::error_from_errno(errno));
    // path_full still joins a relative name onto the old folder although chdir has already moved:
    // path_resolve cached g_current before the move, and it is replaced only below. Failures
    // return earlier, leaving the recorded folder as it was.
    std::string full = kr::path_full(name);
    // A folder is kept without its last separator, except a root.
    size_t root = kr::path_drive(full) ? 3 : 1;
    // "C:\" is 3 characters and "/" is 1, so both stay whole, while "C:\A\" loses its last
    // separator.
    if (full.size() > root && kr::path_is_separator(full.back())) full.pop_back();
    kr::g_current = full;
    return TRUE;
}

DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* file_part) {
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string full = kr::path_full(name);
    DWORD n = kr::copy_out(full, size, buffer);
    // Set only when the copy fitted; otherwise `*file_part` is left as it was. Offsets in `full`
    // hold for the buffer too: in "C:\A\B.TXT" the last separator is at 4, so the name starts at
    // buffer + 5. A path ending in a separator has no file part and gives null.
    if (file_part && n < size) {
        size_t last = full.find_last_of("/\\");
        *file_part = (last == std::string::npos || last + 1 == full.size()) ? nullptr : buffer + last + 1;
    }
    return n;
}
