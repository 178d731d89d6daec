// Counting the symbol instances of the selection (the count dialog and its copy to the
// clipboard) and replacing the instances of one symbol by another.
#include "symbols/symbol_count.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_edit.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/recording.h"
#include "core/settings_record.h"
#include "display/draw_interface.h"
#include "display/drawers.h"
#include "input/osl_ops.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "symbols/symbol_chooser.h"
#include "symbols/symbol_dialogs.h"
#include "symbols/preview.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_interface.h"
#include "strings_lib.h"
#include "win32.h"

namespace {

constexpr int kCountList = 1120;
constexpr int kCopyButton = 257;
constexpr size_t kCountNameMax = 17;  // an 18-byte name field

// The table behind the open count dialog: filled in WM_INITDIALOG so that the copy button puts on
// the clipboard just what the list shows, and emptied when the dialog closes.
std::vector<sym_count_entry> g_table;
bool g_replace_told = false;  // the replacement has shown why it failed

int16_t symbol_kind_of_mode() { return app->mode_3d ? KIND_SYMBOL_3D : KIND_SYMBOL; }

// Entries with a vertex number other than 0 stand for parts of an object and are left out. The ids
// are a copy, so a caller may delete objects and alter the list while it goes through them, as
// KroObjSymReplace does.
std::vector<int32_t> whole_objects(osl* list) {
    std::vector<int32_t> ids;
    if (list == nullptr) return ids;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0)
        if (vcount == 0) ids.push_back(id);
    return ids;
}

void count_box(int message) {
    // The caption is copied because a second get_string call follows before both texts are used.
    const std::string caption = get_string(2740);
    MessageBox(app->frame_window, get_string(message), caption.c_str(), MB_OK | MB_ICONHAND | MB_TASKMODAL);
}

// Counts on opening, so the figures are those of the selection at that moment. IDOK and IDCANCEL
// both just close the dialog.
INT_PTR CALLBACK count_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            const int stop = 40;
            SendDlgItemMessage(dialog, kCountList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
            // The app's mode decides whether 2D or 3D symbols are counted; instances of the other
            // kind in the selection are ignored.
            g_table = sym_count_selection(cur_krd != nullptr ? cur_krd->selection : nullptr, symbol_kind_of_mode());
            if (g_table.empty()) {
                count_box(3047);
                // Ending the dialog from WM_INITDIALOG is allowed and closes it before it is
                // shown, so the user sees just the message.
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            for (const sym_count_entry& e : g_table) {
                // A name has at most 17 characters and a count at most 10 digits, so a line needs
                // 17 + 1 + 10 characters and its terminator, well within 64.
                char line[64];
                std::snprintf(line, sizeof line, "%-9s\t%-4d", e.name.c_str(), e.count);
                SendDlgItemMessage(dialog, kCountList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
            }
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case kCopyButton: {
                    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
                    if (sym_count_to_clipboard(g_table) != 0) count_box(3085);
                    SetCursor(old);
                    return TRUE;
                }
                case IDOK:
                case IDCANCEL:
                    g_table.clear();
                    EndDialog(dialog, LOWORD(wparam));
                    return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

}  // namespace

// Builds the table in the order in which the names first occur: DOOR, WINDOW, DOOR gives DOOR 2
// and WINDOW 1. Names are compared with their case here, unlike in KroObjSymReplace. Objects of
// another kind and instances without a name do not count.
std::vector<sym_count_entry> sym_count_selection(osl* list, int16_t kind) {
    std::vector<sym_count_entry> table;
    for (int32_t id : whole_objects(list)) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0 || h->type != kind) continue;
        // The name is cut to 17 characters, so two longer names that agree in those share one
        // entry.
        const std::string name(sym_instance_name(h), strnlen(sym_instance_name(h), kCountNameMax));
        if (name.empty()) continue;
        bool found = false;
        for (sym_count_entry& e : table)
            if (e.name == name) {
                ++e.count;
                found = true;
                break;
            }
        // Once the table holds kSymCountMax names a new name is dropped, while the counts of the
        // names already in it go on rising.
        if (!found && table.size() < kSymCountMax) table.push_back({name, 1});
    }
    return table;
}

// One line for each entry, ended by the carriage return and line feed that CF_TEXT expects. DOOR
// with a count of 2 gives 9 + 1 + 4 + 2 = 16 characters, the name and the count being padded with
// blanks.
std::string sym_count_text(const std::vector<sym_count_entry>& table) {
    std::string out;
    for (const sym_count_entry& e : table) {
        char line[64];
        std::snprintf(line, sizeof line, "%-9s\t%-4d\r\n", e.name.c_str(), e.count);
        out += line;
    }
    return out;
}

