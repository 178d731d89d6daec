// Sending drawings by mail.
//
// Each send gets a private folder of its own in the temporary folder, and each drawing a
// numbered folder in it, so that two open drawings of one name never share a copy and
// every copy carries its own name as its attachment name. A drawing that cannot be saved
// into its copy is reported and left out of the mail. The mail library takes what it
// needs before it returns (it copies the files for a mail program that reads them later),
// so the copies go when the send is over.
#include "files/mail.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "files/file_commands.h"
#include "core/app_record.h"
#include "core/drawing_context.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "display/redraw.h"
#include "kr/codepage.h"
#include "kr/folders.h"
#include "kr/paths.h"
#include "lumerk.h"
#include "macro/macro_windows.h"
#include "mapi/mapi.h"
#include "zrd/drawing_files.h"

namespace {

constexpr int16_t kSendActive = 1814;
constexpr size_t kActiveLimit = 259;
constexpr size_t kAllLimit = 4095;
constexpr int32_t kMsgUnableToLoad = 1001;
constexpr int32_t kMsgCannotSave = 3016;
constexpr int32_t kMsgNotSaved = 3103;

using send_documents_fn = uint32_t (*)(uintptr_t parent, const char* delimiter, const char* paths,
                                       const char* names, uint32_t reserved);

HMODULE g_library;
send_documents_fn g_send;

// The first word of the mail program's command (the system's text) as a program this
// user may start: a path as given, a bare name along PATH as the library starts it.
bool program_found(const std::string& command) {
    std::istringstream words(kr::cp1252_to_utf8(command));
    std::string program;
    if (!(words >> program)) return false;
    auto runnable = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    if (program.find('/') != std::string::npos) return runnable(program);
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (runnable((folder.empty() ? std::string(".") : folder) + "/" + program)) return true;
    return false;
}

bool mapi_load() {
    g_library = LoadLibrary("MAPI32.DLL");
    g_send = g_library ? reinterpret_cast<send_documents_fn>(GetProcAddress(g_library, "MAPISendDocuments")) : nullptr;
    if (g_send != nullptr) return true;
    if (g_library) FreeLibrary(g_library);
    g_library = HMODULE();
    std::string text = std::string(get_string(kMsgUnableToLoad)) + "MAPI32.DLL";
    KroPutErrorMsg(text.c_str());
    return false;
}

void mapi_free() {
    if (g_library) FreeLibrary(g_library);
    g_library = HMODULE();
    g_send = nullptr;
}

uint32_t mapi_send(HWND parent, const char* delimiter, const char* paths, const char* names) {
    if (g_send == nullptr && !mapi_load()) return 2;
    return g_send(static_cast<uintptr_t>(parent.v), delimiter, paths, names, 0);
}

std::string name_part(const char* path) {
    std::string p = path ? path : "";
    const size_t cut = p.find_last_of("/\\");
    if (cut != std::string::npos) p = p.substr(cut + 1);
    const size_t dot = p.find_last_of('.');
    if (dot != std::string::npos && dot > 0) p = p.substr(0, dot);
    return p;
}

// Saves the current drawing into `path` and leaves the drawing as it was: its settings
// record (view state, save stamps, the save-symbols switch) and its modified state. The
// deleted objects stay too, so that undo goes on working after the send.
bool mail_save_temp(const char* path) {
    krd* d = cur_krd;
    settings_record* s = cur_settings;
    if (d == nullptr || s == nullptr) return false;
    auto kept = std::make_unique<settings_record>(*s);
    const int16_t modified = d->modified;
    s->symbol_save = 1;  // the copy carries its symbol masters
    view_state_to_settings();
    const int result = drawing_save(path);
    *s = *kept;
    d->modified = modified;
    if (result == -99) error_box(get_string(kMsgCannotSave));
    if (result == -98) error_box(get_string(kMsgNotSaved));
    return result == 0;
}

// The send's private folder and the copies in it. Made and removed through the platform
// with the system's own spelling of each path: a drawing's name may hold letters beyond
// ASCII, which name the file on disk only once the platform has turned them into the
// Linux form.
struct send_folder {
    std::string path;  // the system's form
    int count = 0;
    std::vector<std::string> files;

