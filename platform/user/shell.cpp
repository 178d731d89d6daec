// The shell's parts the frame calls: help (the calls are kept; the help pages are HTML
// that the desktop's browser shows through ShellExecute), opening documents and files
// dropped on a window.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "kr/driver.h"
#include "kr/handles.h"
#include "kr/paths.h"
#include "kr/process.h"
#include "win/shellapi.h"
#include "kr/input.h"
#include "kr/user_state.h"
#include "user/dialog.h"
#include "user/queue.h"
#include "user/window.h"
#include "win/ole.h"

namespace kr {
namespace {

constexpr size_t kHelpLogLimit = 256;

struct DropObject {
    std::vector<std::string> files;
    POINT pt{};
    bool in_client = true;
};

std::vector<HelpCall>& help_log() {
    static std::vector<HelpCall> log;
    return log;
}

DropObject* drop_of(HDROP drop) { return handle_object<DropObject>(drop); }

}  // namespace

const std::vector<HelpCall>& winhelp_log() { return help_log(); }

bool drop_files(const std::vector<std::string>& files, POINT screen, HWND target) {
    HWND hwnd = target ? target : WindowFromPoint(screen);
    if (!files.empty() && kr_ole_drop_registered(hwnd)) {
        // A window with a drop target takes the files as data, whatever it makes of them.
        DWORD keys = 0;
        if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
        if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
        kr_ole_drop_files(hwnd, screen, files.data(), files.size(), keys);
        return true;
    }
    Window* w = window_of(hwnd);
    // The first window from there up that takes dropped files gets them.
    while (w != nullptr && !(w->ex_style & WS_EX_ACCEPTFILES)) {
        w = (w->style & WS_CHILD) ? window_of(w->parent) : nullptr;
    }
    if (w == nullptr || files.empty()) return false;
    auto object = std::make_unique<DropObject>();
    object->files = files;
    POINT pt = screen;
    ScreenToClient(w->handle, &pt);
    RECT client;
    GetClientRect(w->handle, &client);
    object->pt = pt;
    object->in_client = PtInRect(&client, pt) != FALSE;
    uint32_t raw = handle_new(HandleKind::Drop, object.get());
    if (raw == 0) return false;
    object.release();
    PostMessage(w->handle, WM_DROPFILES, raw, 0);
    return true;
}

void user_reset() {
    input_reset();
    focus_reset();
    cursor_reset();
    dialogs_reset();
    help_log().clear();
}

}  // namespace kr

HINSTANCE ShellExecute(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, INT) {
    HINSTANCE result;
    result.v = SE_ERR_NOASSOC;
    if (operation != nullptr && std::strcmp(operation, "open") != 0) return result;
    // A file URL (a page opened at one of its parts) names a file of this machine as a
    // path does; nothing else is opened.
    const std::string url_path = file != nullptr ? kr::file_url_path(file) : std::string();
    struct stat st {};
    const bool found = file != nullptr && (url_path.empty() ? kr::path_is_plain_file(file)
                                                            : stat(url_path.c_str(), &st) == 0 && S_ISREG(st.st_mode));
    if (!found) {
        result.v = SE_ERR_FNF;
        return result;
    }
    // The desktop's opener shows the document; a headless run has no desktop to show it on.
    if (!kr::driver_has_desktop()) return result;
    if (kr::start_detached("xdg-open", url_path.empty() ? kr::path_native(file) : std::string(file))) result.v = 33;
    return result;
}

BOOL WinHelp(HWND hwnd, LPCSTR help_file, UINT command, ULONG_PTR data) {
    auto& log = kr::help_log();
    if (log.size() >= kr::kHelpLogLimit) log.erase(log.begin());
    log.push_back(kr::HelpCall{hwnd, help_file ? help_file : "", command, data});
    return TRUE;
}

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    kr::Window* w = kr::window_of(hwnd);
    if (w == nullptr) return;
    if (accept) w->ex_style |= WS_EX_ACCEPTFILES;
    else w->ex_style &= ~WS_EX_ACCEPTFILES;
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    kr::DropObject* d = kr::drop_of(drop);
    if (d == nullptr) return 0;
    if (index == 0xFFFFFFFFu) return static_cast<UINT>(d->files.size());
    if (index >= d->files.size()) return 0;
    const std::string& name = d->files[index];
    if (buffer == nullptr || size == 0) return static_cast<UINT>(name.size());
    size_t n = std::min<size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
    kr::DropObject* d = kr::drop_of(drop);
    if (d == nullptr || point == nullptr) return FALSE;
    *point = d->pt;
    return d->in_client ? TRUE : FALSE;
}

void DragFinish(HDROP drop) {
    kr::DropObject* d = kr::drop_of(drop);
    if (d == nullptr) return;
    kr::handle_free(drop.v, HandleKind::Drop);
    delete d;
}
