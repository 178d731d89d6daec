// The symbol save dialog: the common save dialog with the SYMBOLSAVEX template below the
// file list, whose combo box switches between the sixteen symbol folders.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "lumerk.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_dialogs.h"
#include "symbols/symbol_files.h"
#include "win32.h"

namespace {

constexpr int kFolderCombo = 136;
// Bounds both the combo box fill and the check on its selection, so app->symbol_folders must hold
// at least this many entries.
constexpr int kSymbolFolders = 16;

// What the hook and the dialog's caller share while it runs.
struct save_state {
    int dims = 2;
    bool new_symbol = false;
    // Tells a cancel posted by the hook to switch folders from a cancel by the user; both make
    // GetSaveFileName return false.
    bool folder_changed = false;
    char name[kSymNameMax + 1] = {};
};
// One instance serves every call, so only one save dialog can run at a time.
save_state g_save;

// The last folder and name chosen, per mode (2D, 3D).
char g_last_folder[2][kPathSize];


const char* extension_of(int dims) { return dims == 3 ? "S3D" : "SYM"; }

// The base name of a file name (no folder) is at most 8 characters long.
bool base_fits(const char* typed_name) {
    // Only the last dot ends the base: "PART.A.SYM" has the base "PART.A", 6 characters, and
    // passes.
    const char* dot = std::strrchr(typed_name, '.');
    const size_t base = dot != nullptr ? static_cast<size_t>(dot - typed_name) : std::strlen(typed_name);
    return base <= 8;
}

// A nonzero DWLP_MSGRESULT keeps the dialog open after CDN_FILEOK, but only if the hook then
// returns TRUE, so callers must do that.
void refuse(HWND dialog, int message) {
    error_box(get_string(message));
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
}

}  // namespace

// The common dialog reads the filter as description, NUL, pattern, NUL, with one more NUL ending
// the list, hence the explicit push_back calls. The extension is the pattern without its first two
// characters: "*.sym" gives "sym".
void sym_dialog_filter(int dims, std::string* filter, std::string* pattern, std::string* default_extension) {
    *pattern = get_string(dims == 3 ? 1836 : 1835);
    *filter = get_string(dims == 3 ? 1736 : 1735);
    filter->push_back('\0');
    *filter += *pattern;
    filter->push_back('\0');
    filter->push_back('\0');
    *default_extension = pattern->size() > 2 ? pattern->substr(2) : "";
}

int sym_save_check_name(const char* typed_name, int dims, bool new_symbol, char out[kSymNameMax + 1]) {
    out[0] = '\0';
    if (typed_name == nullptr || typed_name[0] == '\0' || !base_fits(typed_name)) return 1243;
    if (!new_symbol) {
        // An existing symbol keeps its name as typed, without the 8.3 conversion; snprintf cuts it
        // at kSymNameMax characters.
        std::snprintf(out, kSymNameMax + 1, "%s", typed_name);
        return 0;
    }
    if (!sym_plain_name(typed_name, extension_of(dims), out)) return 1243;
    return 0;
}

