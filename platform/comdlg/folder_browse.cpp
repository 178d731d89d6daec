// The folder browser. A real dialog: the caller's title, the subfolders of the folder
// being looked at (a double click enters one, ".." goes up), the folder chosen so far,
// OK and Cancel. In a headless run the script's `file PATH` line answers it as it answers
// the file dialogs; a folder that does not exist brings a message box and the browser
// waits for the next answer. The answer is an item list of our own that holds the path.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kr/driver.h"
#include "kr/paths.h"
#include "kr/script.h"
#include "kr/transcript.h"
#include "comdlg_layout.h"
#include "user/dialog.h"
#include "win/comdlg.h"
#include "win/folder_browse.h"
#include "win/kernel.h"

// An item list here is a size and the folder's path, so that a caller may copy it.
struct ITEMIDLIST {
    uint32_t size;  // bytes of the whole list
    char path[1];   // NUL-terminated, as long as it needs
};

namespace kr {
namespace {

constexpr int kTitle = 0x0443;  // the caller's title above the list

struct FolderBrowser {
    BROWSEINFO* bi = nullptr;
    std::string folder;  // where the list looks, and where relative answers lie
    std::string chosen;  // the folder shown in edt1
    HWND main;
    bool done = false;
    bool result = false;
};

FolderBrowser* browser_of(HWND hwnd) { return reinterpret_cast<FolderBrowser*>(GetWindowLongPtr(hwnd, DWLP_USER)); }

bool is_folder(const std::string& path) {
    const DWORD a = GetFileAttributes(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || path_is_absolute(name)) return name;
    return path_is_separator(folder.back()) ? folder + name : folder + "/" + name;
}

// `path` without "." and ".." steps and without a trailing separator (the root stays).
std::string tidy(const std::string& path) {
    std::string t = std::filesystem::path(path).lexically_normal().string();
    while (t.size() > 1 && path_is_separator(t.back())) t.pop_back();
    return t;
}

void tell_callback(FolderBrowser* fb, UINT message, const std::string& path) {
    if (fb->bi->lpfn == nullptr) return;
    LPITEMIDLIST list = message == BFFM_SELCHANGED ? ILCreateFromPath(path.c_str()) : nullptr;
    fb->bi->lpfn(fb->main, message, reinterpret_cast<LPARAM>(list), fb->bi->lParam);
    CoTaskMemFree(list);
}

// The list shows the subfolders of fb->folder, sorted, after "..".
void fill_list(FolderBrowser* fb) {
    HWND list = GetDlgItem(fb->main, lst1);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> names;
    std::error_code e;
    for (std::filesystem::directory_iterator it(fb->folder, e), end; !e && it != end; it.increment(e)) {
        std::error_code te;
        if (it->is_directory(te)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    if (tidy(fb->folder) != "/") SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
    for (const std::string& n : names) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
}

void show_choice(FolderBrowser* fb, const std::string& path) {
    fb->chosen = path;
    SetDlgItemText(fb->main, edt1, path.c_str());
    tell_callback(fb, BFFM_SELCHANGED, path);
}

// Takes `typed` (a folder, relative to the one looked at) as the answer; a folder that
// does not exist leaves the browser open.
void choose(FolderBrowser* fb, const std::string& typed) {
    const std::string path = tidy(joined(fb->folder, typed));
    transcript_file(path.c_str());
    if (!is_folder(path)) {
        MessageBox(fb->main, (path + "\nThe folder does not exist.").c_str(), "Browse for Folder",
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    show_choice(fb, path);
    fb->done = true;
    fb->result = true;
}

// Looks into the folder of the list's entry `name`.
void enter(FolderBrowser* fb, const std::string& name) {
    const std::string path = tidy(joined(fb->folder, name));
    if (!is_folder(path)) return;
    fb->folder = path;
    fill_list(fb);
    show_choice(fb, path);
}

INT_PTR CALLBACK browser_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    FolderBrowser* fb = browser_of(hwnd);
    switch (msg) {
        case WM_INITDIALOG:
            fb = reinterpret_cast<FolderBrowser*>(lparam);
            SetWindowLongPtr(hwnd, DWLP_USER, lparam);
            fb->main = hwnd;
            fill_list(fb);
            fb->chosen = fb->folder;
            SetDlgItemText(hwnd, edt1, fb->folder.c_str());
            return TRUE;
        case WM_COMMAND:
            if (fb == nullptr) return FALSE;
            switch (LOWORD(wparam)) {
                case IDOK: {
                    char typed[MAX_PATH * 2];
                    GetDlgItemText(hwnd, edt1, typed, sizeof typed);
                    if (typed[0] != '\0') choose(fb, typed);
                    return TRUE;
                }
                case IDCANCEL:
                    fb->done = true;
                    fb->result = false;
                    return TRUE;
                case lst1: {
                    const LRESULT sel = SendDlgItemMessage(hwnd, lst1, LB_GETCURSEL, 0, 0);
                    if (sel < 0) return TRUE;
                    char name[MAX_PATH * 2] = "";
                    if (SendDlgItemMessage(hwnd, lst1, LB_GETTEXTLEN, sel, 0) >= static_cast<LRESULT>(sizeof name))
                        return TRUE;
                    SendDlgItemMessage(hwnd, lst1, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(name));
                    if (HIWORD(wparam) == LBN_DBLCLK) enter(fb, name);
                    else if (HIWORD(wparam) == LBN_SELCHANGE && std::strcmp(name, "..") != 0)
                        show_choice(fb, tidy(joined(fb->folder, name)));
                    return TRUE;
                }
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

DialogLayout browser_layout(const BROWSEINFO& bi) {
    DialogLayout s = comdlg_shell("Browse for Folder", 212, 190);
    s.controls.push_back(comdlg_control("STATIC", bi.lpszTitle ? bi.lpszTitle : "", kTitle, 6, 6, 200, 18, 0));
    s.controls.push_back(comdlg_control("LISTBOX", "", lst1, 6, 28, 200, 118, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP));
    s.controls.push_back(comdlg_control("EDIT", "", edt1, 6, 152, 200, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "OK", IDOK, 100, 170, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "Cancel", IDCANCEL, 156, 170, 50, 14, BS_PUSHBUTTON | WS_TABSTOP));
    return s;
}

// Takes answers until the browser is done, as the file dialogs do.
void run(FolderBrowser* fb) {
    for (;;) {
        DialogState* s = dialog_state(fb->main);
        if (fb->done) return;
        if (s == nullptr || s->ended) return;
        MSG m;
        if (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(m.wParam));
                return;
            }
            if (!IsDialogMessage(fb->main, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            continue;
        }
        if (driver_person_present() && script_peek_answer() == nullptr) {
            WaitMessage();
            continue;
        }
        ScriptCommand answer = script_take_answer(AnswerKind::File, "folder browser");
        if (answer.cancel) {
            transcript_file(nullptr);
            return;
        }
        choose(fb, answer.text);
    }
}

}  // namespace
}  // namespace kr

LPITEMIDLIST ILCreateFromPath(LPCSTR path) {
    if (path == nullptr) return nullptr;
    const size_t n = std::strlen(path);
    const size_t size = offsetof(ITEMIDLIST, path) + n + 1;
    auto* list = static_cast<ITEMIDLIST*>(std::malloc(size));
    if (list == nullptr) return nullptr;
    list->size = static_cast<uint32_t>(size);
    std::memcpy(list->path, path, n + 1);
    return list;
}

void CoTaskMemFree(void* block) { std::free(block); }

BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path) {
    if (list == nullptr || path == nullptr) return FALSE;
    const size_t n = std::strlen(list->path);
    if (n + 1 > MAX_PATH) {
        path[0] = '\0';
        return FALSE;
    }
    std::memcpy(path, list->path, n + 1);
    return TRUE;
}

LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO bi) {
    if (bi == nullptr) return nullptr;
    kr::FolderBrowser fb;
    fb.bi = bi;
    if (bi->pidlRoot != nullptr) {
        fb.folder = bi->pidlRoot->path;
    } else {
        char cwd[MAX_PATH * 2];
        if (GetCurrentDirectory(sizeof cwd, cwd) != 0) fb.folder = cwd;
    }
    fb.folder = kr::tidy(fb.folder);
    HWND owner = IsWindow(bi->hwndOwner) ? kr::top_level_of(bi->hwndOwner) : HWND();
    HWND main = kr::dialog_create(HINSTANCE(), kr::browser_layout(*bi), owner, kr::browser_proc,
                                  reinterpret_cast<LPARAM>(&fb), true, "Browse for Folder", 0);
    if (!main) return nullptr;
    HWND disabled;
    if (IsWindow(owner) && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabled = owner;
    }
    kr::scripted_dialog_push(kr::ScriptedDialog{main, {main}, "Browse for Folder", 0});
    ShowWindow(main, SW_SHOWNORMAL);
    kr::tell_callback(&fb, BFFM_INITIALIZED, fb.folder);
    kr::run(&fb);
    kr::scripted_dialog_pop();
    if (IsWindow(disabled)) EnableWindow(disabled, TRUE);
    if (IsWindow(main)) DestroyWindow(main);
    if (!fb.result) return nullptr;
    if (bi->pszDisplayName != nullptr) {
        const std::string name = std::filesystem::path(fb.chosen).filename().string();
        const size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
        std::memcpy(bi->pszDisplayName, name.data(), n);
        bi->pszDisplayName[n] = '\0';
    }
    return ILCreateFromPath(fb.chosen.c_str());
}
