// The names of a drawing's temporary files.
#include "store/temp_names.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "kr/paths.h"

void folder_strip_separator(char* path) {
    size_t n = std::strlen(path);
    while (n > 1 && (path[n - 1] == '\\' || path[n - 1] == '/')) path[--n] = '\0';
}

void temp_folder_path(int kind, char* out) {
    // Without a work-files folder of its own the temporary folder serves.
    if (kind == TEMP_FOLDER_WORK_FILES && app->work_folder[0] != '\0') {
        str_copy_n(out, app->work_folder, kPathSize);
        folder_strip_separator(out);
        return;
    }
    if (app->temp_folder[0] != '\0') {
        str_copy_n(out, app->temp_folder, kPathSize);
    } else {
        DWORD n = GetTempPath(kPathSize, out);
        if (n == 0 || n >= static_cast<DWORD>(kPathSize)) out[0] = '\0';
    }
    folder_strip_separator(out);
}

namespace {

int temp_path(const krd* drawing, int kind, const char* tag, const char* part, char* out) {
    char folder[kPathSize];
    temp_folder_path(kind, folder);
    if (folder[0] == '\0') return -99;
    const char* number = drawing != nullptr ? drawing->number_text : "";
    const int n = std::snprintf(out, kPathSize, "%s\\^%s%s%s.%s", folder, tag, number, part, app->user_id);
    return (n < 0 || n >= kPathSize) ? -99 : 0;
}

}  // namespace

int drawing_temp_path(const krd* drawing, int kind, const char* tag, char* out) {
    return temp_path(drawing, kind, tag, "", out);
}

int drawing_temp_path_fresh(const krd* drawing, int kind, const char* tag, char* out) {
    // Still "^...<user id>": private like every temporary file, and removed at the next
    // start when a killed run leaves it.
    std::random_device random;
    char part[16];
    std::snprintf(part, sizeof part, "-%08x", static_cast<unsigned>(random()));
    return temp_path(drawing, kind, tag, part, out);
}
