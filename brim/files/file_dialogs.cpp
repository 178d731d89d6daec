// The open and save dialogs of Load File and Save File.
#include "files/file_dialogs.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/menus.h"
#include "core/number_entry.h"
#include "lumerk.h"
#include "symbols/preview.h"
#include "symbols/symbol_find.h"
#include "win/comdlg.h"

namespace {

constexpr int kPath = 260;
constexpr int kLoadTypes = 48;
constexpr int kSaveTypeCount = 11;      // 0-10
constexpr int kOpenTypes2D = 35;        // 0-34
constexpr int kOpenTypes3D = 12;        // 0-11

constexpr int kAttachBox = 1040;
constexpr int kSymbolsBox = 1041;
constexpr int kSettingsBox = 1042;
constexpr int kPreview = 1080;
constexpr int kFindButton = 1039;

// In field order: load_type 0, save_type 0, save_symbols 1, then the three open dialog boxes
// cleared. The hooks write straight into this record, so what they change outlasts the dialog,
// even one that is cancelled.
file_dialog_state g_state{0, 0, 1, 0, 0, 0};
// Zeroed at start, so a type's entry reads as "" until file_load_folder_remember fills it.
char g_load_folders[kLoadTypes][kPath];
// type_changed sets it and run clears it before each showing. It tells a Cancel posted for a type
// change from one of the user's.
bool g_restart = false;       // the type changed inside the dialog: show it again

// The filter of types 0 .. count-1: name and pattern pairs, ended by a second zero.
std::string filter_of(int count) {
    std::string filter;
    for (int t = 0; t < count; ++t) {
        filter += get_string(1700 + t);
        // The zeros have to be pushed one by one, since += with a C string stops before its
        // terminator.
        filter.push_back('\0');
        filter += get_string(1800 + t);
        filter.push_back('\0');
    }
    filter.push_back('\0');
    return filter;
}

void center_over_frame(HWND hook) {
    // The hook's parent is the dialog itself.
    const HWND dialog = GetParent(hook);
    center_dialog(dialog ? dialog : hook);
}

// The preview of the drawing selected in the open dialog, or message 1129.
void show_preview(HWND hook) {
    char path[kPath] = {};
    // With an Explorer-style template the hook gets a child window, so the CDM messages go to its
    // parent, the dialog itself.
    SendMessage(GetParent(hook), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
    char preview[kPath];
    preview_file_to_show(path, app->mode_3d, preview, sizeof preview);
    const bool shown = preview[0] != '\0' && preview_file_in_dialog(hook, kPreview, preview) == 0;
    // The empty name takes down the previous picture, which would otherwise stay behind message
    // 1129.
    if (!shown) preview_file_in_dialog(hook, kPreview, "");
    SetDlgItemText(hook, kPreview, shown ? "" : get_string(1129));
}

// Shared by find_for_open_dialog and find_proc. It lives on the caller's stack, which is sound
// because DialogBoxParam returns only after the dialog has ended. The name is filled when the
// result is 1.
struct find_state {
    std::string pattern;
    std::vector<std::string> starts;
    char name[kPath];
};

// Find: the files of the chosen type below the open dialog's folder, the type's folder and
// the current folder; the one chosen is opened as if typed into the dialog.
void find_for_open_dialog(HWND hook) {
    find_state st{};
    st.pattern = std::string("*.") + file_type_extension(g_state.load_type);
    char folder[kPath] = {};
    SendMessage(GetParent(hook), CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
    st.starts = {folder, file_type_folder(g_state.load_type), "."};
    // The open dialog is the owner, so it is disabled while the search is up. A Cancel, or a
    // template that cannot be shown, leaves its name box as it was.
    if (DialogBoxParam(app->host_instance, "FILE_FIND", GetParent(hook), find_proc, reinterpret_cast<LPARAM>(&st)) != 1)
        return;
    SendMessage(GetParent(hook), CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(st.name));
    // Posted, not sent, so that the click on Find is fully handled before the dialog closes. The
    // dialog still makes its own check that the file exists.
    PostMessage(GetParent(hook), WM_COMMAND, IDOK, 0);
}

// A type change inside the dialog: keep the type and end the dialog to show it again.
void type_changed(HWND hook, const OFNOTIFY* n, int16_t* type) {
    *type = static_cast<int16_t>(n->lpOFN->nFilterIndex > 0 ? n->lpOFN->nFilterIndex - 1 : 0);
    // The filter index counts from 1 and types from 0: picking the third filter stores type 2, and
    // run sets index 3 again at the next showing.
    g_restart = true;
    PostMessage(GetParent(hook), WM_COMMAND, IDCANCEL, 0);
}

void set_box(HWND hook, int id, int16_t on, bool enabled) {
    CheckDlgButton(hook, id, on ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(hook, id), enabled ? TRUE : FALSE);
}

// The save type whose default extension the name has, or -1.
int16_t save_type_named(const char* name) {
    // Part ends up just past the last separator, so a dot in a folder name is not taken for an
    // extension: in "a.b/plan" the search covers "plan" and the answer is -1.
    const char* part = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') part = p + 1;
    const char* dot = std::strrchr(part, '.');
    if (dot == nullptr || dot[1] == '\0') return -1;
    // Case is ignored, and when two types share an extension the lower number wins.
    for (int16_t t = 0; t < kSaveTypeCount; ++t)
        if (strcasecmp(dot + 1, file_type_extension(t)) == 0) return t;
    return -1;
}

// Shows the dialog until a name is chosen or the user cancels, and once more for each type change.
// `file` is written only when a name was chosen.
int16_t run(bool save, char* file, const char* initial_folder) {
    // Points at the same field the hook changes, so after a type change the next round of the loop
    // already sees the new type.
    int16_t* type = save ? &g_state.save_type : &g_state.load_type;
    const int count = save ? kSaveTypeCount : (app->mode_3d ? kOpenTypes3D : kOpenTypes2D);
    // The 2D list is longer than the 3D one: a load type of 20 left from 2D work is outside the 12
    // types of 3D and falls back to 0.
    if (*type < 0 || *type >= count) *type = 0;
    const std::string filter = filter_of(count);
    std::string folder = initial_folder != nullptr ? initial_folder : "";
    for (;;) {
        g_restart = false;
        char buffer[kPath] = {};
        // The structure holds a bare pointer to this text, so the string has to live until the
        // dialog returns.
        std::string ext = file_type_extension(*type);
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = cur_krv != nullptr && cur_krv->window ? cur_krv->window : app->frame_window;
        ofn.hInstance = app->host_instance;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = static_cast<DWORD>(*type + 1);
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = sizeof buffer;
        ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        ofn.lpstrDefExt = ext.c_str();
        ofn.lpTemplateName = save ? "FILESAVEEX" : "FILEOPENEX";
        // OFN_EXPLORER must go with the hook and template flags: an old-style dialog sends no CDN
        // notifications, and centring, type changes and the preview depend on them.
        ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLEHOOK |
                    OFN_ENABLETEMPLATE | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
        ofn.lpfnHook = save ? SaveAsHook : OpenHook;
        const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
        if (chosen) {
            str_copy_n(file, buffer, kPath);
            // A name with another save type's extension is saved as that type: the type
            // picked last (DXF, after an export) must not write "plan.zrd" as DXF text.
            if (save) {
                const int16_t named = save_type_named(file);
                if (named >= 0) *type = named;
            }
            return 1;
        }
        // Without the flag this was a real Cancel, or the dialog failed. A type picked earlier in
        // the same call stays chosen.
        if (!g_restart) return 0;
        // Shown again in the new type's folder (for loading the one remembered for it).
        const char* remembered = save ? "" : file_load_folder(*type);
        // Replaces the caller's initial folder, which counts for the first showing only.
        folder = remembered[0] != '\0' ? remembered : file_type_folder(*type);
    }
}

}  // namespace

file_dialog_state* file_dialogs() { return &g_state; }

int16_t file_find_tree(const std::vector<std::string>& starts, const char* patterns, HWND list) {
    std::vector<std::string> found;
    const sym_find_result r = sym_find_files(starts, patterns, &found);
    for (const std::string& path : found) {
        // Whatever was found is listed, also when the search stopped early, so a partial list can
        // still be used.
        const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
        if (at == LB_ERR || at == LB_ERRSPACE) {
            // Each text is copied into its own string, so the second get_string call cannot
            // disturb the first text.
            MessageBox(GetParent(list), std::string(get_string(8896)).c_str(), std::string(get_string(8897)).c_str(), MB_OK | MB_ICONSTOP);
            return 0;
        }
    }
    if (r == SYM_FIND_FULL) MessageBox(GetParent(list), std::string(get_string(8896)).c_str(), std::string(get_string(8897)).c_str(), MB_OK | MB_ICONSTOP);
    // A full list and a stopped search both answer 0; the box above is for the full one.
    return r == SYM_FIND_DONE ? 1 : 0;
}

extern "C" INT_PTR CALLBACK find_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    constexpr int kList = 1120;
    switch (message) {
        case WM_INITDIALOG: {
            // Kept with the window because WM_COMMAND arrives without it; the OK branch reads it
            // back.
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            auto* st = reinterpret_cast<find_state*>(lparam);
            st->name[0] = '\0';
            HWND list = GetDlgItem(dialog, kList);
            // The result is not needed: after an incomplete search the user can still choose from
            // what is listed.
            file_find_tree(st->starts, st->pattern.c_str(), list);
            if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) SendMessage(list, LB_SETCURSEL, 0, 0);
            center_dialog(dialog);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id == IDOK || (id == kList && HIWORD(wparam) == LBN_DBLCLK)) {
                auto* st = reinterpret_cast<find_state*>(GetWindowLongPtr(dialog, DWLP_USER));
                const LRESULT sel = SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0);
                // LB_GETTEXT takes no buffer size, so the length is asked for first. It excludes
                // the closing zero: 259 characters just fit into name, 260 do not.
                const LRESULT len = sel >= 0 ? SendDlgItemMessage(dialog, kList, LB_GETTEXTLEN, sel, 0) : -1;
                if (sel < 0 || len < 0 || len >= kPath) return TRUE;  // nothing usable chosen: stay
                SendDlgItemMessage(dialog, kList, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(st->name));
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

// Type 3 reads message 1603. A type outside 0-34 gives "", never a null pointer.
const char* file_type_extension(int16_t type) { return type >= 0 && type <= 34 ? get_string(1600 + type) : ""; }

const char* file_type_folder(int16_t type) {
    if (type <= 2 || type == 10) return app->drawing_folder;
    if (type == 3 || type == 5) return app->ref_file_folder;
    if (type == 4) return app->screen_bitmap_folder;
    if (type == 6) return app->layer_folder;
    // The order of the tests matters: 10 and 3 to 6 are already taken above, so this line gets 7,
    // 8, 9 and 11. From 12 on, the scanned image folder applies.
    if (type <= 9 || type == 11) return app->program_folder;
    return app->scanned_image_folder;
}

const char* file_load_folder(int16_t type) { return type >= 0 && type < kLoadTypes ? g_load_folders[type] : ""; }

void file_load_folder_remember(int16_t type, const char* path) {
    if (type < 0 || type >= kLoadTypes) return;
    const char* cut = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    // Both kinds of separator may occur in one path; the later one ends the folder.
    if (back != nullptr && (cut == nullptr || back > cut)) cut = back;
    // For "/data/plans/a.zrd" n is 11 and "/data/plans" is kept. A bare file name gives 0, which
    // empties the entry, so run goes back to the type's standard folder.
    const size_t n = cut == nullptr ? 0 : static_cast<size_t>(cut - path);
    // A folder too long for the entry leaves the earlier one in place.
    if (n >= kPath) return;
    std::memcpy(g_load_folders[type], path, n);
    g_load_folders[type][n] = '\0';
}

int16_t file_save_dialog(char* file, const char* initial_folder) { return run(true, file, initial_folder); }

int16_t file_open_dialog(char* file, const char* initial_folder) { return run(false, file, initial_folder); }

extern "C" UINT_PTR CALLBACK SaveAsHook(HWND hook, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            // Setting the box here is enough: a type change ends the dialog and shows it again, so
            // this runs anew for the new type.
            set_box(hook, kSymbolsBox, g_state.save_symbols, g_state.save_type == 0);
            return TRUE;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const OFNOTIFY*>(lparam);
            // Centring waits for CDN_INITDONE, when the dialog has finished arranging its controls
            // and has its final size.
            if (n->hdr.code == CDN_INITDONE) center_over_frame(hook);
            if (n->hdr.code == CDN_TYPECHANGE) type_changed(hook, n, &g_state.save_type);
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == kSymbolsBox && HIWORD(wparam) == BN_CLICKED)
                g_state.save_symbols = IsDlgButtonChecked(hook, kSymbolsBox) == BST_CHECKED ? 1 : 0;
            return FALSE;
        default: return FALSE;
    }
}

