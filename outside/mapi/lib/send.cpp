// MAPISendDocuments: the attachments handed to the mail program, or written as a message
// into the outbox folder.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <sstream>

#include "kr/clock.h"
#include "kr/codepage.h"
#include "kr/files.h"
#include "kr/folders.h"
#include "kr/paths.h"
#include "mapi/mapi.h"
#include "win32.h"

extern char** environ;

namespace {

constexpr time_t kKeepSeconds = 24 * 60 * 60;

std::vector<std::string> split(const char* list, char delimiter) {
    std::vector<std::string> out;
    if (list == nullptr || *list == '\0') return out;
    std::string item;
    for (const char* p = list; *p; ++p) {
        if (*p == delimiter) {
            out.push_back(item);
            item.clear();
        } else {
            item.push_back(*p);
        }
    }
    out.push_back(item);
    return out;
}

std::string setting(const std::string& home, const char* key) {
    char value[1024] = {};
    const std::string ini = home + "/korvelin.ini";
    GetPrivateProfileString("Mail", key, "", value, sizeof value, ini.c_str());
    return value;
}

// An attachment's name as a file name: its last part, never a path.
std::string plain_name(const std::string& name) {
    std::string n = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    if (n.empty() || n == "." || n == "..") n = "attachment";
    return n;
}

// `text` is the system's (Windows-1252).
void fail_box(HWND parent, const std::string& text) {
    MessageBox(parent, text.c_str(), "Mail", MB_OK | MB_ICONSTOP);
}

bool copy_private(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char buffer[65536];
    for (ssize_t n; ok && (n = read(in, buffer, sizeof buffer)) != 0;) {
        ok = n > 0 && write(out, buffer, static_cast<size_t>(n)) == n;
    }
    close(in);
    if (out >= 0 && close(out) != 0) ok = false;
    if (!ok) unlink(to.c_str());
    return ok;
}

void remove_folder(const std::string& folder) {
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            const std::string p = folder + "/" + n;
            struct stat st;
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) remove_folder(p);
            else unlink(p.c_str());
        }
        closedir(d);
    }
    rmdir(folder.c_str());
}

// The folders this library makes for a send: "sent-" and the six characters mkdtemp
// puts in place of its X's.
bool is_sent_folder_name(const std::string& n) {
    if (n.size() != 11 || n.compare(0, 5, "sent-") != 0) return false;
    for (size_t i = 5; i < n.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

// Copies handed to a mail program a day ago or more have been read by now. Only folders
// this library made are removed: real folders (never a link) of this user, named as it
// names them.
void forget_old_copies(const std::string& spool) {
    DIR* d = opendir(spool.c_str());
    if (d == nullptr) return;
    const time_t now = static_cast<time_t>(kr::clock_unix_seconds());
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (!is_sent_folder_name(n)) continue;
        const std::string p = spool + "/" + n;
        struct stat st;
        if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
            now - st.st_mtime >= kKeepSeconds)
            remove_folder(p);
    }
    closedir(d);
}

uint32_t to_outbox(HWND parent, const std::string& outbox, const std::vector<mapi::attachment>& files) {
    std::string why;
    const std::string message = mapi::mime_message(files, &why);
    if (message.empty()) {
        fail_box(parent, "The mail could not be made: " + why);
        return MAPI_E_ATTACHMENT_NOT_FOUND;
    }
    char stamp[32];
    const time_t now = static_cast<time_t>(kr::clock_unix_seconds());
    struct tm t;
    gmtime_r(&now, &t);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    for (int n = 0; n < 1000; ++n) {
        const std::string path = outbox + "/korvelin-" + stamp + "-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".eml";
        struct stat st;
        const kr::NativePath np = kr::path_resolve(path);
        if (np.error) break;
        if (lstat(np.path.c_str(), &st) == 0) continue;
        kr::RewriteOptions options;
        options.mode = 0600;
        if (kr::rewrite_file_with(path.c_str(), message.data(), message.size(), options)) return MAPI_SUCCESS;
        break;
    }
    fail_box(parent, "The mail could not be written into " + outbox);
    return MAPI_E_FAILURE;
}

uint32_t to_program(HWND parent, const std::string& home, const std::string& command,
                    const std::vector<mapi::attachment>& files) {
    // The user's own private folder, made so or refused: a link planted under its name
    // would have the copies written, and old ones cleaned, wherever it leads.
    const std::string spool = home + "/mail";
    if (kr::private_folder(spool) != 0) {
        fail_box(parent, "The mail folder cannot be made: " + kr::path_from_native(spool));
        return MAPI_E_FAILURE;
    }
    forget_old_copies(spool);
    std::string pattern = spool + "/sent-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        fail_box(parent, "The mail folder cannot be made: " + kr::path_from_native(spool));
        return MAPI_E_FAILURE;
    }
    std::vector<std::string> copies;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string folder = pattern + "/" + std::to_string(i + 1);
        const std::string copy = folder + "/" + plain_name(files[i].name);
        if (mkdir(folder.c_str(), 0700) != 0 || !copy_private(files[i].path, copy)) {
            remove_folder(pattern);
            fail_box(parent, "The attachment cannot be read: " + kr::path_from_native(files[i].path));
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        }
        copies.push_back(copy);
    }
    const std::vector<std::string> words = mapi::command_words(kr::cp1252_to_utf8(command), copies);
    if (words.empty()) {
        remove_folder(pattern);
        fail_box(parent, "No mail program is set (MailCommand in korvelin.ini).");
        return MAPI_E_FAILURE;
    }
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // Nothing reads the copies of a mail that was not taken.
        remove_folder(pattern);
        fail_box(parent, "The mail program did not take the mail: " + words[0]);
        return MAPI_E_FAILURE;
    }
    return MAPI_SUCCESS;
}

}  // namespace

namespace mapi {

std::vector<std::string> command_words(const std::string& command, const std::vector<std::string>& files) {
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return words;
    std::string option;
    if (words.size() > 1 && words.back()[0] == '-') {
        option = words.back();
        words.pop_back();
    }
    for (const std::string& f : files) {
        if (!option.empty()) words.push_back(option);
        words.push_back(f);
    }
    return words;
}

}  // namespace mapi

extern "C" uint32_t MAPISendDocuments(uintptr_t parent, const char* delimiter, const char* paths, const char* names,
                                      uint32_t) {
    const char d = delimiter && *delimiter ? *delimiter : ';';
    const std::vector<std::string> p = split(paths, d), n = split(names, d);
    if (p.empty()) return MAPI_E_ATTACHMENT_NOT_FOUND;
    // The caller's paths and names are the system's text (Windows-1252, its path rules):
    // the files are found through the platform, and the names travel as UTF-8.
    std::vector<mapi::attachment> files;
    for (size_t i = 0; i < p.size(); ++i) {
        const std::string name = i < n.size() && !n[i].empty() ? n[i] : plain_name(p[i]);
        std::string native = kr::path_native(p[i]);
        if (native.empty()) native = p[i];  // not a path the system can name: reported as unreadable
        files.push_back({native, kr::cp1252_to_utf8(name)});
    }
    HWND window;
    window.v = static_cast<uint32_t>(parent);
    const std::string home = kr::home_dir();
    if (home.empty()) return MAPI_E_FAILURE;
    const std::string outbox = setting(home, "MailOutbox");
    if (!outbox.empty()) return to_outbox(window, outbox, files);
    std::string command = setting(home, "MailCommand");
    if (command.empty()) command = kMapiDefaultCommand;
    return to_program(window, home, command, files);
}
