// The safe save of a drawing and the copying of files.
//
// The drawing is written whole to its "^ZRS" file in the temporary folder; only a
// complete file takes the old one's place, by a rename over it, which replaces the old
// file in one step. Where the rename cannot be done (another file system), the file is
// copied into place through the kernel's whole-file rewrite, which again replaces the
// old file only with a complete copy. At no point is the old file deleted first.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <string>
#include <vector>

#include "store/object_header.h"
#include "store/objid.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "store/osl.h"
#include "geometry/data_records.h"
#include "kr/files.h"
#include "kr/paths.h"
#include "kro_constants.h"
#include "zrd/drawing_files.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"
#include "store/store.h"
#include "win32.h"
#include "store/temp_names.h"

namespace {

constexpr uint32_t kCopyBlock = 32000;

bool g_fail_next_rename = false;

int32_t as_file(HANDLE h) { return h == INVALID_HANDLE_VALUE ? kNoFile : static_cast<int32_t>(h.v); }

// Puts a written file's bytes on the disk before it replaces anything.
bool flush_to_disk(const char* path) {
    char name[kPathSize];
    str_copy_n(name, path, sizeof name);
    const int32_t file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
    if (file == kNoFile) return false;
    const bool ok = FlushFileBuffers(HANDLE(static_cast<uint32_t>(file))) != FALSE;
    file_close(file);
    return ok;
}

}  // namespace

void drawing_save_fail_next_rename() { g_fail_next_rename = true; }

