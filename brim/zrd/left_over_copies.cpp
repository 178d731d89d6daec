// Files an interrupted save left behind: removed at the start for the drawings used last,
// and beside a drawing whenever it is opened or saved, so that a drawing whose save was
// killed before it was ever listed is cleaned too.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "kr/files.h"
#include "kr/paths.h"
#include "store/temp_names.h"
#include "win32.h"
#include "zrd/drawing_files.h"

void left_over_remove(const char* folder, const char* pattern, const char* owner_text) {
    char search[2 * kPathSize];
    std::snprintf(search, sizeof search, "%s\\%s", folder, pattern);
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(search, &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        char path[2 * kPathSize];
        std::snprintf(path, sizeof path, "%s\\%s", folder, found.cFileName);
        if (std::strlen(path) >= static_cast<size_t>(kPathSize) || !kr::path_is_own_file(path)) continue;
        if (owner_text != nullptr) {
            char text[32] = "";
            const int32_t file = kropen_no_link(path, kOpenRead, kShareDenyNone, 0);
            if (file == kNoFile) continue;
            const int32_t n = file_read(file, text, sizeof text - 1);
            file_close(file);
            if (n != 16 || std::memcmp(text, owner_text, 16) != 0) continue;
        }
        DeleteFile(path);
    } while (FindNextFile(find, &found));
    FindClose(find);
}

void left_over_copies_remove(const char* drawing_path) {
    if (drawing_path == nullptr || drawing_path[0] == '\0') return;
    char drive[kPathSize], dir[kPathSize], name[kPathSize], extension[kPathSize];
    split_path(drawing_path, drive, dir, name, extension);
    if (name[0] == '\0') return;
    char where[2 * kPathSize];
    std::snprintf(where, sizeof where, "%s%s", drive, dir);
    folder_strip_separator(where);
    // A name without a folder lies in the current folder.
    if (where[0] == '\0') std::strcpy(where, ".");
    if (std::strlen(where) >= static_cast<size_t>(kPathSize)) return;
    // The drawing's own file, and its 2D and 3D previews ("<name>.zrd.dib", ".d3b"),
    // which are written whole beside it in the same way.
    for (const char* beside : {"", ".dib", ".d3b"}) {
        char copies[3 * kPathSize];
        std::snprintf(copies, sizeof copies, "%s????????????",
                      kr::rewrite_temp_prefix(std::string(name) + extension + beside).c_str());
        left_over_remove(where, copies, nullptr);
    }
}
