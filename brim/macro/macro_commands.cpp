/*
 * Turns the macro menu's commands into file dialogs, compiles and runs, and passes the key and
 * save commands on to their handlers. The dialogs share a remembered folder and extensionless
 * name: one dialog's choice becomes the next one's starting point. Running pairs a source with its
 * compiled file under one base name and compares their times to decide whether to compile first.
 * Failures are shown in message boxes, since both commands return 0 whatever happens.
 */
#include "macro/macro_commands.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "core/app_record.h"
#include "core/settings_ini.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "kr/paths.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/macro_host.h"
#include "macro/macro_run.h"
#include "macro/macro_windows.h"
#include "win32.h"

namespace {

// The folder and the name (no extension) of the last file of a macro file dialog.
std::string g_last_folder, g_last_name;

std::string msg(int32_t id) { return get_string(id); }

// Modification time in nanoseconds, or 0 when the path is missing or not a regular file. A missing
// file therefore counts as older than an existing one.
int64_t file_time(const std::string& path) {
    const std::string native = kr::path_native(path);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

void macro_user_folder(char* folder) {
    const settings_record* s = cur_settings ? cur_settings : &settings_template;
    // An index outside 0 to 7 falls back to folder 0, so the array is never read out of bounds.
    const int active = s->macro_folder >= 0 && s->macro_folder < 8 ? s->macro_folder : 0;
    // The active macro folder when the user may write there, else the first such macro
    // folder, else the user's own files folder.
    for (int k = -1; k < 8; ++k) {
        const char* candidate = app->macro_folders[k < 0 ? active : k];
        if (candidate[0] == '\0') continue;
        user_files_folder(candidate, folder);
        // An unchanged path means the candidate itself was accepted; a different one means it was
        // replaced, so the next folder is tried.
        if (std::strcmp(folder, candidate) == 0) return;
    }
    user_files_folder(nullptr, folder);
}

const char* macro_initial_folder() {
    // The default is worked out once and kept until macro_remember_path replaces it. The returned
    // pointer refers to this string, so it must not be held across that call.
    if (g_last_folder.empty()) {
        char folder[kPathSize];
        macro_user_folder(folder);
        g_last_folder = folder;
    }
    return g_last_folder.c_str();
}

namespace {

// A macro file dialog: the chosen path, or false when cancelled.
bool choose(int32_t title, int32_t filter_name, int32_t filter_pattern, int32_t extension, DWORD flags,
            std::string& path, bool save = false, HWND owner = HWND()) {
    const std::string ext = msg(extension), title_text = msg(title);
    std::string filter = msg(filter_name);
    // The dialog needs name and pattern each ended by a NUL, with one more NUL closing the list.
    filter.push_back('\0');
    filter += msg(filter_pattern);
    filter.push_back('\0');
    filter.push_back('\0');
    char file[kPathSize];
    char name[kPathSize];
    macro_default_name(name);
    const std::string offered = std::string(name) + "." + ext;
    // This buffer both offers a name, such as "*.ext" before any choice, and receives the chosen
    // path.
    std::snprintf(file, sizeof file, "%s", offered.c_str());
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner ? owner : app->frame_window;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = macro_initial_folder();
    ofn.lpstrTitle = title_text.c_str();
    ofn.lpstrDefExt = ext.c_str();
    // OFN_NOCHANGEDIR keeps browsing from moving the process's current directory, on which
    // relative paths depend.
    ofn.Flags = flags | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_EXPLORER;
    ofn.lpfnHook = &CenterParentHook;
    if (!(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn))) return false;
    path = file;
    return true;
}

}  // namespace

bool macro_choose_file(int32_t title, DWORD flags, bool save, char* path) {
    std::string chosen;
    // Without a current view the owner stays null, and choose then uses the frame window.
    HWND owner = cur_krv != nullptr ? cur_krv->window : HWND();
    if (!choose(title, 1740, 1840, 1640, flags, chosen, save, owner)) return false;
    std::snprintf(path, kPathSize, "%s", chosen.c_str());
    return true;
}

void macro_default_name(char* out) {
    std::snprintf(out, kPathSize, "%s", g_last_name.empty() ? "*" : g_last_name.c_str());
}

void macro_remember_path(const char* path) {
    const std::string p = path ? path : "";
    const size_t sep = p.find_last_of("/\\");
    g_last_folder = sep == std::string::npos ? "" : p.substr(0, sep);
    std::string name = sep == std::string::npos ? p : p.substr(sep + 1);
    // The dot is sought after the folder is cut off: "/m.d/part.zml" gives folder "/m.d" and name
    // "part".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    g_last_name = name;
}

int32_t macro_run_command() {
    std::string chosen;
    if (!choose(2118, 1741, 1841, 1641, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, chosen)) return 0;
    const size_t sep = chosen.find_last_of("/\\"), dot = chosen.find_last_of('.');
    // Only a dot after the last separator starts an extension, so "/m.d/part" stays whole. Either
    // file of the pair may be picked.
    const std::string base = dot != std::string::npos && (sep == std::string::npos || dot > sep) ? chosen.substr(0, dot)
                                                                                                : chosen;
    macro_remember_path(base.c_str());
    const std::string source = base + ".zml", compiled = base + ".zmx";
    const int64_t compiled_time = file_time(compiled);
    if (compiled_time != 0) {
        // An old compiled file may still be run as it is.
        if (compiled_time >= file_time(source) || !yes_no_box(get_string(2802), 1)) {
            KroRunMacro(compiled.c_str());
            return 0;
        }
    }
    // No window and no output display: the first compile error reaches the user through the box
    // below.
    if (macro_compile(source.c_str(), HWND(), 0) != 0) {
        KroPutErrorMsg(macro_compile_failure(2099).c_str());
        return 0;
    }
    KroRunMacro(compiled.c_str());
    return 0;
}

int32_t macro_compile_command() {
    std::string chosen;
    if (!choose(2801, 1740, 1840, 1640, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, chosen)) return 0;
    macro_remember_path(chosen.c_str());
    const size_t sep = chosen.find_last_of("/\\");
    // The search starts at the last separator, so "/m.d/part" still gains ".zml".
    if (chosen.find('.', sep == std::string::npos ? 0 : sep) == std::string::npos) chosen += ".zml";
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    const int32_t r = macro_compile(chosen.c_str(), HWND(), 0);
    // The cursor is restored before the error box can open.
    SetCursor(old);
    if (r != 0) KroPutErrorMsg(macro_compile_failure(2099).c_str());
    return 0;
}

void macro_menu_host(int16_t id) {
    if (id == 678) {
        macro_editor_save();
        return;
    }
    if (id == 679) {
        macro_editor_save_as();
        return;
    }
    if (id == 673) macro_key_assign_command();
    else if (id == 674) macro_key_execute();
}
