// The registry: an INI-form file in the per-user folder, one section per key path
// ("HKEY_LOCAL_MACHINE\Software\M Q R\KORVELIN\10.0"), read and written by the profile
// engine. A string value is stored as its text (quoted where blanks at its ends or
// enclosing quotes would otherwise be lost, and marked "sz:" where it would look like a
// number); a number as "dword:" and eight hex digits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel_internal.h"
#include "kr/codepage.h"
#include "kr/folders.h"
#include "kr/handles.h"

namespace kr {
namespace {

// The heap object behind a non-root key handle. It holds only the path text, so each operation on
// the key goes back to the registry file by that path. new_key allocates it and RegCloseKey
// deletes it.
struct KeyObject {
    std::string path;
};

// Serves as a test as well as a lookup: nullptr means the handle is not one of these roots. Roots
// have no KeyObject, so key_path and RegCloseKey ask here before they look for an object.
const char* root_name(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    return nullptr;
}

// The path of a key handle, or "" when it is none.
std::string key_path(HKEY key) {
    if (const char* root = root_name(key)) return root;
    KeyObject* k = handle_object<KeyObject>(key);
    return k ? k->path : "";
}

// Empty parts are dropped, so doubled, leading or trailing backslashes make no difference: base
// "R" with "\A\\B\" gives "R\A\B". A null or empty sub_key gives the base unchanged.
std::string join_key(const std::string& base, LPCSTR sub) {
    std::string path = base;
    if (sub == nullptr) return path;
    std::string_view rest(sub);
    while (!rest.empty()) {
        size_t cut = rest.find('\\');
        std::string_view part = rest.substr(0, cut);
        if (!part.empty()) {
            path += '\\';
            path.append(part);
        }
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return path;
}

// Returns a null handle when the table gives none, and the KeyObject is then deleted here;
// otherwise it lives until RegCloseKey.
HKEY new_key(const std::string& path) {
    // A table handle whose value happens to equal a root key would be read as that
    // root: such a value is skipped (and freed, which moves its slot on).
    std::vector<uint32_t> skipped;
    uint32_t h;
    auto* k = new KeyObject{path};
    for (;;) {
        h = handle_new(HandleKind::Key, k);
        if (h == 0 || !root_name(HKEY(h))) break;
        skipped.push_back(h);
    }
    // Skipped values are held until the search ends, so the loop cannot be handed the same one
    // again. They all point at the same object as h, so only the handles are released here.
    for (uint32_t s : skipped) handle_free(s, HandleKind::Key);
    if (h == 0) delete k;
    return HKEY(h);
}

bool key_exists(const std::string& path) { return ini_has_section_prefix(registry_file(), path); }

// The registry file for a change: its folder is made first.
std::string registry_for_write() { return home_dir().empty() ? "" : registry_file(); }

// A null and an empty name both mean the entry "@", so a value explicitly named "@" is that same
// entry.
const char* value_key(LPCSTR name) { return (name == nullptr || *name == '\0') ? "@" : name; }

bool starts_with_ci(std::string_view s, std::string_view head) {
    return s.size() >= head.size() && cp1252_iequal(s.substr(0, head.size()), head);
}

// The mark goes on before the quotes, so the quotes enclose the whole stored text. Text already
// starting with "sz:" is marked too, because decode strips one mark: "sz:x" is stored as "sz:sz:x"
// and comes back as "sz:x".
std::string encode_string(std::string text) {
    if (starts_with_ci(text, "dword:") || starts_with_ci(text, "sz:")) text = "sz:" + text;
    bool edges = !text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' ||
                                   text.back() == '\t');
    // Two characters are required so that a lone quote does not count as its own closing partner.
    bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
    return (edges || quoted) ? "\"" + text + "\"" : text;
}

// Type and bytes of a stored value.
void decode(const std::string& stored, DWORD* type, std::string* bytes) {
    // 14 is the six characters of "dword:" plus exactly eight digits. Anything else with that
    // start, such as "dword:12", is returned as a string.
    if (starts_with_ci(stored, "dword:") && stored.size() == 14 &&
        stored.find_first_not_of("0123456789abcdefABCDEF", 6) == std::string::npos) {
        uint32_t v = static_cast<uint32_t>(std::strtoul(stored.c_str() + 6, nullptr, 16));
        *type = REG_DWORD;
        bytes->assign(4, '\0');
        // Lowest byte first, matching how RegSetValueEx assembles the number: 0x00000102 becomes
        // 02 01 00 00.
        for (int i = 0; i < 4; ++i) (*bytes)[i] = static_cast<char>(v >> (8 * i));
        return;
    }
    *type = REG_SZ;
    *bytes = starts_with_ci(stored, "sz:") ? stored.substr(3) : stored;
    // The terminator counts in the reported size, so "abc" needs 4 bytes.
    bytes->push_back('\0');
}

// Callers clear the last error before the operation; otherwise a stale code from earlier work
// would be returned instead of the fallback.
LONG last_error_or(LONG fallback) {
    DWORD e = GetLastError();
    return e ? static_cast<LONG>(e) : fallback;
}

}  // namespace
}  // namespace kr

