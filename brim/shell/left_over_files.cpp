// Files an interrupted earlier run left behind, removed at the start.
#include "shell/left_over_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "kr/files.h"
#include "kr/paths.h"
#include "shell/defdwg.h"
#include "store/temp_names.h"

namespace {

// Removes the files of `pattern` in `folder` that are provably left over: plain files of
// this user, named as this program names its own, and held open by no live process (an
// open of the program refuses deleting, so removal fails for a file still in use).
// `owner_text`, when given, must be the file's whole content (a lock names its user).
void remove_left_over(const char* folder, const char* pattern, const char* owner_text) {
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

}  // namespace

void left_over_files_remove() {
    if (app->user_id[0] == '\0') return;
    // The drawings' temporary files: "^<tag><number>.<user id>".
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "^*.%s", app->user_id);
    char folder[kPathSize], work[kPathSize];
    temp_folder_path(TEMP_FOLDER_TEMPORARY, folder);
    temp_folder_path(TEMP_FOLDER_WORK_FILES, work);
    if (folder[0] != '\0') remove_left_over(folder, pattern, nullptr);
    if (work[0] != '\0' && std::strcmp(work, folder) != 0) remove_left_over(work, pattern, nullptr);
    // Beside the drawings used last: their locks of this user, and the temporary copies
    // of an interrupted whole-file write (".<name>.kr-<12 hex digits>").
    char owner[16] = {};
    std::snprintf(owner, sizeof owner, "%s | %s", app->user_id, app->user_id);
    for (int i = 0; i < kDefDwgMax; ++i) {
        const char* drawing = defdwg_entry(i);
        if (drawing == nullptr || drawing[0] == '\0') break;
        char drive[kPathSize], dir[kPathSize], name[kPathSize], extension[kPathSize];
        split_path(drawing, drive, dir, name, extension);
        char where[2 * kPathSize];
        std::snprintf(where, sizeof where, "%s%s", drive, dir);
        folder_strip_separator(where);
        // A drawing listed without a folder (opened by a relative name) lies in the
        // current folder, where the list opens it again.
        if (where[0] == '\0' && name[0] != '\0') std::strcpy(where, ".");
        if (where[0] == '\0' || std::strlen(where) >= static_cast<size_t>(kPathSize)) continue;
        char lock[2 * kPathSize], copies[3 * kPathSize];
        std::snprintf(lock, sizeof lock, "%s.LCK", name);
        std::snprintf(copies, sizeof copies, "%s????????????",
                      kr::rewrite_temp_prefix(std::string(name) + extension).c_str());
        remove_left_over(where, lock, owner);
        remove_left_over(where, copies, nullptr);
    }
}
