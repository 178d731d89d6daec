// The open and save file dialogs. The dialog is a real window with the standard
// controls and, below them, the caller's template run by the caller's hook, so that the
// hook's messages and the controls it reads work as the caller expects. Nobody browses
// folders here: the script's `file` line answers with a path, which the dialog checks as
// Win32 would (a missing file or folder, a file to replace) before the hook's CDN_FILEOK.
// The file list holds the files of the folder that the chosen type matches; selecting one
// makes it the current choice and tells the hook (CDN_SELCHANGE), as a click in it would.
// With OFN_ALLOWMULTISELECT an open dialog takes several names of one folder typed as
// "a.dxf" "b.dxf": lpstrFile then holds the folder, each name and an empty name, ended by
// NULs, and nFileOffset the first name.
#include <algorithm>
#include <cstring>

#include "kr/driver.h"
#include "kr/paths.h"
#include "kr/run.h"
#include "kr/script.h"
#include "kr/transcript.h"
#include "comdlg_layout.h"
#include "user/dialog.h"
#include "win/comdlg.h"
#include "win/kernel.h"
#include "win/print_dialog.h"

namespace kr {
namespace {

constexpr int kTemplateGap = 4;  // dialog units between the standard controls and the template
constexpr int kPlaceholder = 0x045F;  // stc32: where a template wants the standard controls

DWORD g_last_error = 0;

struct FileDialog {
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    std::string title;
    std::string folder;          // where relative names are looked for
    std::string path;            // the current choice, for CDM_GETFILEPATH
    std::string def_ext;
    std::vector<std::string> filter_names;
    std::vector<std::string> filter_patterns;  // "*.zrd" or "*.bmp;*.dib", one per name
    HWND main;
    HWND hook;                   // the child dialog of the template and hook, if any
    bool done = false;
    BOOL result = FALSE;
};

FileDialog* dialog_data(HWND main) { return reinterpret_cast<FileDialog*>(GetWindowLongPtr(main, DWLP_USER)); }

std::string folder_of(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

size_t name_offset(const std::string& path) {
    size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? 0 : cut + 1;
}

bool has_extension(const std::string& path) { return path.find('.', name_offset(path)) != std::string::npos; }

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || path_is_absolute(name)) return name;
    char sep = folder.find('\\') != std::string::npos ? '\\' : '/';
    return path_is_separator(folder.back()) ? folder + name : folder + sep + name;
}

bool exists(const std::string& path, bool folder) {
    DWORD a = GetFileAttributes(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    return folder ? (a & FILE_ATTRIBUTE_DIRECTORY) != 0 : (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The file list shows the files of the folder that the chosen type's patterns match, so
// that a file can be selected (and the hook told) before the dialog is answered.
void fill_files(FileDialog* fd) {
    HWND list = GetDlgItem(fd->main, lst1);
    if (!list) return;
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    const DWORD index = fd->ofn->nFilterIndex ? fd->ofn->nFilterIndex - 1 : 0;
    if (index >= fd->filter_patterns.size()) return;
    const std::string& patterns = fd->filter_patterns[index];
    size_t at = 0;
    while (at <= patterns.size()) {
        size_t end = patterns.find(';', at);
        if (end == std::string::npos) end = patterns.size();
        const std::string pattern = patterns.substr(at, end - at);
        at = end + 1;
        if (pattern.empty() || pattern.find_first_of("/\\") != std::string::npos) continue;
        WIN32_FIND_DATA found;
        HANDLE find = FindFirstFile(joined(fd->folder, pattern).c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(found.cFileName)) ==
                    LB_ERR)
                SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
        } while (FindNextFile(find, &found));
        FindClose(find);
    }
}

// Tells the hook dialog a CDN_ code; answers what it set in DWLP_MSGRESULT (0 when it
// did not handle it).
LRESULT notify_hook(FileDialog* fd, UINT code) {
    if (!IsWindow(fd->hook)) return 0;
    OFNOTIFY n{NMHDR{fd->main, 0, code}, fd->ofn, nullptr};
    SetWindowLongPtr(fd->hook, DWLP_MSGRESULT, 0);
    return SendMessage(fd->hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

void finish(FileDialog* fd, BOOL result, DWORD error) {
    fd->done = true;
    fd->result = result;
    g_last_error = error;
}

// The names of a multiple selection typed as "a.dxf" "b.dxf"; empty when `typed` is not
// in that form.
std::vector<std::string> quoted_names(const std::string& typed) {
    std::vector<std::string> names;
    size_t at = typed.find_first_not_of(' ');
    while (at != std::string::npos) {
        if (typed[at] != '"') return {};
        const size_t close = typed.find('"', at + 1);
        if (close == std::string::npos || close == at + 1) return {};
        names.push_back(typed.substr(at + 1, close - at - 1));
        at = typed.find_first_not_of(' ', close + 1);
    }
    return names;
}

// Several files chosen at once: each is checked as one would be, then the buffer gets the
// folder, each name and an empty name, all ended by NULs, with nFileOffset at the first name.
void choose_several(FileDialog* fd, const std::vector<std::string>& names) {
    OPENFILENAME* ofn = fd->ofn;
    const std::string base = folder_of(joined(fd->folder, names.front()));
    std::string list = base;
    list.push_back('\0');
    for (const std::string& typed : names) {
        std::string path = joined(fd->folder, typed);
        if (!fd->def_ext.empty() && !has_extension(path)) path += "." + fd->def_ext;
        transcript_file(path.c_str());
        if (folder_of(path) != base) {
            MessageBox(fd->main, (path + "\nFiles chosen together must lie in one folder.").c_str(), fd->title.c_str(),
                       MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if ((ofn->Flags & OFN_FILEMUSTEXIST) && !(ofn->Flags & OFN_NOVALIDATE) && !exists(path, false)) {
            MessageBox(fd->main, (path + "\nFile not found.\nCheck the file name and try again.").c_str(),
                       fd->title.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        list += path.substr(name_offset(path));
        list.push_back('\0');
    }
    list.push_back('\0');
    fd->path = joined(fd->folder, names.front());
    // The hook reads the choice from the caller's buffer when it is told (CDN_FILEOK).
    const bool fits = list.size() <= ofn->nMaxFile;
    if (fits) {
        std::memcpy(ofn->lpstrFile, list.data(), list.size());
        ofn->nFileOffset = static_cast<WORD>(base.size() + 1);
        ofn->nFileExtension = 0;
    }
    if (notify_hook(fd, CDN_FILEOK) != 0 || fd->done) return;
    if (!fits) {
        if (ofn->nMaxFile >= 2) {
            WORD need = static_cast<WORD>(std::min<size_t>(list.size(), 0xFFFF));
            std::memcpy(ofn->lpstrFile, &need, sizeof need);
        }
        finish(fd, FALSE, FNERR_BUFFERTOOSMALL);
        return;
    }
    finish(fd, TRUE, 0);
}

// The dialog was answered `typed`: the checks the flags ask for, the hook's CDN_FILEOK,
// then the caller's buffers. A check that fails leaves the dialog open.
void choose(FileDialog* fd, const std::string& typed) {
    OPENFILENAME* ofn = fd->ofn;
    if ((ofn->Flags & OFN_ALLOWMULTISELECT) && !fd->save) {
        const std::vector<std::string> names = quoted_names(typed);
        if (names.size() > 1) {
            choose_several(fd, names);
            return;
        }
        if (names.size() == 1) {
            choose(fd, names.front());
            return;
        }
    }
    std::string path = joined(fd->folder, typed);
    if (!fd->def_ext.empty() && !has_extension(path)) path += "." + fd->def_ext;
    transcript_file(path.c_str());
    fd->path = path;
    SetDlgItemText(fd->main, edt1, path.c_str() + name_offset(path));
    notify_hook(fd, CDN_SELCHANGE);
    if (fd->done) return;
    DWORD flags = ofn->Flags;
    if (!(flags & OFN_NOVALIDATE)) {
        std::string folder = folder_of(path);
        if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folder.empty() && !exists(folder, true)) {
            MessageBox(fd->main, (path + "\nPath does not exist.\nCheck the path and try again.").c_str(),
                       fd->title.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        bool present = exists(path, false);
        if ((flags & OFN_FILEMUSTEXIST) && !present) {
            MessageBox(fd->main, (path + "\nFile not found.\nCheck the file name and try again.").c_str(),
                       fd->title.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if ((flags & OFN_CREATEPROMPT) && !present &&
            MessageBox(fd->main, (path + "\nThis file does not exist.\nDo you want to create it?").c_str(),
                       fd->title.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return;
        }
        if (fd->save && (flags & OFN_OVERWRITEPROMPT) && present &&
            MessageBox(fd->main, (path + " already exists.\nDo you want to replace it?").c_str(), fd->title.c_str(),
                       MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            return;
        }
    }
    // The hook reads the choice from the caller's buffer when it is told (CDN_FILEOK).
    const size_t name_at = name_offset(path);
    const size_t dot = path.find_last_of('.');
    const bool fits = ofn->lpstrFile != nullptr && path.size() + 1 <= ofn->nMaxFile;
    if (fits) {
        std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
        ofn->nFileOffset = static_cast<WORD>(name_at);
        ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name_at ? dot + 1 : path.size());
    }
    if (notify_hook(fd, CDN_FILEOK) != 0 || fd->done) return;  // the hook keeps the dialog open
    if (!fits) {
        // Too small a buffer: its first two bytes tell the size it needs.
        if (ofn->lpstrFile != nullptr && ofn->nMaxFile >= 2) {
            WORD need = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &need, sizeof need);
        }
        finish(fd, FALSE, FNERR_BUFFERTOOSMALL);
        return;
    }
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
        std::string title = path.substr(name_at);
        size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, title.data(), n);
        ofn->lpstrFileTitle[n] = '\0';
    }
    if (HWND read_only = GetDlgItem(fd->main, chx1)) {
        if (SendMessage(read_only, BM_GETCHECK, 0, 0) == BST_CHECKED) ofn->Flags |= OFN_READONLY;
        else ofn->Flags &= ~OFN_READONLY;
    }
    if (!(flags & OFN_NOCHANGEDIR) && !folder_of(path).empty()) SetCurrentDirectory(folder_of(path).c_str());
    finish(fd, TRUE, 0);
}

LRESULT copy_out(const std::string& text, WPARAM size, LPARAM buffer) {
    if (buffer != 0 && size > 0) {
        size_t n = std::min<size_t>(text.size(), size - 1);
        std::memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
        reinterpret_cast<char*>(buffer)[n] = '\0';
    }
    return static_cast<LRESULT>(text.size() + 1);
}

// The caller's hook is a file dialog hook, which answers UINT_PTR, not a dialog
// procedure: the template's child runs this procedure, which calls the hook through its
// own type (a call through the other type is undefined). The child's parent is the main
// dialog, which holds the dialog's data from its WM_INITDIALOG, before the child exists.
INT_PTR CALLBACK hook_proc(HWND child, UINT msg, WPARAM wparam, LPARAM lparam) {
    const FileDialog* fd = dialog_data(GetParent(child));
    if (fd == nullptr || fd->ofn == nullptr || fd->ofn->lpfnHook == nullptr) return FALSE;
    return static_cast<INT_PTR>(fd->ofn->lpfnHook(child, msg, wparam, lparam));
}

INT_PTR CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    FileDialog* fd = dialog_data(hwnd);
    switch (msg) {
        case WM_INITDIALOG: {
            fd = reinterpret_cast<FileDialog*>(lparam);
            SetWindowLongPtr(hwnd, DWLP_USER, lparam);
            fd->main = hwnd;
            HWND types = GetDlgItem(hwnd, cmb1);
            for (const std::string& name : fd->filter_names) {
                SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            }
            DWORD index = fd->ofn->nFilterIndex ? fd->ofn->nFilterIndex - 1 : 0;
            SendMessage(types, CB_SETCURSEL, index, 0);
            fill_files(fd);
            if (fd->ofn->lpstrFile != nullptr) {
                // The initial name is read within the caller's nMaxFile bytes, terminated or not.
                const std::string initial(fd->ofn->lpstrFile, strnlen(fd->ofn->lpstrFile, fd->ofn->nMaxFile));
                SetDlgItemText(hwnd, edt1, initial.c_str());
            }
            if (HWND read_only = GetDlgItem(hwnd, chx1)) {
                SendMessage(read_only, BM_SETCHECK, (fd->ofn->Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            return TRUE;
        }
        case WM_COMMAND:
            if (fd == nullptr) return FALSE;
            switch (LOWORD(wparam)) {
                case IDOK: {
                    char typed[MAX_PATH * 2];
                    GetDlgItemText(hwnd, edt1, typed, sizeof typed);
                    if (typed[0] != '\0') choose(fd, typed);
                    return TRUE;
                }
                case IDCANCEL:
                    finish(fd, FALSE, 0);
                    return TRUE;
                case cmb1:
                    if (HIWORD(wparam) == CBN_SELCHANGE) {
                        LRESULT sel = SendDlgItemMessage(hwnd, cmb1, CB_GETCURSEL, 0, 0);
                        fd->ofn->nFilterIndex = sel >= 0 ? static_cast<DWORD>(sel) + 1 : 1;
                        notify_hook(fd, CDN_TYPECHANGE);
                        if (!fd->done) fill_files(fd);
                    }
                    return TRUE;
                case lst1:
                    if (HIWORD(wparam) == LBN_SELCHANGE) {
                        // The selected file becomes the current choice, as the name box shows.
                        const LRESULT sel = SendDlgItemMessage(hwnd, lst1, LB_GETCURSEL, 0, 0);
                        char name[MAX_PATH * 2] = {};
                        if (sel >= 0 && SendDlgItemMessage(hwnd, lst1, LB_GETTEXTLEN, sel, 0) < MAX_PATH * 2 &&
                            SendDlgItemMessage(hwnd, lst1, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(name)) > 0) {
                            fd->path = joined(fd->folder, name);
                            SetDlgItemText(hwnd, edt1, name);
                        }
                        notify_hook(fd, CDN_SELCHANGE);
                    }
                    return TRUE;
                default:
                    return FALSE;
            }
        case CDM_GETFILEPATH:
            return fd ? (SetWindowLongPtr(hwnd, DWLP_MSGRESULT, copy_out(fd->path, wparam, lparam)), TRUE) : FALSE;
        case CDM_GETSPEC:
            return fd ? (SetWindowLongPtr(hwnd, DWLP_MSGRESULT,
                                          copy_out(fd->path.substr(name_offset(fd->path)), wparam, lparam)),
                         TRUE)
                      : FALSE;
        case CDM_GETFOLDERPATH:
            return fd ? (SetWindowLongPtr(hwnd, DWLP_MSGRESULT, copy_out(fd->folder, wparam, lparam)), TRUE) : FALSE;
        case CDM_SETCONTROLTEXT:
            SetDlgItemText(hwnd, static_cast<int>(wparam), reinterpret_cast<LPCSTR>(lparam));
            return TRUE;
        case CDM_HIDECONTROL:
            if (HWND c = GetDlgItem(hwnd, static_cast<int>(wparam))) ShowWindow(c, SW_HIDE);
            return TRUE;
        case CDM_SETDEFEXT:
            if (fd != nullptr) fd->def_ext = lparam ? reinterpret_cast<LPCSTR>(lparam) : "";
            return TRUE;
        default:
            return FALSE;
    }
}

// The standard controls, laid out in dialog units.
DialogLayout main_layout(const FileDialog& fd) {
    DialogLayout s = comdlg_shell(fd.title.c_str(), 280, 164);
    s.controls.push_back(comdlg_control("LISTBOX", "", lst1, 6, 6, 268, 96, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP));
    s.controls.push_back(comdlg_control("STATIC", "File &name:", stc3, 6, 110, 56, 9, 0));
    s.controls.push_back(comdlg_control("EDIT", "", edt1, 66, 108, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", fd.save ? "&Save" : "&Open", IDOK, 224, 107, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP));
    s.controls.push_back(comdlg_control("STATIC", "Files of &type:", stc2, 6, 128, 56, 9, 0));
    // The type list drops within the standard part: below it lies the caller's template,
    // which a taller closed combo box would paint over.
    s.controls.push_back(comdlg_control("COMBOBOX", "", cmb1, 66, 126, 150, 36, CBS_DROPDOWNLIST | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "Cancel", IDCANCEL, 224, 125, 50, 14, BS_PUSHBUTTON | WS_TABSTOP));
    if (!(fd.ofn->Flags & OFN_HIDEREADONLY)) {
        s.controls.push_back(comdlg_control("BUTTON", "Open as &read-only", chx1, 66, 144, 150, 10, BS_AUTOCHECKBOX | WS_TABSTOP));
    }
    if (fd.ofn->Flags & OFN_SHOWHELP) {
        s.controls.push_back(comdlg_control("BUTTON", "&Help", pshHelp, 224, 143, 50, 14, BS_PUSHBUTTON | WS_TABSTOP));
    }
    return s;
}

// The caller's part of the dialog: its template (by name, or in a global memory block)
// or, for a hook without one, an empty child dialog for the hook to run.
bool hook_layout(const OPENFILENAME* ofn, DialogLayout* out, DWORD* error) {
    if (ofn->Flags & OFN_ENABLETEMPLATEHANDLE) {
        const void* bytes = GlobalLock(HGLOBAL(ofn->hInstance.v));
        bool ok = bytes != nullptr && dialog_layout_from_memory(bytes, out);
        GlobalUnlock(HGLOBAL(ofn->hInstance.v));
        if (!ok) *error = CDERR_LOCKRESFAILURE;
        return ok;
    }
    if (ofn->Flags & OFN_ENABLETEMPLATE) {
        if (ofn->lpTemplateName == nullptr) {
            *error = CDERR_NOTEMPLATE;
            return false;
        }
        const ResourceTable* table = module_resources(HMODULE(ofn->hInstance.v));
        if (table == nullptr) {
            *error = CDERR_NOHINSTANCE;
            return false;
        }
        const DialogTemplate* t = find_dialog(table, ofn->lpTemplateName);
        if (t == nullptr) {
            *error = CDERR_FINDRESFAILURE;
            return false;
        }
        *out = dialog_layout_from_resource(*t);
    } else {
        out->style = DS_CONTROL | DS_3DLOOK;
    }
    out->style = (out->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) | WS_CHILD | WS_VISIBLE | DS_CONTROL;
    return true;
}

// A template with a placeholder (stc32) says where the standard controls go: they move
// there, the template's child covers the part above it, and the dialog grows to hold
// both. The template's own controls lie above the placeholder.
bool place_at_placeholder(FileDialog* fd) {
    HWND holder = GetDlgItem(fd->hook, kPlaceholder);
    if (!holder) return false;
    RECT spot;
    GetWindowRect(holder, &spot);
    MapWindowPoints(HWND(), fd->hook, reinterpret_cast<LPPOINT>(&spot), 2);
    ShowWindow(holder, SW_HIDE);
    RECT main_client;
    GetClientRect(fd->main, &main_client);
    for (int id : {lst1, stc3, edt1, IDOK, stc2, cmb1, IDCANCEL, chx1, pshHelp}) {
        HWND c = GetDlgItem(fd->main, id);
        if (!c) continue;
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(HWND(), fd->main, reinterpret_cast<LPPOINT>(&r), 2);
        SetWindowPos(c, HWND(), r.left + spot.left, r.top + spot.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT child;
    GetWindowRect(fd->hook, &child);
    const int child_w = child.right - child.left;
    SetWindowPos(fd->hook, HWND(), 0, 0, child_w, spot.top, SWP_NOZORDER | SWP_NOACTIVATE);
    const int width = std::max<int>(child_w, spot.left + main_client.right);
    const int height = std::max<int>(child.bottom - child.top, spot.top + main_client.bottom);
    RECT outer{0, 0, width, height};
    Window* m = window_of(fd->main);
    AdjustWindowRectEx(&outer, m->style, FALSE, m->ex_style);
    SetWindowPos(fd->main, HWND(), 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// The template's child goes below the standard controls, and the dialog grows to hold it.
void place_hook(FileDialog* fd) {
    if (place_at_placeholder(fd)) return;
    RECT main_client;
    GetClientRect(fd->main, &main_client);
    RECT gap{0, 0, 0, kTemplateGap};
    MapDialogRect(fd->main, &gap);
    RECT child;
    GetWindowRect(fd->hook, &child);
    int width = std::max<int>(main_client.right, child.right - child.left);
    int height = main_client.bottom + gap.bottom + (child.bottom - child.top);
    SetWindowPos(fd->hook, HWND(), 0, main_client.bottom + gap.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT outer{0, 0, width, height};
    Window* m = window_of(fd->main);
    AdjustWindowRectEx(&outer, m->style, FALSE, m->ex_style);
    SetWindowPos(fd->main, HWND(), 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Takes the script's answers until the dialog is done: a `file` line answers it, a
// `dialog` block for the template drives its controls until its own `file` line comes.
void run(FileDialog* fd, bool in_block) {
    for (;;) {
        DialogState* s = dialog_state(fd->main);
        if (fd->done) return;
        if (s == nullptr || s->ended) {
            finish(fd, FALSE, 0);  // the hook ended the dialog (a restart after a type change)
            return;
        }
        MSG m;
        if (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(m.wParam));
                finish(fd, FALSE, 0);
                return;
            }
            if (!IsDialogMessage(fd->main, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            continue;
        }
        if (in_block && !script_block_answer_ready(AnswerKind::File)) {
            // The block's lines act on the controls, one at a time, until its `file`
            // line answers (GetMessage would wait past it for a message).
            driver_idle();
            continue;
        }
        if (!in_block && driver_person_present() && script_peek_answer() == nullptr) {
            // A person at the window answers with the dialog's own controls.
            WaitMessage();
            continue;
        }
        ScriptCommand answer = script_take_answer(AnswerKind::File, "file dialog " + transcript_quote(fd->title));
        if (answer.cancel) {
            transcript_file(nullptr);
            finish(fd, FALSE, 0);
            return;
        }
        choose(fd, answer.text);
    }
}

BOOL file_dialog(LPOPENFILENAME ofn, bool save) {
    g_last_error = 0;
    if (ofn == nullptr || (ofn->lStructSize != sizeof(OPENFILENAME) &&
                           ofn->lStructSize != offsetof(OPENFILENAME, pvReserved))) {
        g_last_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        g_last_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook == nullptr) {
        g_last_error = CDERR_NOHOOK;
        return FALSE;
    }
    FileDialog fd;
    fd.ofn = ofn;
    fd.save = save;
    fd.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    fd.def_ext = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
        fd.folder = ofn->lpstrInitialDir;
    } else {
        char cwd[MAX_PATH * 2];
        if (GetCurrentDirectory(sizeof cwd, cwd) != 0) fd.folder = cwd;
    }
    for (const char* p = ofn->lpstrFilter; p != nullptr && *p != '\0';) {
        fd.filter_names.push_back(p);
        p += std::strlen(p) + 1;
        if (*p == '\0') break;
        fd.filter_patterns.push_back(p);
        p += std::strlen(p) + 1;
    }
    bool hooked = (ofn->Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) != 0;
    DialogLayout child_layout;
    if (hooked && !hook_layout(ofn, &child_layout, &g_last_error)) return FALSE;
    // A block answering the dialog names its template.
    bool named = (ofn->Flags & OFN_ENABLETEMPLATE) && ofn->lpTemplateName != nullptr;
    const ScriptCommand* next = named ? script_peek_answer() : nullptr;
    bool in_block = next != nullptr && next->op == ScriptOp::Dialog;
    if (in_block) script_enter_block(script_take_dialog_answer(ofn->lpTemplateName));

    HWND owner = IsWindow(ofn->hwndOwner) ? top_level_of(ofn->hwndOwner) : HWND();
    HWND main = dialog_create(HINSTANCE(), main_layout(fd), owner, main_proc, reinterpret_cast<LPARAM>(&fd), true, fd.title, 0);
    if (!main) {
        if (in_block) script_leave_block();
        g_last_error = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    if (hooked) {
        DLGPROC hook = (ofn->Flags & OFN_ENABLEHOOK) ? hook_proc : nullptr;
        bool by_number = named && reinterpret_cast<ULONG_PTR>(ofn->lpTemplateName) < 0x10000;
        fd.hook = dialog_create(ofn->hInstance, child_layout, main, hook, reinterpret_cast<LPARAM>(ofn), false,
                                named && !by_number ? ofn->lpTemplateName : "",
                                by_number ? static_cast<int>(reinterpret_cast<ULONG_PTR>(ofn->lpTemplateName)) : 0);
        if (!fd.hook) {
            DestroyWindow(main);
            if (in_block) script_leave_block();
            g_last_error = CDERR_DIALOGFAILURE;
            return FALSE;
        }
        place_hook(&fd);
    }
    HWND disabled;
    if (IsWindow(owner) && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabled = owner;
    }
    ScriptedDialog scripted{main, {}, fd.title, 0};
    if (fd.hook) scripted.roots.push_back(fd.hook);
    scripted.roots.push_back(main);
    if (named && reinterpret_cast<ULONG_PTR>(ofn->lpTemplateName) >= 0x10000) scripted.name = ofn->lpTemplateName;
    scripted_dialog_push(scripted);
    // A person opens the dialog to type a name: the name box takes the keys at once, its
    // text selected so that typing replaces it. (The first tab stop would be the list, or
    // a control of the caller's part.) The hook may move the focus when told the dialog
    // is ready.
    if (HWND name = GetDlgItem(main, edt1)) {
        dialog_focus_control(main, name);
        SendMessage(name, EM_SETSEL, 0, -1);
    }
    ShowWindow(main, SW_SHOWNORMAL);
    notify_hook(&fd, CDN_INITDONE);
    run(&fd, in_block);
    scripted_dialog_pop();
    if (in_block) script_leave_block();
    if (IsWindow(disabled)) EnableWindow(disabled, TRUE);
    if (IsWindow(main)) DestroyWindow(main);
    return fd.result;
}

}  // namespace
}  // namespace kr

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return kr::file_dialog(ofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return kr::file_dialog(ofn, true); }
DWORD CommDlgExtendedError() { return kr::g_last_error; }

void kr::comdlg_set_error(DWORD error) { kr::g_last_error = error; }
