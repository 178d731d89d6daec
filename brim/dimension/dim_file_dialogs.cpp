// The open and save dialogs of dimension setup files (".dim"), each remembering the
// folder last chosen in it.
#include "dimension/dim_file_dialogs.h"

#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "lumerk.h"
#include "win32.h"

namespace {

constexpr int kPath = 260;
char g_dim_folders[2][kPath];  // the last folder of the dimension-file open and save dialogs

int16_t dimfile_dialog(char* file, int size, bool save) {
    if (file == nullptr || size <= 0) return 0;
    char* folder = g_dim_folders[save ? 1 : 0];
    std::string filter = get_string(1708);
    filter.push_back('\0');
    filter += get_string(1808);
    filter.push_back('\0');
    filter.push_back('\0');
    const std::string ext = get_string(1608);
    // Setup files are read from where the program keeps its own, and written where the
    // user keeps drawings: the program's folder is not the user's to write in.
    std::string initial = folder;
    if (initial.empty()) initial = save ? app->drawing_folder : app->program_folder;
    file[0] = '\0';
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = cur_krv != nullptr && cur_krv->window ? cur_krv->window : app->frame_window;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = static_cast<DWORD>(size);
    ofn.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
    ofn.lpstrDefExt = ext.c_str();
    ofn.lpfnHook = CenterParentHook;
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_ENABLEHOOK | (save ? OFN_OVERWRITEPROMPT : 0);
    const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    // The folder of the chosen file is remembered; a cancelled dialog forgets it.
    folder[0] = '\0';
    if (!chosen || file[0] == '\0') return 0;
    const char* cut = std::strrchr(file, '/');
    const char* back = std::strrchr(file, '\\');
    if (back != nullptr && (cut == nullptr || back > cut)) cut = back;
    const size_t n = cut == nullptr ? 0 : static_cast<size_t>(cut - file);
    if (n < kPath) {
        std::memcpy(folder, file, n);
        folder[n] = '\0';
    }
    return 1;
}

}  // namespace

int16_t dimfile_open_dialog(char* file, int size) { return dimfile_dialog(file, size, false); }
int16_t dimfile_save_dialog(char* file, int size) { return dimfile_dialog(file, size, true); }
