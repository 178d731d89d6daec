// Files an interrupted earlier run left behind, removed at the start.
#include "shell/left_over_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "kr/paths.h"
#include "shell/defdwg.h"
#include "store/temp_names.h"
#include "zrd/drawing_files.h"

void left_over_files_remove() {
    if (app->user_id[0] == '\0') return;
    // The drawings' temporary files: "^<tag><number>.<user id>".
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "^*.%s", app->user_id);
    char folder[kPathSize], work[kPathSize];
    temp_folder_path(TEMP_FOLDER_TEMPORARY, folder);
    temp_folder_path(TEMP_FOLDER_WORK_FILES, work);
    if (folder[0] != '\0') left_over_remove(folder, pattern, nullptr);
    if (work[0] != '\0' && std::strcmp(work, folder) != 0) left_over_remove(work, pattern, nullptr);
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
        char lock[2 * kPathSize];
        std::snprintf(lock, sizeof lock, "%s.LCK", name);
        left_over_remove(where, lock, owner);
        left_over_copies_remove(drawing);
    }
}