namespace {

// The spelling-free key of a path: its full form in capitals with one kind of separator.
std::string name_key(const char* path) {
    std::string key = kr::path_full(path);
    for (char& c : key) {
        if (c == '\\') c = '/';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

// The files a drawing is read from and saved to: its name with the extensions of the
// drawing's own file types. A copy must never take one of these names, whatever the user
// id is.
bool is_drawing_file_name(const char* candidate, const char* path) {
    const std::string key = name_key(candidate);
    std::string stem = path;
    const size_t part = stem.find_last_of("/\\:");
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && (part == std::string::npos || dot > part)) {
        const std::string extension = stem.substr(dot);
        if (strcasecmp(extension.c_str(), ".ZRD") == 0 || strcasecmp(extension.c_str(), ".DXF") == 0 ||
            strcasecmp(extension.c_str(), ".DWG") == 0)
            stem.resize(dot);
    }
    for (const char* extension : {".ZRD", ".DXF", ".DWG"})
        if (key == name_key((stem + extension).c_str())) return true;
    return false;
}

// Whether a copy may be written under `candidate`: nothing is there, a link (which the
// copy replaces, never following it), or a copy the automatic save wrote.
bool copy_name_free(const char* candidate) {
    const kr::NativePath np = kr::path_resolve(candidate);
    if (np.error) return false;
    struct stat st;
    if (lstat(np.path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISLNK(st.st_mode) || autosave_copy_is_own(candidate);
}

}  // namespace

int autosave_copy_path(const char* path, char* out) {
    out[0] = '\0';
    if (app->user_id[0] == '\0') return -99;
    char name[kPathSize];
    str_copy_n(name, path, sizeof name);
    char* last_part = name;
    for (char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') last_part = p + 1;
    char* dot = std::strrchr(last_part, '.');
    char own[8];
    std::snprintf(own, sizeof own, ".%s", app->user_id);
    if (dot != nullptr && strcasecmp(dot, ".ZRD") == 0) *dot = '\0';
    else if (dot != nullptr && strcasecmp(dot, own) == 0) *dot = '\0';
    // The name the copy has always had; where that is one of the drawing's own files or a
    // file of the user's (a user id that is also an extension: "dxf", "dwg"), the user id
    // is added once more.
    char candidate[kPathSize];
    int n = std::snprintf(candidate, sizeof candidate, "%s%s", name, own);
    for (int round = 0; round < 2; ++round) {
        if (n < 0 || n >= kPathSize) return -99;
        if (!is_drawing_file_name(candidate, path) && copy_name_free(candidate)) {
            std::strcpy(out, candidate);
            return 0;
        }
        char longer[kPathSize];
        n = std::snprintf(longer, sizeof longer, "%s%s", candidate, own);
        std::strcpy(candidate, longer);
    }
    return -99;
}

bool autosave_copy_is_own(const char* path) {
    if (path == nullptr || path[0] == '\0' || !kr::path_is_own_file(path)) return false;
    char name[kPathSize];
    str_copy_n(name, path, sizeof name);
    const int32_t file = kropen_no_link(name, kOpenRead, kShareDenyNone, 0);
    if (file == kNoFile) return false;
    uint8_t head[kZrdDirectoryOffset];
    const bool read = file_read(file, head, sizeof head) == static_cast<int32_t>(sizeof head);
    file_close(file);
    if (!read || get_le32(head + kZrdVersionOffset) != kZrdVersion + kZrdVersionBase) return false;
    const std::string text(reinterpret_cast<const char*>(head), kZrdHeadTextBytes);
    return text.find(std::string("E\r\n") + kZrdAutosaveMark) != std::string::npos;
}

namespace {

// `follow`: a link at the destination is followed (the drawing the user saves); any
// other file replaces a link planted under its name.
int copy_with_mode(const char* destination, const char* source, int mode, bool follow) {
    char from[kPathSize];
    if (std::strlen(source) >= sizeof from) return -98;
    std::strcpy(from, source);
    const int32_t in = kropen(from, kOpenRead, kShareDenyWrite, 0);
    if (in == kNoFile) return -98;
    kr::RewriteOptions options;
    options.link = follow ? kr::AtLink::Follow : kr::AtLink::Replace;
    options.mode = mode;
    const HANDLE rewrite = follow ? kr::rewrite_begin_mode(destination, mode) : kr::rewrite_begin_with(destination, options);
    if (rewrite == INVALID_HANDLE_VALUE) {
        file_close(in);
        return -98;
    }
    bool ok = file_seek(in, 0, 0) == 0;
    std::vector<uint8_t> block(kCopyBlock);
    while (ok) {
        const int32_t n = file_read(in, block.data(), kCopyBlock);
        if (app->kr_errno == -941) ok = false;  // the read failed (and the user was told)
        if (n <= 0 || !ok) break;
        if (file_write(as_file(rewrite), block.data(), static_cast<uint32_t>(n)) != n) ok = false;
    }
    file_close(in);
    if (!ok) {
        CloseHandle(rewrite);  // abandons the copy; the destination is untouched
        return -99;
    }
    return kr::rewrite_commit(rewrite) ? 0 : -99;
}

}  // namespace

int file_copy(const char* destination, const char* source) { return copy_with_mode(destination, source, -1, false); }

notice<> drawing_file_writing{};

int drawing_save(const char* file_name) {
    if (cur_krd == nullptr || cur_settings == nullptr || file_name == nullptr) return -99;
    char target[kPathSize];
    if (std::strlen(file_name) >= sizeof target) return -99;
    std::strcpy(target, file_name);
    obj_slots_reset();
    if (aux_broadcast(AUX_EVENT_SAVE) == KRO_ERROR) return -98;
    drawing_file_writing.send();
    osl_notify_callbacks(OSL_EVENT_SAVE);

    char temp[kPathSize];
    if (drawing_temp_path(cur_krd, TEMP_FOLDER_TEMPORARY, "ZRS", temp) != 0) return -98;
    // The head names the drawing in capitals, as drawing files have always done; the
    // file itself keeps the name as given.
    char head_name[kPathSize];
    for (size_t i = 0; i <= std::strlen(target); ++i)
        head_name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(target[i])));
    int written = zrd_write(temp, head_name);
    // In a temporary folder others may write to, the usual name can be taken by a file or
    // link of someone else's, which is never written through: the save takes a name
    // nobody can foresee instead of failing every time.
    for (int tries = 0; written == -98 && tries < 4 && kr::path_resolve(temp).exists; ++tries) {
        if (drawing_temp_path_fresh(cur_krd, TEMP_FOLDER_TEMPORARY, "ZRS", temp) != 0) break;
        written = zrd_write(temp, head_name);
    }
    if (written != 0) return written;  // the writer removed what it had begun
    if (!flush_to_disk(temp)) {
        DeleteFile(temp);
        return -99;
    }
    // The drawing replaces the file it is saved over, keeping that file's owner, group
    // and mode (a drawing behind a link is saved where the link leads); the automatic
    // save's copy is the user's alone, like every temporary file, and replaces a link
    // planted under its name instead of writing where it leads.
    const bool autosave = app->autosave_state == 1;
    const int mode = autosave ? 0600 : -1;
    const bool refuse_rename = g_fail_next_rename;
    g_fail_next_rename = false;
    kr::RewriteOptions options;
    options.mode = mode;
    if (!refuse_rename && (autosave ? kr::replace_file_with(temp, target, options) : kr::replace_file(temp, target, mode)))
        return 0;
    // Across file systems: a copy takes the old file's place once it is complete. When
    // even that fails, the drawing stays in the temporary file.
    const int copied = copy_with_mode(target, temp, mode, !autosave);
    if (copied == 0) DeleteFile(temp);
    return copied;
}