    bool make() {
        std::string base = app->temp_folder[0] != '\0' ? kr::path_native(app->temp_folder) : "/tmp";
        if (base.empty()) return false;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        std::string pattern = base + "/^MAL" + app->user_id + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) return false;
        path = kr::path_from_native(buffer.data());
        return true;
    }
    // A folder for the next copy: its own, so that equal names never meet.
    std::string next_file(const std::string& name) {
        const std::string folder = path + "/" + std::to_string(++count);
        if (!CreateDirectory(folder.c_str(), nullptr)) return "";
        const std::string file = folder + "/" + name;
        files.push_back(file);
        return file;
    }
    // The copies go whether the send succeeded or failed: the mail library has made its
    // own copies of what it sends.
    ~send_folder() {
        for (const std::string& f : files) {
            if (file_exists(f.c_str())) DeleteFile(f.c_str());
            RemoveDirectory(f.substr(0, f.find_last_of('/')).c_str());
        }
        if (!path.empty()) RemoveDirectory(path.c_str());
    }
};

// The copy of the current view's drawing or macro: true with its path and name.
bool mail_temp_copy(send_folder* folder, std::string* path, std::string* name) {
    krv* v = cur_krv;
    if (v == nullptr || cur_krd == nullptr) return false;
    if (v->macro_window) {
        macro_wnd_data* data = macro_window_data(v->window);
        *name = mail_attachment_name(data ? data->source_path : "", true);
        *path = folder->next_file(*name);
        if (path->empty()) return false;
        // The copy must not count as the editor's save.
        const bool modified = macro_window_text_modified(v->window);
        const bool written = macro_editor_write(path->c_str(), v->window) != 0;
        if (modified) macro_window_modified(v->window);
        return written;
    }
    *name = mail_attachment_name(cur_krd->file_name, false);
    *path = folder->next_file(*name);
    return !path->empty() && mail_save_temp(path->c_str());
}

}  // namespace

std::string mail_attachment_name(const char* file_name, bool macro) {
    std::string name = name_part(file_name);
    // An unsaved drawing's name is kept to eight characters: "Untitled1" as it is,
    // "Untitled12" as "Unttld12".
    if (!macro && name.compare(0, 8, "Untitled") == 0 && name.size() > 9)
        name = name.substr(0, 3) + "tld" + name.substr(8, 2);
    if (name.empty()) name = "drawing";
    for (char& c : name)
        if (c == ';') c = '_';
    return name + (macro ? ".zml" : ".zrd");
}

bool mail_list_append(std::string* list, const std::string& entry, size_t limit) {
    const size_t grown = list->size() + (list->empty() ? 0 : 1) + entry.size();
    if (grown > limit) return false;
    if (!list->empty()) list->push_back(';');
    list->append(entry);
    return true;
}

bool mail_can_send() {
    const std::string home = kr::home_dir();
    if (home.empty()) return false;
    const std::string ini = home + "/korvelin.ini";
    char value[1024] = {};
    GetPrivateProfileString("Mail", "MailOutbox", "", value, sizeof value, ini.c_str());
    if (value[0] != '\0') {
        const kr::NativePath folder = kr::path_resolve(value);
        struct stat st {};
        return !folder.error && stat(folder.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
               access(folder.path.c_str(), W_OK | X_OK) == 0;
    }
    GetPrivateProfileString("Mail", "MailCommand", "", value, sizeof value, ini.c_str());
    return program_found(value[0] != '\0' ? value : kMapiDefaultCommand);
}

int32_t mail_send(int16_t id) {
    if (!mapi_load()) return -99;
    std::string paths, names;
    {
        send_folder folder;
        if (!folder.make()) {
            mapi_free();
            error_box(get_string(kMsgCannotSave));
            return -99;
        }
        const size_t limit = id == kSendActive ? kActiveLimit : kAllLimit;
        if (id == kSendActive) {
            std::string path, name;
            if (mail_temp_copy(&folder, &path, &name)) {
                mail_list_append(&paths, path, limit);
                mail_list_append(&names, name, limit);
            }
        } else {
            krv* const kept = cur_krv;
            for (krdlist* e = dwg_list_head; e != nullptr; e = e->next) {
                if (e->views == nullptr) continue;
                view_select_temporary(e->views->view);
                std::string path, name;
                if (!mail_temp_copy(&folder, &path, &name)) continue;
                if (paths.size() + 1 + path.size() > limit || names.size() + 1 + name.size() > limit) break;
                mail_list_append(&paths, path, limit);
                mail_list_append(&names, name, limit);
            }
            if (kept != nullptr) view_select_temporary(kept);
        }
        // Nothing could be copied: the errors were shown, and no empty mail is sent.
        if (!paths.empty()) mapi_send(app->frame_window, ";", paths.c_str(), names.c_str());
    }
    mapi_free();
    if (app->mode_3d) {
        app->current_command = 0;
        redraw_views(1);
    }
    return 0;
}
