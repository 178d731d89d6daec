// The help files: "cad.hlp" and the macro language's "zml.hlp" beside the host program,
// and the user guide's pages that the Help menu shows.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "kr/paths.h"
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

namespace {

// Opens the page, at the part `anchor` names when there is one: a part is reached through
// the page's address (a file URL), which browsers open at that part.
void show_page_at(const std::string& page, const std::string& anchor) {
    std::string target = guide_folder + page;
    if (!anchor.empty()) {
        const std::string native = kr::path_native(target);
        if (!native.empty()) target = kr::file_url(native) + "#" + anchor;
    }
    const HINSTANCE shown = ShellExecute(app->frame_window, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (shown.v > 32) return;
    // The folder may be long: the text is as long as it needs.
    const std::string named = anchor.empty() ? page : page + "#" + anchor;
    std::vector<char> text(guide_folder.size() + named.size() + 200);
    std::snprintf(text.data(), text.size(), get_string(1025), guide_folder.c_str(), named.c_str());
    KroPutInfoMsg(get_string(1149), text.data());
}

}  // namespace

void help_show_page(const char* page) { show_page_at(page, ""); }

void help_show_command(int32_t id) {
    // One line a command: its number, the page and the part ("-" the top of the page).
    std::ifstream index(kr::path_native(guide_folder + "commands.txt"));
    std::string line;
    while (std::getline(index, line)) {
        std::istringstream fields(line);
        int32_t number = 0;
        std::string page, anchor;
        if (!(fields >> number >> page >> anchor) || number != id) continue;
        // The index is the program's own; a page name that reaches out of the guide's
        // folder is not one of its lines.
        if (page.find_first_of("/\\") != std::string::npos || page.find("..") != std::string::npos) break;
        show_page_at(page, anchor == "-" ? "" : anchor);
        return;
    }
    show_page_at("index.html", "");
}