LONG RegOpenKeyEx(HKEY key, LPCSTR sub_key, DWORD, REGSAM, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = HKEY();
    std::string base = kr::key_path(key);
    if (base.empty()) return ERROR_INVALID_HANDLE;
    std::string path = kr::join_key(base, sub_key);
    // Opening the base itself skips the lookup, so a root opens even when the file has no section
    // for it.
    if (path != base && !kr::key_exists(path)) return ERROR_FILE_NOT_FOUND;
    *result = kr::new_key(path);
    return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

LONG RegCreateKeyEx(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                    LPDWORD disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = HKEY();
    std::string base = kr::key_path(key);
    if (base.empty()) return ERROR_INVALID_HANDLE;
    std::string path = kr::join_key(base, sub_key);
    // The path becomes a section header on one line, which brackets or line breaks would corrupt.
    if (path.find_first_of("[]\r\n") != std::string::npos) return ERROR_INVALID_PARAMETER;
    bool existed = kr::key_exists(path);
    if (!existed) {
        SetLastError(0);
        if (!kr::ini_add_section(kr::registry_for_write(), path)) return kr::last_error_or(ERROR_ACCESS_DENIED);
    }
    if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = kr::new_key(path);
    return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

// With null data only the type and size are reported. A buffer that is too small gets
// ERROR_MORE_DATA and the needed size, with no bytes copied, though the type has already been set.
LONG RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    std::string path = kr::key_path(key);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
    std::string stored;
    if (!kr::ini_lookup(kr::registry_file(), path, kr::value_key(name), &stored)) return ERROR_FILE_NOT_FOUND;
    DWORD t;
    std::string bytes;
    kr::decode(stored, &t, &bytes);
    if (type) *type = t;
    const DWORD needed = static_cast<DWORD>(bytes.size());
    if (data == nullptr) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    // size cannot be null here: data is non-null, and that pairing was refused above.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// A string ends at its first NUL or at size, whichever comes first, so an unterminated buffer is
// accepted and bytes after a NUL are dropped. Null data with size 0 stores an empty string.
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    std::string path = kr::key_path(key);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
    std::string stored;
    if (type == REG_SZ) {
        const char* text = reinterpret_cast<const char*>(data);
        size_t n = 0;
        while (n < size && text[n] != '\0') ++n;
        stored = kr::encode_string(std::string(text ? text : "", n));
    } else if (type == REG_DWORD && size == 4) {
        // The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24
        // would not fit a signed int.
        uint32_t v = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", v);
        stored = text;
    } else {
        return ERROR_INVALID_PARAMETER;  // only strings and 32-bit numbers are kept
    }
    const char* value_name = kr::value_key(name);
    // A line break would split the entry, an "=" would end the name early, and a leading "[" or
    // ";" would make the line read as a section or a comment.
    if (stored.find_first_of("\r\n") != std::string::npos ||
        std::strpbrk(value_name, "=\r\n") != nullptr || value_name[0] == '[' || value_name[0] == ';')
        return ERROR_INVALID_PARAMETER;
    SetLastError(0);
    if (!kr::ini_write(kr::registry_for_write(), path, value_name, stored.c_str()))
        return kr::last_error_or(ERROR_ACCESS_DENIED);
    return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, LPCSTR name) {
    std::string path = kr::key_path(key);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    std::string stored;
    // Looked up first only so that a missing value is reported as such; the text found is not
    // used.
    if (!kr::ini_lookup(kr::registry_file(), path, kr::value_key(name), &stored)) return ERROR_FILE_NOT_FOUND;
    SetLastError(0);
    // The null value asks for the entry to be removed, where an empty string would store one.
    if (!kr::ini_write(kr::registry_for_write(), path, kr::value_key(name), nullptr))
        return kr::last_error_or(ERROR_ACCESS_DENIED);
    return ERROR_SUCCESS;
}

// Closing a root succeeds and frees nothing, so roots stay usable.
LONG RegCloseKey(HKEY key) {
    if (kr::root_name(key)) return ERROR_SUCCESS;
    kr::KeyObject* k = kr::handle_object<kr::KeyObject>(key);
    if (k == nullptr) return ERROR_INVALID_HANDLE;
    // The handle goes before the object, so the table never leads to a deleted KeyObject.
    kr::handle_free(key.v, HandleKind::Key);
    delete k;
    return ERROR_SUCCESS;
}