extern "C" UINT_PTR CALLBACK savesymdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            // The combo index is used directly as the folder index, so the list must keep this
            // insertion order; a sorting combo box in the template would break the match.
            for (int i = 0; i < kSymbolFolders; ++i)
                SendDlgItemMessage(dialog, kFolderCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(app->symbol_folders[i]));
            SendDlgItemMessage(dialog, kFolderCombo, CB_SETCURSEL, static_cast<WPARAM>(sym_active_folder_index()), 0);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == kFolderCombo && HIWORD(wparam) == CBN_SELCHANGE) {
                const LRESULT sel = SendDlgItemMessage(dialog, kFolderCombo, CB_GETCURSEL, 0, 0);
                // CB_GETCURSEL gives -1 when nothing is selected, which the range check drops.
                // Choosing the folder already active does not reopen the dialog.
                if (sel >= 0 && sel < kSymbolFolders && sel != sym_active_folder_index()) {
                    // The dialog is opened again in the folder chosen, now the active one.
                    if (cur_settings != nullptr) cur_settings->symbol_folder = static_cast<int16_t>(sel);
                    g_save.folder_changed = true;
                    // The hook's window is a child of the real dialog, so the cancel goes to the
                    // parent. It is posted, so this handler returns before the dialog closes.
                    PostMessage(GetParent(dialog), WM_COMMAND, IDCANCEL, 0);
                }
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const OFNOTIFY*>(lparam);
            if (n->hdr.code != CDN_FILEOK) return FALSE;
            char typed_name[kPathSize] = {};
            SendMessage(GetParent(dialog), CDM_GETSPEC, sizeof typed_name, reinterpret_cast<LPARAM>(typed_name));
            char name[kSymNameMax + 1];
            if (const int refused = sym_save_check_name(typed_name, g_save.dims, g_save.new_symbol, name)) {
                refuse(dialog, refused);
                return TRUE;
            }
            // A symbol never contains itself (the message is shown by the check).
            if (g_save.new_symbol && sym_selection_nests_name(name)) {
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            // Stored only after every check has passed; returning FALSE then lets the dialog close
            // with OK.
            std::snprintf(g_save.name, sizeof g_save.name, "%s", name);
            return FALSE;
        }
        default: return FALSE;
    }
}

// An empty `name` on entry means a new symbol. On success both buffers are overwritten, so
// `folder` needs kPathSize bytes and `name` kSymNameMax + 1; on a cancel (-98) neither is touched.
int16_t sym_save_dialog(char* folder, char* name, int dims) {
    const int mode = dims == 3 ? 1 : 0;
    char start[kPathSize];
    // A symbol file is written where the user keeps symbols, not into the program's own
    // library, which the installation keeps read-only.
    if (folder != nullptr && folder[0] != '\0') std::snprintf(start, sizeof start, "%s", folder);
    else if (g_last_folder[mode][0] != '\0') std::snprintf(start, sizeof start, "%s", g_last_folder[mode]);
    else sym_user_folder(start);
    std::string filter, filter_text, def_ext;
    sym_dialog_filter(dims, &filter, &filter_text, &def_ext);
    g_save = save_state{};
    g_save.dims = dims;
    g_save.new_symbol = name[0] == '\0';
    for (;;) {
        char path[kPathSize];
        // Filled again on each pass, so a name typed before a folder switch is not carried over.
        std::snprintf(path, sizeof path, "%s", g_save.new_symbol ? filter_text.c_str() : name);
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
        ofn.hInstance = app->host_instance;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrInitialDir = start;
        ofn.lpstrDefExt = def_ext.c_str();
        ofn.lpTemplateName = "SYMBOLSAVEX";
        ofn.lpfnHook = &savesymdlg;
        ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK |
                    OFN_ENABLETEMPLATE;
        // Without this reset, a user's cancel after a folder switch would count as another switch
        // and open the dialog again.
        g_save.folder_changed = false;
        g_save.name[0] = '\0';
        if (!GetSaveFileName(&ofn)) {
            if (!g_save.folder_changed) return -98;
            std::snprintf(start, sizeof start, "%s", app->symbol_folders[sym_active_folder_index()]);
            continue;
        }
        // The later of the two separator kinds ends the folder: in "C:\SYMS\PART.SYM" it is at
        // index 7, giving "C:\SYMS" with no trailing separator.
        const char* slash = std::strrchr(path, '\\');
        if (const char* s = std::strrchr(path, '/'); s && (!slash || s > slash)) slash = s;
        const size_t folder_len = slash ? static_cast<size_t>(slash - path) : 0;
        std::snprintf(folder, kPathSize, "%.*s", static_cast<int>(folder_len), path);
        // The name comes from the hook's check, not from `path`, so a new symbol gets its
        // converted form.
        std::snprintf(name, kSymNameMax + 1, "%s", g_save.name);
        std::snprintf(g_last_folder[mode], kPathSize, "%s", folder);
        // The wait cursor is left on at return, for the caller to restore.
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return 0;
    }
}