// Returns 0 when the text is on the clipboard and -99 otherwise. Once the clipboard is open, each
// path goes through CloseClipboard, as other programs cannot use it until then.
int sym_count_to_clipboard(const std::vector<sym_count_entry>& table) {
    const std::string text = sym_count_text(table);
    if (!OpenClipboard(app->frame_window)) return -99;
    EmptyClipboard();
    // SetClipboardData needs a movable block, and the extra byte is for the terminating zero that
    // marks the end of CF_TEXT.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    bool ok = false;
    if (block != nullptr) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            // The block must be unlocked before it is handed over.
            GlobalUnlock(block);
            ok = SetClipboardData(CF_TEXT, block) != nullptr;
        }
        // After a successful SetClipboardData the system owns the block and it must not be freed
        // here; after a failure it is still ours.
        if (!ok) GlobalFree(block);
    }
    CloseClipboard();
    return ok ? 0 : -99;
}

int32_t sym_count_cmd(int16_t) {
    // This test saves opening the dialog when the settings say that the drawing has no symbols; a
    // selection without symbols is found out later, by count_proc.
    if (cur_settings == nullptr || cur_settings->symbols_exist == 0) {
        count_box(3055);
        return 0;
    }
    DialogBoxParam(app->host_instance, "SYMBOL_COUNT", app->frame_window, &count_proc, 0);
    g_table.clear();
    return 0;
}

// ---- Replace -------------------------------------------------------------------------------

extern "C" int16_t KroObjSymReplace(osl* list, const char* folder, const char* old_name, const char* new_name) {
    // A null list means the current selection. The result is KRO_ERROR when there is nothing to
    // work on, when no whole instance has the old name, when the new symbol cannot be opened or
    // loaded, or when an instance cannot be placed.
    osl* l = list != nullptr ? list : (cur_krd != nullptr ? cur_krd->selection : nullptr);
    if (l == nullptr || old_name == nullptr || new_name == nullptr) return static_cast<int16_t>(KRO_ERROR);
    const std::vector<int32_t> ids = whole_objects(l);
    // The first instance with the old name settles whether this is a 2D or a 3D replacement. If
    // the list holds instances of that name in both kinds, those of the other kind are left as
    // they are.
    int dims = 0;
    for (int32_t id : ids) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0 || (h->type != KIND_SYMBOL && h->type != KIND_SYMBOL_3D)) continue;
        if (strcasecmp(sym_instance_name(h), old_name) == 0) {
            dims = h->type == KIND_SYMBOL_3D ? 3 : 2;
            break;
        }
    }
    if (dims == 0) return static_cast<int16_t>(KRO_ERROR);
    // The file is tried before the master is loaded, so a wrong name or folder ends the call with
    // the drawing unchanged.
    symlib_file probe;
    if (symlib_open(folder, new_name, dims, &probe) != 0) return static_cast<int16_t>(KRO_ERROR);
    const int32_t master =
        KroLoadSymFile(dims == 3 ? KRO_3D_SYMBOL : KRO_2D_SYMBOL, folder, new_name, static_cast<int16_t>(KRO_FALSE));
    if (master == KRO_ERROR) return static_cast<int16_t>(KRO_ERROR);
    const int16_t kind = dims == 3 ? KIND_SYMBOL_3D : KIND_SYMBOL;
    int16_t saved = 0;
    // Recording is paused while the instances are replaced, because the whole replacement is
    // recorded as one macro line at the end. The loop leaves by break and not by return, so that
    // the undo group is closed and recording resumed after a failure too.
    macro_record_pause(&saved);
    undo_begin_group();
    int16_t result = static_cast<int16_t>(KRO_OK);
    for (int32_t id : ids) {
        object_header* h = nullptr;
        // Each object is fetched and tested again here, as the load and the earlier replacements
        // have run since the ids were collected.
        if (obj_get(id, &h) != 0 || h->type != kind || strcasecmp(sym_instance_name(h), old_name) != 0) continue;
        double v[6];
        // The data of an instance begins with its three scales and three rotations. They are
        // copied out, with the position and layer, before KroPutInstance adds an object to the
        // store. A 2D instance uses v[0], v[1] and v[3]: x scale, y scale and angle.
        std::memcpy(v, obj_data(h), sizeof v);
        const KRO_DDD_POINT at{h->pos_x, h->pos_y, h->pos_z};
        const int16_t active = cur_settings->active_layer;
        // The active layer is switched for the one call, so that the new instance goes on the
        // layer of the one it replaces, and put back before the result is tested.
        cur_settings->active_layer = h->layer;
        const int32_t made = dims == 3 ? KroPutInstance(master, &at, v[0], v[1], v[2], v[3], v[4], v[5], KRO_FALSE)
                                       : KroPutInstance(master, &at, v[0], v[1], 1.0, v[3], 0, 0, KRO_FALSE);
        cur_settings->active_layer = active;
        if (made == KRO_ERROR) {
            KroPutErrorMsg(get_string(3050));
            // Tells sym_replace_cmd that a message has been shown, so that it adds none of its
            // own. Instances replaced before the failure stay replaced, within the one undo group.
            g_replace_told = true;
            result = static_cast<int16_t>(KRO_ERROR);
            break;
        }
        // The old instance goes after the new one is there, so a failed placement costs nothing.
        // The new one is then highlighted like the rest of the selection.
        osl_replace_and_delete(id, made, 0, KroEditDelete);
        KroEditDraw(made, static_cast<int16_t>(KRO_HIGHLIGHT));
    }
    undo_end_group();
    macro_record_resume(saved);
    if (result == KRO_OK && macro_rec.recording) {
        char f[kPathSize * 2], o[64], n[64], line[kPathSize * 3];
        macro_record_text(folder != nullptr ? folder : "", f, sizeof f);
        std::string upper = old_name;
        // The old name is recorded in capitals, which changes nothing on playback because the
        // search above ignores case. The cast to unsigned char is needed as toupper is undefined
        // for negative values.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        macro_record_text(upper.c_str(), o, sizeof o);
        macro_record_text(new_name, n, sizeof n);
        const std::string format = get_macro_string(508);
        // Macro string 508 is the format itself, so it has to take exactly three strings in this
        // order: folder, old name, new name.
        std::snprintf(line, sizeof line, format.c_str(), f, o, n);
        macro_write_line(line);
    }
    return result;
}

