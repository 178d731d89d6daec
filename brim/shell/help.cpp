// The help files: "cad.hlp" and the macro language's "zml.hlp" beside the host program,
// and the user guide's pages that the Help menu shows.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "lumerk.h"
#include "shell/menus.h"
#include "win32.h"
#include "win/shellapi.h"

namespace {
char zml_help[kPathSize];
std::string guide_folder;  // the user guide's HTML pages, its separator at the end
}

void help_paths_init(char* path) {
    char module[kPathSize] = "";
    GetModuleFileName(app->host_instance, module, sizeof module);
    // The folder, its last separator included.
    size_t cut = 0;
    for (size_t i = 0; module[i] != '\0'; ++i)
        if (module[i] == '\\' || module[i] == '/' || module[i] == ':') cut = i + 1;
    std::string folder(module, cut);
    // A folder too long for the names gets "?" in their place, which no file matches.
    const bool too_long = folder.size() >= 253;
    str_copy_n(app->help_file, (folder + (too_long ? "?" : "cad.hlp")).c_str(), kPathSize);
    str_copy_n(zml_help, (folder + (too_long ? "?" : "zml.hlp")).c_str(), kPathSize);
    guide_folder = folder + "guide/";
    // The caller may hand in app->help_file itself: copying a string onto itself overlaps.
    if (path != nullptr && path != app->help_file) str_copy_n(path, app->help_file, kPathSize);
}

const char* help_zml_path() { return zml_help; }

void help_show_page(const char* page) {
    const std::string path = guide_folder + page;
    const HINSTANCE shown = ShellExecute(app->frame_window, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (shown.v > 32) return;
    // The folder may be long: the text is as long as it needs.
    char text[kPathSize * 2 + 200];
    std::snprintf(text, sizeof text, get_string(1025), guide_folder.c_str(), page);
    KroPutInfoMsg(get_string(1149), text);
}
