// The profile engine: profile files parsed once and kept until they change on disk,
// written through whole-file rewrites, one per file for a batch of writes. The
// GetPrivateProfile*/WritePrivateProfile* calls and the registry stand on it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "ini_doc.h"
#include "kernel_internal.h"
#include "kr/codepage.h"
#include "kr/files.h"
#include "kr/folders.h"
#include "kr/ini.h"
#include "kr/paths.h"

namespace kr {
namespace {

// What tells one state of a file on disk from another. The change time is set by the
// system on every change, whatever times a writer gives the file.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {}, ctime = {};
    bool operator==(const FileId& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileId id_of(const struct stat& st) { return FileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

struct Cached {
    ini::Doc doc;
    bool exists = false;
    FileId id;
    std::string text;    // the bytes the document was read from, while `racy`
    bool racy = false;   // changed so recently that a further change may leave the same id
    bool dirty = false;  // changed in a batch, not saved yet
    unsigned looked = 0; // the look in which its state on disk was last asked
};

// File times have a coarse grain: a change within the same tick as the one we read
// can leave every stamp as it was. A file changed that recently is compared by content.
bool recent(const struct stat& st) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_ctim.tv_sec < 3;
}

std::map<std::string, Cached> g_files;
int g_batch_depth = 0;
// A look (profile_look_begin .. end): each file's state on disk is asked once, at its
// first read in the look, and the profile names read are resolved once.
int g_look_depth = 0;
unsigned g_look = 0;
std::map<std::string, std::string, std::less<>> g_look_names;
constexpr size_t kCachedFiles = 32;

bool read_all(const std::string& native, std::string* text) {
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        text->append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

void evict_clean() {
    for (auto it = g_files.begin(); it != g_files.end();) {
        if (it->second.dirty) {
            ++it;
        } else {
            it = g_files.erase(it);
        }
    }
}

// The file as it is now (or as a batch has changed it); nullptr when it exists and
// cannot be read (last error set). A missing file reads as an empty one.
Cached* load_from_disk(const std::string& native) {
    struct stat st;
    const bool exists = !native.empty() && stat(native.c_str(), &st) == 0;
    auto it = g_files.find(native);
    if (it != g_files.end()) {
        Cached& c = it->second;
        if (c.dirty || (c.exists == exists && (!exists || (c.id == id_of(st) && !c.racy)))) return &c;
    }
    Cached fresh;
    if (exists) {
        std::string text;
        if (S_ISDIR(st.st_mode) || !read_all(native, &text)) {
            SetLastError(S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : error_from_errno(errno));
            return nullptr;
        }
        fresh.exists = true;
        fresh.id = id_of(st);
        fresh.racy = recent(st);
        if (it != g_files.end() && it->second.exists && it->second.text == text && !it->second.text.empty()) {
            // Read again only because it was recent, and unchanged: keep what we have.
            it->second.id = fresh.id;
            it->second.racy = fresh.racy;
            if (!fresh.racy) it->second.text.clear();
            return &it->second;
        }
        fresh.doc = ini::parse(text);
        if (fresh.racy) fresh.text = std::move(text);
    }
    if (g_files.size() >= kCachedFiles && it == g_files.end()) evict_clean();
    Cached& slot = g_files[native];
    slot = std::move(fresh);
    return &slot;
}

// For a read: load_from_disk, or within a look the file as the look first found it.
Cached* load(const std::string& native) {
    if (g_look_depth == 0) return load_from_disk(native);
    auto it = g_files.find(native);
    if (it != g_files.end() && it->second.looked == g_look) return &it->second;
    Cached* c = load_from_disk(native);
    if (c) c->looked = g_look;
    return c;
}

// For a write: always the file as it is now, so that a change made by someone else
// within a look is not written over; the look's later reads see the result.
Cached* load_for_write(const std::string& native) {
    Cached* c = load_from_disk(native);
    if (c && g_look_depth > 0) c->looked = g_look;
    return c;
}

bool save(const std::string& native, Cached* c) {
    std::string text = ini::serialize(c->doc);
    struct stat st;
    // A batch that wrote back what was there (the recent drawings removed and listed
    // again at every exit) leaves the file as it is: no rewrite, no sync. The registry's
    // every write also sets its mode, so it is written.
    if (c->exists && native != registry_file() && file_holds_native(native, text.data(), text.size()) &&
        stat(native.c_str(), &st) == 0) {
        c->id = id_of(st);
        c->racy = recent(st);
        if (c->racy) c->text = std::move(text);
        c->dirty = false;
        return true;
    }
    // A settings file's name is replaced, never followed through a link. The registry is
    // the user's alone, like the folder it lies in, whatever the umask; other files keep
    // the mode they have.
    const int mode = native == registry_file() ? 0600 : -1;
    HANDLE h = rewrite_begin_native(native, AtLink::Replace, mode, nullptr);
    bool ok = h != INVALID_HANDLE_VALUE;
    if (ok) {
        DWORD done = 0;
        ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
        if (!ok) {
            DWORD why = GetLastError();
            CloseHandle(h);
            SetLastError(why);
        } else {
            ok = rewrite_commit(h);
        }
    }
    if (!ok || stat(native.c_str(), &st) != 0) {
        DWORD why = GetLastError();
        g_files.erase(native);  // what is on disk is the truth again
        SetLastError(why);
        return false;
    }
    c->exists = true;
    c->id = id_of(st);
    // Our own save gave the file a new inode; only someone writing into that new file in
    // place within the same clock tick could go unseen, so it is not watched by content.
    c->racy = false;
    c->text.clear();
    c->dirty = false;
    return true;
}

// Saves a change now, or marks it for the end of the batch.
bool changed(const std::string& native, Cached* c) {
    if (g_batch_depth > 0) {
        c->dirty = true;
        return true;
    }
    return save(native, c);
}

// The Linux file a profile file name names: a bare name lives in the per-user folder.
bool profile_file(LPCSTR file, bool for_write, std::string* native) {
    if (file == nullptr || *file == '\0') return fail(ERROR_INVALID_PARAMETER);
    const bool looked = !for_write && g_look_depth > 0;
    if (looked) {
        auto it = g_look_names.find(std::string_view(file));
        if (it != g_look_names.end()) {
            *native = it->second;
            return TRUE;
        }
    }
    std::string name(file);
    if (name.find_first_of("/\\") == std::string::npos && !path_drive(name)) {
        std::string home = for_write ? home_dir() : home_path();
        if (home.empty()) return fail(ERROR_PATH_NOT_FOUND);
        name = path_from_native(home) + "/" + name;
    }
    NativePath np = path_resolve(name);
    if (np.error) return fail(np.error);
    if (for_write && !np.exists && !np.parent_exists) return fail(ERROR_PATH_NOT_FOUND);
    *native = np.path;
    // A relative name depends on the current folder, which may change within a look.
    if (looked && path_is_absolute(name)) g_look_names.emplace(file, np.path);
    return TRUE;
}

DWORD copy_value(const std::string& value, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return 0;
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// A list of strings, each ended by a zero, with one more zero after the last; when it
// does not fit, it is cut and ended by two zeros, and the answer is size - 2.
DWORD copy_list(const std::vector<std::string>& items, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::string all;
    for (const std::string& s : items) {
        all += s;
        all += '\0';
    }
    if (all.empty()) {
        buffer[0] = buffer[1] = '\0';
        return 0;
    }
    if (all.size() + 1 <= size) {
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = '\0';
        return static_cast<DWORD>(all.size());
    }
    std::memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

std::string trim_right(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

std::string trimmed(std::string_view s) {
    std::string t = trim_right(std::string(s));
    t.erase(0, t.find_first_not_of(" \t"));
    return t;
}

}  // namespace

std::string registry_file() {
    std::string home = home_path();
    return home.empty() ? "" : home + "/registry.ini";
}

bool ini_lookup(const std::string& native, std::string_view section, std::string_view key, std::string* value) {
    Cached* c = load(native);
    const ini::Line* l = c ? ini::find_key(c->doc, section, key) : nullptr;
    if (l == nullptr) return false;
    *value = l->value;
    return true;
}

bool ini_has_section_prefix(const std::string& native, std::string_view path) {
    Cached* c = load(native);
    if (c == nullptr) return false;
    for (const ini::Section& s : c->doc.sections) {
        if (s.name.size() < path.size()) continue;
        std::string_view head(s.name.data(), path.size());
        if (!cp1252_iequal(head, path)) continue;
        if (s.name.size() == path.size() || s.name[path.size()] == '\\') return true;
    }
    return false;
}

bool ini_write(const std::string& native, std::string_view section, const char* key, const char* value) {
    Cached* c = load_for_write(native);
    if (c == nullptr) return false;
    bool change;
    if (key == nullptr) {
        change = ini::delete_section(c->doc, section);
    } else if (value == nullptr) {
        change = ini::delete_key(c->doc, section, key);
    } else {
        change = ini::set_value(c->doc, section, key, value);
    }
    return !change || changed(native, c);
}

bool ini_add_section(const std::string& native, std::string_view section) {
    Cached* c = load_for_write(native);
    if (c == nullptr) return false;
    return !ini::add_section(c->doc, section) || changed(native, c);
}

void profile_look_begin() {
    if (g_look_depth++ > 0) return;
    if (++g_look == 0) ++g_look;  // 0 stays "never looked"
    g_look_names.clear();
}

void profile_look_end() {
    if (g_look_depth > 0) --g_look_depth;
}

void profile_batch_begin() { ++g_batch_depth; }

bool profile_batch_end() {
    if (g_batch_depth == 0 || --g_batch_depth > 0) return true;
    bool all = true;
    DWORD why = 0;
    std::vector<std::string> dirty;
    for (auto& [name, c] : g_files)
        if (c.dirty) dirty.push_back(name);
    for (const std::string& name : dirty) {
        auto it = g_files.find(name);
        if (it != g_files.end() && !save(name, &it->second)) {
            all = false;
            why = GetLastError();
        }
    }
    if (!all) SetLastError(why);
    return all;
}

}  // namespace kr

using kr::fail;

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size,
                              LPCSTR file) {
    if (buffer == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string native;
    kr::Cached* c = kr::profile_file(file, false, &native) ? kr::load(native) : nullptr;
    if (section == nullptr) return kr::copy_list(c ? kr::ini::section_names(c->doc) : std::vector<std::string>{}, buffer, size);
    if (key == nullptr) {
        std::vector<std::string> keys;
        if (c)
            for (const kr::ini::Line* l : kr::ini::section_keys(c->doc, section)) keys.push_back(l->key);
        return kr::copy_list(keys, buffer, size);
    }
    const kr::ini::Line* l = c ? kr::ini::find_key(c->doc, section, key) : nullptr;
    if (l) return kr::copy_value(l->value, buffer, size);
    if (c && !c->exists) SetLastError(ERROR_FILE_NOT_FOUND);
    return kr::copy_value(kr::trim_right(default_value ? default_value : ""), buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file) {
    if (section == nullptr || key == nullptr) return static_cast<UINT>(default_value);
    char text[64];
    if (GetPrivateProfileString(section, key, "", text, sizeof text, file) == 0) return static_cast<UINT>(default_value);
    // Leading digits count, with an optional sign; text without digits reads 0.
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint32_t v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint32_t>(*p++ - '0');
    return negative ? 0u - v : v;
}

DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file) {
    if (section == nullptr || buffer == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string native;
    kr::Cached* c = kr::profile_file(file, false, &native) ? kr::load(native) : nullptr;
    std::vector<std::string> lines;
    if (c)
        for (const kr::ini::Line* l : kr::ini::section_keys(c->doc, section))
            lines.push_back(l->has_eq ? l->key + "=" + l->value : l->key);
    return kr::copy_list(lines, buffer, size);
}

DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR file) {
    return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, file);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (section == nullptr) {
        // (NULL, NULL, NULL, file) asks that cached writes reach the disk: ours always have,
        // outside a batch.
        return (key == nullptr && value == nullptr) ? TRUE : fail(ERROR_INVALID_PARAMETER);
    }
    if (!kr::ini::valid_section_name(section) || (key && !kr::ini::valid_key_name(key)) ||
        (value && !kr::ini::valid_value(value)))
        return fail(ERROR_INVALID_PARAMETER);
    std::string native;
    if (!kr::profile_file(file, true, &native)) return FALSE;
    std::string trimmed_key = key ? kr::trimmed(key) : "";
    return kr::ini_write(native, kr::trimmed(section), key ? trimmed_key.c_str() : nullptr, value);
}

BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR lines, LPCSTR file) {
    if (section == nullptr || !kr::ini::valid_section_name(section)) return fail(ERROR_INVALID_PARAMETER);
    if (lines == nullptr) return WritePrivateProfileString(section, nullptr, nullptr, file);
    std::vector<std::string> list;
    for (const char* p = lines; *p; p += std::strlen(p) + 1) {
        std::string line(p);
        std::string key = line.substr(0, line.find('='));
        if (!kr::ini::valid_key_name(key) || !kr::ini::valid_value(line)) return fail(ERROR_INVALID_PARAMETER);
        list.push_back(line);
    }
    std::string native;
    if (!kr::profile_file(file, true, &native)) return FALSE;
    kr::Cached* c = kr::load_for_write(native);
    if (c == nullptr) return FALSE;
    kr::ini::replace_section(c->doc, kr::trimmed(section), list);
    return kr::changed(native, c);
}