namespace {

constexpr int kFolderCombo = 1138;
constexpr int kOldNameCombo = 1139;
constexpr int kReplacePreview = 1080;
constexpr int kSymbolFolders = 16;

// What the hook leaves for sym_replace_dialog. The old name is copied here on OK because the combo
// box no longer exists when GetOpenFileName returns; folder_changed marks a cancel that the hook
// sent itself.
struct replace_state {
    int dims = 2;
    bool folder_changed = false;
    char old_name[kSymNameMax + 1] = {};
};
replace_state g_replace;
// The last folder for each mode, 2D then 3D, kept apart from the chooser's, so the two dialogs
// remember their places separately.
char g_replace_folder[2][kPathSize];

}  // namespace

// Follows the count table, so each name is listed once, in order of first occurrence, with the
// same cut and the same limit on the number of names.
std::vector<std::string> sym_replace_names(osl* list, int16_t kind) {
    std::vector<std::string> names;
    for (const sym_count_entry& e : sym_count_selection(list, kind)) names.push_back(e.name);
    return names;
}

// The hook of the replace dialog. It fills the two combo boxes, turns a change of folder into a
// cancel that sym_replace_dialog answers by opening the dialog again, and saves the old name on
// OK. It reads the mode from g_replace.dims, so that must be set first.
extern "C" UINT_PTR CALLBACK symrepldlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            SendMessage(GetParent(dialog), CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(get_string(2134)));
            for (int i = 0; i < kSymbolFolders; ++i)
                SendDlgItemMessage(dialog, kFolderCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(app->symbol_folders[i]));
            SendDlgItemMessage(dialog, kFolderCombo, CB_SETCURSEL, static_cast<WPARAM>(sym_active_folder_index()), 0);
            const int16_t kind = g_replace.dims == 3 ? KIND_SYMBOL_3D : KIND_SYMBOL;
            for (const std::string& n : sym_replace_names(cur_krd != nullptr ? cur_krd->selection : nullptr, kind))
                SendDlgItemMessage(dialog, kOldNameCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
            // The first name is preselected, so OK works at once when the selection holds a single
            // symbol. With no names to offer the selection fails and the box stays blank.
            SendDlgItemMessage(dialog, kOldNameCombo, CB_SETCURSEL, 0, 0);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == kFolderCombo && HIWORD(wparam) == CBN_SELCHANGE) {
                const LRESULT sel = SendDlgItemMessage(dialog, kFolderCombo, CB_GETCURSEL, 0, 0);
                // A negative CB_ERR and the folder already active are both ignored, so the dialog
                // is not closed without need.
                if (sel >= 0 && sel < kSymbolFolders && sel != sym_active_folder_index()) {
                    if (cur_settings != nullptr) cur_settings->symbol_folder = static_cast<int16_t>(sel);
                    g_replace.folder_changed = true;
                    PostMessage(GetParent(dialog), WM_COMMAND, IDCANCEL, 0);
                }
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const OFNOTIFY*>(lparam);
            if (n->hdr.code == CDN_SELCHANGE) {
                char path[kPathSize] = {};
                SendMessage(GetParent(dialog), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
                // The preview is drawn for 2D symbols; in 3D a change of selection does nothing
                // here.
                if (g_replace.dims == 2) preview_symbol_2d(dialog, kReplacePreview, path);
                return FALSE;
            }
            if (n->hdr.code == CDN_FILEOK) {
                GetDlgItemText(dialog, kOldNameCombo, g_replace.old_name, sizeof g_replace.old_name);
                // FALSE lets the file dialog accept the file and close.
                return FALSE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

// Returns KRO_OK with all three texts, or KRO_ERROR with none of them written. The folder and
// new_name buffers need kPathSize bytes, old_name kSymNameMax + 1. The new name is still a file
// name with its extension; sym_replace_cmd turns it into a symbol name.
int16_t sym_replace_dialog(int dims, char* folder, char* old_name, char* new_name) {
    const int mode = dims == 3 ? 1 : 0;
    if (g_replace_folder[mode][0] == '\0')
        std::snprintf(g_replace_folder[mode], kPathSize, "%s", app->symbol_folders[sym_active_folder_index()]);
    std::string filter, filter_text, def_ext;
    sym_dialog_filter(dims, &filter, &filter_text, &def_ext);
    const std::string title = get_string(2739);
    g_replace = replace_state{};
    g_replace.dims = dims;
    for (;;) {
        // The buffer is emptied on each pass, so the dialog opens without a file name, also after
        // a change of folder.
        char path[kPathSize] = {};
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = app->frame_window;
        ofn.hInstance = app->host_instance;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrInitialDir = g_replace_folder[mode];
        ofn.lpstrTitle = title.c_str();
        ofn.lpstrDefExt = def_ext.c_str();
        ofn.lpTemplateName = "SYMBOL_REPLACEEX";
        ofn.lpfnHook = &symrepldlg;
        ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK |
                    OFN_ENABLETEMPLATE;
        g_replace.folder_changed = false;
        if (GetOpenFileName(&ofn)) {
            const char* slash = std::strrchr(path, '/');
            // Takes the later of the two kinds of separator: in C:\lib/door.sym the backslash is
            // at 2 and the slash at 6, so the folder is C:\lib and the name door.sym.
            if (const char* b = std::strrchr(path, '\\'); b && (!slash || b > slash)) slash = b;
            const size_t folder_len = slash ? static_cast<size_t>(slash - path) : 0;
            std::snprintf(folder, kPathSize, "%.*s", static_cast<int>(folder_len), path);
            std::snprintf(new_name, kPathSize, "%s", slash ? slash + 1 : path);
            std::snprintf(old_name, kSymNameMax + 1, "%s", g_replace.old_name);
            std::snprintf(g_replace_folder[mode], kPathSize, "%s", folder);
            return static_cast<int16_t>(KRO_OK);
        }
        // No change of folder means that the user cancelled or the dialog failed, and the loop
        // ends; otherwise it starts again in the folder now active.
        if (!g_replace.folder_changed) return static_cast<int16_t>(KRO_ERROR);
        std::snprintf(g_replace_folder[mode], kPathSize, "%s", app->symbol_folders[sym_active_folder_index()]);
    }
}

int32_t sym_replace_cmd(int16_t id) {
    if (cur_krd == nullptr || cur_settings == nullptr) return -99;
    // Command 2064 replaces 3D symbols, and any other id that arrives here 2D ones.
    const int dims = id == 2064 ? 3 : 2;
    char folder[kPathSize] = {}, old_name[kSymNameMax + 1] = {}, chosen[kPathSize] = {};
    // A cancelled dialog and an empty old name both end the command quietly with 0.
    if (sym_replace_dialog(dims, folder, old_name, chosen) != KRO_OK || old_name[0] == '\0') return 0;
    char new_name[kSymNameMax + 1];
    // The chosen file name has to reduce to a plain symbol name with the extension of the mode; if
    // not, the box shows the message with the name as it was chosen.
    if (!sym_plain_name(chosen, dims == 3 ? "S3D" : "SYM", new_name)) {
        error_box((std::string(get_string(3162)) + " " + chosen).c_str());
        return 0;
    }
    // The flag is cleared before the call, so that it speaks for this replacement alone. Message
    // 1237 then covers the failures that KroObjSymReplace returns without a message of its own.
    g_replace_told = false;
    if (KroObjSymReplace(cur_krd->selection, folder, old_name, new_name) == KRO_ERROR && !g_replace_told)
        error_box(get_string(1237));
    return 0;
}
