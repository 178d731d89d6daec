// Load File and Save File by file type: native drawings through the drawing file code,
// DWG and DXF files through their translation front ends. Interactively the file dialog
// offers the three types; the chosen filter, else the name's extension, gives the type.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "exchange/trans_file.h"
#include "frame/drawing_records.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/file_commands.h"
#include "store/least_file_commands.h"
#include "win/comdlg.h"

namespace {

// The type of a name by its extension; `fallback` when it has none of ours.
int16_t type_of_name(const char* name, int16_t fallback) {
    const size_t n = std::strlen(name);
    const char* ext = n >= 4 ? name + n - 4 : "";
    if (strcasecmp(ext, ".dxf") == 0) return KRO_FILE_DXF;
    if (strcasecmp(ext, ".dwg") == 0) return KRO_FILE_DWG;
    if (strcasecmp(ext, ".zrd") == 0) return KRO_FILE_ZRD;
    return fallback;
}

// The file dialog with the drawing, DWG and DXF filters: 0 chosen (name and type set),
// -99 cancelled.
int32_t choose(bool save, char* name, size_t size, int16_t* type) {
    char filter[256];
    int at = 0;
    for (const int id : {1700, 1800, 1701, 1801, 1702, 1802}) {
        const int n = std::snprintf(filter + at, sizeof filter - static_cast<size_t>(at), "%.40s", get_string(id));
        at += n + 1;
    }
    filter[at] = '\0';
    char file[kPathSize] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = app->frame_window;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (!(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn))) return -99;
    std::snprintf(name, size, "%s", file);
    const int16_t by_filter = ofn.nFilterIndex == 2 ? KRO_FILE_DWG : ofn.nFilterIndex == 3 ? KRO_FILE_DXF : KRO_FILE_ZRD;
    *type = type_of_name(name, by_filter);
    return 0;
}

}  // namespace

int32_t file_load_by_type(int16_t interactive, int16_t type, const char* name, void* options) {
    char path[kPathSize];
    if (interactive) {
        if (choose(false, path, sizeof path, &type) != 0) return -99;
    } else {
        if (name == nullptr) return -99;
        std::snprintf(path, sizeof path, "%s", name);
    }
    if (type == KRO_FILE_DXF) return trans_dxf_file(0, path);
    if (type == KRO_FILE_DWG) return trans_dwg_file(path, 0, options);
    return drawing_open_file(path, 0, 0);
}

int32_t file_save_by_type(int16_t interactive, int16_t type, const char* name, void* options) {
    char path[kPathSize];
    if (interactive) {
        if (choose(true, path, sizeof path, &type) != 0) return -99;
    } else {
        if (name == nullptr) return -99;
        std::snprintf(path, sizeof path, "%s", name);
    }
    if (type == KRO_FILE_DXF) return trans_dxf_file(1, path);
    if (type == KRO_FILE_DWG) return trans_dwg_file(path, 1, options);
    return drawing_save_file(path, 1, static_cast<const KRO_FILE_ZRD_SAVE_CONFIG*>(options));
}
