// The macro menu's key commands: assigning a key to a compiled macro (673), with the
// key chosen in the file dialog's own part (template "KEYEX"), and running the macro of
// a key pressed (674).
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/key_poll.h"
#include "core/recording.h"
#include "input/input_loop.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "core/settings_record.h"
#include "core/number_entry.h"
#include "lumerk.h"
#include "macro/macro_commands.h"
#include "macro/macro_keys.h"
#include "macro/macro_run.h"
#include "macro/recording.h"
#include "quillan.h"
#include "win32.h"

namespace {

constexpr int kKeyCombo = 1138, kCtrlBox = 1041, kShiftBox = 1042;
// The modifier boxes' last state, kept for the next assignment.
int16_t g_ctrl = 0, g_shift = 0;
// The hook's answer to macro_key_dialog: the key name read when the user accepts the file, empty
// when none was taken. Typed text too long for the 8 bytes is cut to 7 characters, which matches
// no name in the list, so known_key refuses it.
char g_key_name[8];

const char* const kKeyNames[] = {"a",  "b",  "c",  "d",  "e",  "f",  "g",  "h",  "i",   "j",   "k",    "l",  "m",
                                 "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  "v",   "w",   "x",    "y",  "z",
                                 "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",   "9",   "f1",   "f2", "f3",
                                 "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "ins", "del", "home", "end"};

bool known_key(const char* name) {
    for (const char* k : kKeyNames)
        if (std::strcmp(k, name) == 0) return true;
    return false;
}

// The folder of the key file: where an enabled macro folder holds it, else the macro
// folder of the settings.
void key_folder(char* folder) {
    // The candidates are tried in order: the user's own macro folder if it holds the file, then
    // the folder a search finds, then the user's folder again although it has no key file yet. In
    // that last case macro_key_assign creates the file there, while macro_key_execute has to look
    // further. `folder` needs room for kPathSize bytes.
    char user[kPathSize];
    macro_user_folder(user);
    if (!file_missing_in_dir(user, "CAD.KEY")) {
        std::snprintf(folder, kPathSize, "%s", user);
        return;
    }
    // A key file the user may rewrite, in an enabled macro folder; never the program's.
    char found[kPathSize];
    if (macro_file_search(found, "CAD.KEY")) {
        user_files_folder(found, folder);
        if (std::strcmp(folder, found) == 0) return;
    }
    std::snprintf(folder, kPathSize, "%s", user);
}

}  // namespace

extern "C" UINT_PTR CALLBACK macrokeyhook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            SendMessage(GetParent(dialog), CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(get_string(2131)));
            CheckDlgButton(dialog, kCtrlBox, g_ctrl ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(dialog, kShiftBox, g_shift ? BST_CHECKED : BST_UNCHECKED);
            for (const char* k : kKeyNames)
                SendDlgItemMessage(dialog, kKeyCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
            SendDlgItemMessage(dialog, kKeyCombo, CB_SETCURSEL, 0, 0);
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const OFNOTIFY*>(lparam);
            if (n->hdr.code == CDN_INITDONE) {
                center_dialog(GetParent(dialog));
            } else if (n->hdr.code == CDN_FILEOK) {
                GetDlgItemText(dialog, kKeyCombo, g_key_name, sizeof g_key_name);
                if (!known_key(g_key_name)) {
                    MessageBox(dialog, std::string(get_string(7131)).c_str(), std::string(get_string(8899)).c_str(),
                               MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
                    g_key_name[0] = '\0';
                    // Refusing the file takes both a nonzero message result and a TRUE return; the
                    // dialog then stays open for another key. The name is cleared first so that
                    // the refused text cannot pass for an answer.
                    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                    return TRUE;
                }
            }
            return FALSE;
        }
        case WM_COMMAND:
            // Ctrl and Shift exclude each other: checking one clears the other box and its
            // variable. If both were 1, macro_key_code would take Ctrl for a letter but Shift for
            // a function key.
            if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == kCtrlBox && IsDlgButtonChecked(dialog, kCtrlBox)) {
                g_ctrl = 1;
                g_shift = 0;
                CheckDlgButton(dialog, kShiftBox, BST_UNCHECKED);
            } else if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == kShiftBox &&
                       IsDlgButtonChecked(dialog, kShiftBox)) {
                g_shift = 1;
                g_ctrl = 0;
                CheckDlgButton(dialog, kCtrlBox, BST_UNCHECKED);
            } else if (HIWORD(wparam) == BN_CLICKED && (LOWORD(wparam) == kCtrlBox || LOWORD(wparam) == kShiftBox)) {
                (LOWORD(wparam) == kCtrlBox ? g_ctrl : g_shift) = 0;
            }
            return FALSE;
    }
    return FALSE;
}

