// Names of databases and fields, keys, and the files names lead to.
//
// Names of databases come from drawings, settings, macros and users, and each becomes
// part of a file name. Only a plain name is taken, so that whatever a name holds the
// file it leads to lies directly in the database folder; the folder and the name are
// joined here and nowhere else.
#include <sys/stat.h>

#include <cstring>

#include "core.h"
#include "kr/codepage.h"
#include "kr/paths.h"

namespace pellor {

namespace {
// One text serves the whole library, not one per handle, so a later failure replaces it. Success
// does not empty it; that takes clear_error.
std::string g_error;
}

// Hands the code straight back, so a caller can record the reason and leave in a single return
// statement.
int16_t fail(int16_t code, const std::string& text) {
    g_error = text;
    return code;
}

void clear_error() { g_error.clear(); }

const std::string& last_error() { return g_error; }

namespace {
// The terminating zero is not a continuation byte, so a sequence cut off by the end of the text
// fails there and nothing beyond the terminator is read.
bool is_utf8(const unsigned char* p) {
    while (*p != 0) {
        int more = 0;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // C0 and C1 could only encode ASCII in two bytes, which UTF-8 forbids, so they fall
        // through to the refusal.
        if ((*p & 0xE0) == 0xC0 && *p >= 0xC2) {
            more = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            more = 2;
        } else if ((*p & 0xF8) == 0xF0 && *p <= 0xF4) {
            more = 3;
        } else {
            return false;
        }
        ++p;
        for (int i = 0; i < more; ++i, ++p)
            if ((*p & 0xC0) != 0x80) return false;
    }
    return true;
}
}  // namespace

std::string stored_text(const std::string& text) { return kr::cp1252_to_utf8(text); }

std::string system_text(const unsigned char* stored) {
    if (stored == nullptr) return "";
    const char* bytes = reinterpret_cast<const char*>(stored);
    // Bytes that are not UTF-8 come back unchanged, as text already in the system code page. A
    // lone E9 followed by the end of the text announces two more bytes, finds none and takes this
    // way.
    if (!is_utf8(stored)) return bytes;
    std::string out;
    kr::utf8_to_cp1252(bytes, &out);
    return out;
}

void bind_system_text(sqlite3_stmt* s, int index, const std::string& text) {
    const std::string stored = stored_text(text);
    // SQLITE_TRANSIENT makes SQLite take its own copy; without it the statement would point into
    // `stored`, which is gone when this function returns.
    sqlite3_bind_text(s, index, stored.c_str(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
}

bool plain_name(const char* text) {
    if (text == nullptr) return false;
    const size_t n = std::strlen(text);
    if (n == 0 || n > static_cast<size_t>(kPellorNameMax)) return false;
    if (text[0] == ' ' || text[n - 1] == ' ') return false;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        // Refusing the dot as well as the separators rules out ".." and a second extension:
        // "walls.dbf" fails, "walls" passes. strchr would also find a zero byte, but the loop ends
        // before the terminator.
        if (std::strchr("/\\:.*?\"<>|", c) != nullptr) return false;
    }
    return true;
}

bool same_name(const std::string& a, const std::string& b) { return kr::cp1252_iequal(a, b); }

bool field_name_ok(const std::string& name, std::string* why) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || name.size() > static_cast<size_t>(kPellorNameMax) || !letter(name[0])) {
        *why = "a field name is a letter or '_' followed by letters, digits and '_', at most 40";
        return false;
    }
    for (char c : name) {
        if (!letter(c) && !digit(c)) {
            *why = "a field name is a letter or '_' followed by letters, digits and '_', at most 40";
            return false;
        }
    }
    for (const char* own : {"DBKEY", "ATTRDB", "OBJID", "DWGNAME"}) {
        if (same_name(name, own)) {
            *why = "the name " + name + " belongs to the relation table";
            return false;
        }
    }
    // The test ignores case and covers the bare prefix: "Pellor_x" and "pellor_" are refused,
    // "pellor" is not.
    if (name.size() >= 7 && same_name(name.substr(0, 7), "pellor_")) {
        *why = "names beginning with pellor_ are the library's own";
        return false;
    }
    if (sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) != 0) {
        *why = name + " is a word of SQL";
        return false;
    }
    return true;
}

// Only trailing blanks go, and they go before the length is measured: "A12  " fits a key length of
// 3 as "A12", while " A12" keeps its blank and is too long. `out` is written only on success.
int16_t normal_key(const char* key, int key_length, std::string* out) {
    if (key == nullptr) return fail(kError, "no key given");
    std::string k = key;
    while (!k.empty() && k.back() == ' ') k.pop_back();
    if (k.empty()) return fail(kNoKey, "the key is empty");
    if (k.size() > static_cast<size_t>(key_length)) {
        return fail(kKeyTooLong, "the key \"" + k + "\" is longer than the key length " + std::to_string(key_length));
    }
    *out = std::move(k);
    return kOk;
}

// Writes up to max + 1 bytes, so callers pass the buffer size less one. A null `out` is skipped,
// which makes such results optional.
void copy_out(char* out, const std::string& text, size_t max) {
    if (out == nullptr) return;
    const size_t n = text.size() < max ? text.size() : max;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string db_file_text(const std::string& folder, const std::string& name) {
    return kr::path_join(folder, name + ".dbf");
}

int16_t find_db_file(const std::string& folder, const char* name, std::string* native) {
    if (!plain_name(name)) {
        return fail(kBadName, std::string("\"") + (name ? name : "") + "\" is not a plain name of a database");
    }
    const std::string shown = db_file_text(folder, name);
    kr::NativePath p = kr::path_resolve(shown);
    if (p.error || !p.exists) return fail(kNoFile, "cannot find the database " + shown);
    struct stat st;
    // lstat does not follow a symbolic link, so a link is refused here just as a folder is, even
    // when it points to a regular file.
    if (lstat(p.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return fail(kNoFile, shown + " is not a plain file");
    }
    *native = p.path;
    return kOk;
}

}  // namespace pellor