extern "C" UINT_PTR CALLBACK OpenHook(HWND hook, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            const int16_t t = g_state.load_type;
            // Attaching and applying settings hold for one load, so they are cleared at every
            // showing, also after a type change. The reload symbols choice is kept.
            g_state.attach_reference = 0;
            g_state.settings_option = 0;
            set_box(hook, kSymbolsBox, g_state.reload_symbols, t == 0);
            set_box(hook, kAttachBox, 0, t == 0);
            set_box(hook, kSettingsBox, 0, t == 7);
            return TRUE;
        }
        case WM_DESTROY:
            preview_file_in_dialog(hook, kPreview, "");  // lets the picture go
            return FALSE;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const OFNOTIFY*>(lparam);
            if (n->hdr.code == CDN_INITDONE) center_over_frame(hook);
            if (n->hdr.code == CDN_TYPECHANGE) type_changed(hook, n, &g_state.load_type);
            // Types 0 to 2 have a preview; for the others the picture area is left alone.
            if (n->hdr.code == CDN_SELCHANGE && g_state.load_type >= 0 && g_state.load_type <= 2) show_preview(hook);
            return FALSE;
        }
        case WM_COMMAND: {
            // Other controls send WM_COMMAND too, with other notification codes; they must not
            // reach the box states below.
            if (HIWORD(wparam) != BN_CLICKED) return FALSE;
            const int id = LOWORD(wparam);
            // Read for whichever button was clicked; for Find the value goes unused.
            const int16_t on = IsDlgButtonChecked(hook, id) == BST_CHECKED ? 1 : 0;
            if (id == kAttachBox) g_state.attach_reference = on;
            if (id == kSymbolsBox) g_state.reload_symbols = on;
            if (id == kSettingsBox) g_state.settings_option = on;
            if (id == kFindButton) find_for_open_dialog(hook);
            return FALSE;
        }
        default: return FALSE;
    }
}