int32_t macro_key_dialog(char* path, int16_t* code, int size) {
    const std::string title = get_string(2130), ext = get_string(1641);
    std::string filter = get_string(1741);
    // The filter is a pair of null-terminated strings, description and pattern, closed by one more
    // null. The nulls are pushed one by one because appending a C string stops before its null.
    filter.push_back('\0');
    filter += get_string(1841);
    filter.push_back('\0');
    filter.push_back('\0');
    char name[kPathSize];
    macro_default_name(name);
    for (;;) {
        char file[kPathSize];
        std::snprintf(file, sizeof file, "%.200s.%.8s", name, ext.c_str());
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = app->frame_window;
        ofn.hInstance = app->host_instance;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = macro_initial_folder();
        ofn.lpstrTitle = title.c_str();
        ofn.lpstrDefExt = ext.c_str();
        ofn.lpTemplateName = "KEYEX";
        ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_EXPLORER;
        ofn.lpfnHook = &macrokeyhook;
        // Cleared before the dialog opens, so a name from an earlier assignment is not taken for
        // this one; if it is still empty after OK, the dialog comes up again. `path` and `code`
        // are written only on success.
        g_key_name[0] = '\0';
        if (!GetOpenFileName(&ofn)) return 0;
        if (g_key_name[0] == '\0') continue;
        std::snprintf(path, static_cast<size_t>(size), "%s", file);
        *code = macro_key_code(g_key_name, g_ctrl, g_shift);
        return 1;
    }
}

int32_t macro_key_assign_command() {
    char folder[kPathSize];
    key_folder(folder);
    char macro[kPathSize];
    int16_t code = 0;
    if (!macro_key_dialog(macro, &code, sizeof macro)) return 0;
    const char* slash = std::strrchr(macro, '/');
    // Keeps the path up to but without the last slash: "/m/part.zmx" leaves "/m", and a path with
    // no slash leaves an empty folder.
    std::snprintf(macro_rec.last_macro_folder, kPathSize, "%.*s", slash ? static_cast<int>(slash - macro) : 0, macro);
    // The key file is written anew and put in the old one's place under its lock.
    macro_key_assign(folder, code, macro);
    return 0;
}

int32_t macro_key_execute() {
    char folder[kPathSize];
    key_folder(folder);
    // key_folder can return a folder without a key file. The second search then puts the folder it
    // finds in `folder`; if there is none, the command ends before prompting.
    if (file_missing_in_dir(folder, "CAD.KEY") && !macro_file_search(folder, "CAD.KEY")) return 0;
    CTbrUpdateStatusBar(9901, get_string(2107));
    int16_t code = 0;
    // The poll comes before the wait, so a key already there is taken at once. A dispatched
    // message is followed by another poll; with the queue empty, WaitMessage sleeps instead of
    // spinning.
    for (;;) {
        code = key_poll();
        if (code != 0) break;
        MSG m;
        if (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // PeekMessage has taken WM_QUIT off the queue, so it is posted again for the outer
                // message loop.
                PostQuitMessage(static_cast<int>(m.wParam));
                return 0;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
            continue;
        }
        if (!WaitMessage()) return 0;
    }
    // 27 is Escape and cancels. It cannot be a bound key, as macro_key_code gives Ctrl with a
    // letter the codes 1 to 26 and its other key codes start at 33.
    if (code == 27) return 0;
    char macro[kPathSize];
    if (!macro_key_find(folder, code, macro)) {
        error_box(get_string(2108));
        return 0;
    }
    KroRunMacro(macro);
    return 0;
}
