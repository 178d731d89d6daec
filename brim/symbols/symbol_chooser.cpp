// The symbol chooser: the common open dialog with the SYMBOLEX (SYMBOL3DEX) template
// below the file list. Its hook switches between the sixteen symbol folders, offers the
// symbols already in the drawing, and takes the placement values and switches.
#include "symbols/symbol_chooser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "symbols/symbol_interface.h"
#include "api/api_settings.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_dialogs.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_find.h"
#include "symbols/preview.h"
#include "win32.h"

namespace {

// Control numbers of the two dialog templates. The hook uses the same numbers for SYMBOLEX and
// SYMBOL3DEX, so a control renumbered in one template has to be renumbered in the other and here.
constexpr int kNamesList = 119;
constexpr int kFolderCombo = 1138;
constexpr int kReturnBox = 1041;
constexpr int kNewFlagBox = 144;
constexpr int kAdjustBox = 145;
constexpr int kFindButton = 1039;
constexpr int kPreview = 1080;
// The combo box index serves directly as the index into app->symbol_folders and as
// cur_settings->symbol_folder, so the entries must keep the order in which they are added.
constexpr int kSymbolFolders = 16;
// The placement fields: 2D scale and angle; 3D x, y, z scales and rotations.
constexpr int kFields2[2] = {136, 137};
// Scales come first and rotations after them, although the control numbers alternate: index 3 is
// the x rotation in control 137, index 1 the y scale in control 138. rule_of, the shown values in
// WM_INITDIALOG and the values stored on OK all count in this order.
constexpr int kFields3[6] = {136, 138, 140, 137, 139, 141};

// The hook writes the switch when OK is accepted; a cancelled chooser leaves it as it was.
sym_placement g_place{0};

// What sym_choose_file and its hook tell each other. The hook cannot reopen the dialog itself, so
// it notes the reason here and cancels the dialog; sym_choose_file then reads folder_changed and
// found to tell such a cancel from the user's own. There is one such state, so one chooser can run
// at a time.
struct choose_state {
    int dims = 2;
    bool folder_changed = false;
    char found[kPathSize] = {};
};
choose_state g_choose;
// The folder each mode starts in, index 0 for 2D and 1 for 3D. An empty entry means that the mode
// has not been used yet, and sym_choose_file fills it from the active symbol folder.
char g_last_folder[2][kPathSize];

// The message number of a field and its inclusive limits.
struct field_rule {
    int label;
    double low, high;
};

// The rule of placement field i (in the order of kFields2 / kFields3).
field_rule rule_of(int dims, int i) {
    // In 2D, field 0 is the scale and anything else the angle, whose upper limit is 359.9 and not
    // 360.
    if (dims == 2) return i == 0 ? field_rule{3059, 0.001, 1000} : field_rule{3057, 0, 359.9};
    // The message numbers run on within each triple: field 2 gives 6405 + 2 = 6407 with the scale
    // limits, field 4 gives 6415 + 4 - 3 = 6416 with the limits 0 to 360.
    return i < 3 ? field_rule{6405 + i, 0.001, 1000} : field_rule{6415 + i - 3, 0, 360};
}

// Previews the file selected in the open dialog in control 1080 when its base name is a
// symbol name (at most 8 characters). Nothing of the symbol stays in the drawing.
void sym_chooser_preview(HWND dialog, int dims) {
    char path[kPathSize] = {};
    SendMessage(GetParent(dialog), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
    const char* base = std::strrchr(path, '/');
    base = base != nullptr ? base + 1 : path;
    const char* dot = std::strrchr(base, '.');
    const size_t len = dot != nullptr ? static_cast<size_t>(dot - base) : std::strlen(base);
    if (len == 0 || len > 8) return;
    if (dims == 3)
        preview_symbol_3d(dialog, kPreview, path);
    else
        preview_symbol_2d(dialog, kPreview, path);
}

}  // namespace

// Hands out the address of the one static record, so a value written through it shows in the
// return box the next time the chooser opens.
sym_placement* sym_placement_values() { return &g_place; }

// Goes through the fields in order and stops at the first one refused. The values of the fields
// before it are already written by then, so a caller must use the values array only when the
// result is 0. The array needs room for two values in 2D and six in 3D.
int sym_check_placement(int dims, const char* const* texts, double* values, int* bad) {
    const int n = dims == 3 ? 6 : 2;
    for (int i = 0; i < n; ++i) {
        const field_rule r = rule_of(dims, i);
        char* end = nullptr;
        // strtod stops at the first character that is no part of a number and leaves end there;
        // blanks after the number are then skipped, so "12 " passes and "12x" is refused for the x
        // left over.
        const double v = std::strtod(texts[i], &end);
        while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
        // The range test is written as a negation so that it refuses NaN too, which strtod can
        // return and which compares false with both limits. An angle of 360 is refused in 2D and
        // taken in 3D.
        if (end == texts[i] || (end != nullptr && *end != '\0') || !(v >= r.low && v <= r.high)) {
            *bad = i;
            return r.label;
        }
        values[i] = v;
    }
    return 0;
}

// The hook runs in the template's own child dialog, so messages meant for the file dialog itself,
// such as its OK button or name field, go to GetParent(dialog), while the template's controls are
// reached through dialog. It learns the mode from g_choose.dims, which must be set before the
// dialog opens.
extern "C" UINT_PTR CALLBACK symboldlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    const int dims = g_choose.dims;
    const int* fields = dims == 3 ? kFields3 : kFields2;
    const int nfields = dims == 3 ? 6 : 2;
    switch (message) {
        case WM_INITDIALOG: {
            SendMessage(GetParent(dialog), CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(get_string(2133)));
            for (int i = 0; i < kSymbolFolders; ++i)
                SendDlgItemMessage(dialog, kFolderCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(app->symbol_folders[i]));
            SendDlgItemMessage(dialog, kFolderCombo, CB_SETCURSEL, static_cast<WPARAM>(sym_active_folder_index()), 0);
            // The fields start from the drawing's settings. The 2D form has one scale field and
            // shows the x scale in it.
            KRO_SYM_INFO place{};
            KroGetSymInfo(&place);
            const double shown[6] = {place.scale_3d_x, place.scale_3d_y, place.scale_3d_z,
                                     place.rot_3d_x,   place.rot_3d_y,   place.rot_3d_z};
            for (int i = 0; i < nfields; ++i) {
                char text[32];
                const double v = dims == 2 ? (i == 0 ? place.scale_2d_x : place.rot_2d) : shown[i];
                std::snprintf(text, sizeof text, "%.4f", v);
                SetDlgItemText(dialog, fields[i], text);
            }
            // The symbols of the mode already in the drawing.
            if (KroMstrScanInit(static_cast<int16_t>(dims == 3 ? KRO_3D_SYMBOL : KRO_2D_SYMBOL)) == KRO_OK) {
                // KRO_ERROR ends the scan; a master without a name is left out of the list, since
                // a pick from it is passed on by name.
                for (int32_t id = KroMstrScan(); id != KRO_ERROR; id = KroMstrScan()) {
                    char name[kSymNameMax + 1];
                    if (KroMasterName(id, name) == KRO_OK && name[0] != '\0')
                        SendDlgItemMessage(dialog, kNamesList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
                }
            }
            CheckDlgButton(dialog, kReturnBox, g_place.return_to_chooser ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(dialog, kNewFlagBox, cur_settings && cur_settings->symbol_browser ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(dialog, kAdjustBox, app->adjust_symbol_scale ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == kFolderCombo && HIWORD(wparam) == CBN_SELCHANGE) {
                const LRESULT sel = SendDlgItemMessage(dialog, kFolderCombo, CB_GETCURSEL, 0, 0);
                // This refuses CB_ERR, which is negative, and a choice of the folder already
                // active, which would close and reopen the dialog for nothing.
                if (sel >= 0 && sel < kSymbolFolders && sel != sym_active_folder_index()) {
                    if (cur_settings != nullptr) cur_settings->symbol_folder = static_cast<int16_t>(sel);
                    // The flag has to be set before the cancel is handled, because sym_choose_file
                    // looks at it as soon as GetOpenFileName returns. The message is posted, so
                    // this handler finishes before the file dialog closes.
                    g_choose.folder_changed = true;
                    PostMessage(GetParent(dialog), WM_COMMAND, IDCANCEL, 0);
                }
                return TRUE;
            }
            if (LOWORD(wparam) == kFindButton && HIWORD(wparam) == BN_CLICKED) {
                // A path found by the search is typed into the name field and taken as on OK,
                // so the placement fields are checked as usual.
                std::string filter, pattern, def_ext;
                sym_dialog_filter(dims, &filter, &pattern, &def_ext);
                char found[kPathSize];
                // Any result but 1 leaves the chooser open and its name field unchanged.
                if (sym_find_dialog(dialog, pattern.c_str(), found) == 1) {
                    SendMessage(GetParent(dialog), CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(found));
                    PostMessage(GetParent(dialog), WM_COMMAND, IDOK, 0);
                }
                return TRUE;
            }
            if (LOWORD(wparam) == kNamesList && (HIWORD(wparam) == LBN_SELCHANGE || HIWORD(wparam) == LBN_DBLCLK)) {
                const LRESULT sel = SendDlgItemMessage(dialog, kNamesList, LB_GETCURSEL, 0, 0);
                if (sel >= 0) {
                    // The text is read back from the list box by its own index, so nothing here
                    // depends on the order in which the masters were scanned. A non-empty found is
                    // what makes sym_choose_file open the dialog again with this name.
                    SendDlgItemMessage(dialog, kNamesList, LB_GETTEXT, static_cast<WPARAM>(sel),
                                       reinterpret_cast<LPARAM>(g_choose.found));
                    PostMessage(GetParent(dialog), WM_COMMAND, IDCANCEL, 0);
                }
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const OFNOTIFY*>(lparam);
            // A change of selection just refreshes the preview; the placement fields are left
            // alone until OK.
            if (n->hdr.code == CDN_SELCHANGE) {
                sym_chooser_preview(dialog, dims);
                return FALSE;
            }
            if (n->hdr.code != CDN_FILEOK) return FALSE;
            char typed_name[kPathSize] = {};
            SendMessage(GetParent(dialog), CDM_GETSPEC, sizeof typed_name, reinterpret_cast<LPARAM>(typed_name));
            const char* dot = std::strrchr(typed_name, '.');
            // The length is counted up to the last dot, so DOOR.SYM counts as 4 and a name of nine
            // characters before its dot is refused.
            if ((dot != nullptr ? static_cast<size_t>(dot - typed_name) : std::strlen(typed_name)) > 8) {
                error_box(get_string(1243));
                // A nonzero DWLP_MSGRESULT together with a TRUE return is how a hook keeps the
                // file dialog open after CDN_FILEOK. Both are needed: with either one missing the
                // dialog would close and hand over the refused name.
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            char texts[6][64] = {};
            const char* ptrs[6];
            for (int i = 0; i < nfields; ++i) {
                GetDlgItemText(dialog, fields[i], texts[i], sizeof texts[i]);
                ptrs[i] = texts[i];
            }
            // All the fields are checked before anything is stored, so a refused value leaves the
            // drawing's settings and the switches untouched.
            double values[6] = {};
            int bad = 0;
            if (const int label = sym_check_placement(dims, ptrs, values, &bad)) {
                const field_rule r = rule_of(dims, bad);
                char text[160];
                // The message takes its limits from the same rule as the check, so a 2D scale that
                // is refused shows the text of string 3059 followed by "0.001 - 1000".
                std::snprintf(text, sizeof text, "%s %g - %g", get_string(label), r.low, r.high);
                error_box(text);
                // The refused field gets the focus with its whole text selected, ready to be typed
                // over.
                SetFocus(GetDlgItem(dialog, fields[bad]));
                SendDlgItemMessage(dialog, fields[bad], EM_SETSEL, 0, -1);
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            // The values are the drawing's settings, kept with it and shown on the status bar.
            KRO_SYM_INFO place{};
            // The current settings are read first because the record holds the values of both
            // modes and just those of one are overwritten below.
            KroGetSymInfo(&place);
            if (dims == 2) {
                // The single 2D scale field sets both x and y, so a 2D symbol chosen here is
                // scaled evenly.
                place.scale_2d_x = place.scale_2d_y = values[0];
                place.rot_2d = values[1];
            } else {
                place.scale_3d_x = values[0];
                place.scale_3d_y = values[1];
                place.scale_3d_z = values[2];
                place.rot_3d_x = values[3];
                place.rot_3d_y = values[4];
                place.rot_3d_z = values[5];
            }
            KroSetSymInfo(static_cast<int16_t>(dims == 2 ? KRO_2D_MODE : KRO_3D_MODE), &place);
            g_place.return_to_chooser = IsDlgButtonChecked(dialog, kReturnBox) == BST_CHECKED ? 1 : 0;
            if (cur_settings != nullptr)
                cur_settings->symbol_browser = IsDlgButtonChecked(dialog, kNewFlagBox) == BST_CHECKED ? 1 : 0;
            app->adjust_symbol_scale = IsDlgButtonChecked(dialog, kAdjustBox) == BST_CHECKED ? 1 : 0;
            status_refresh_all();
            return FALSE;
        }
        default: return FALSE;
    }
}

// Runs the file dialog in a loop, since a new folder or a symbol picked from the list takes effect
// by closing the dialog and opening it again. Both output buffers must hold kPathSize bytes, and
// the name comes back with whatever extension the path has. They are written just before a return
// of 1.
int sym_choose_file(char* folder, char* name, int dims) {
    const int mode = dims == 3 ? 1 : 0;
    if (g_last_folder[mode][0] == '\0')
        std::snprintf(g_last_folder[mode], kPathSize, "%s", app->symbol_folders[sym_active_folder_index()]);
    std::string filter, filter_text, def_ext;
    sym_dialog_filter(dims, &filter, &filter_text, &def_ext);
    const std::string title = get_string(1236);
    // Without current settings the template record supplies the name offered first.
    const settings_record* s = cur_settings != nullptr ? cur_settings : &settings_template;
    char initial[kPathSize];
    std::snprintf(initial, sizeof initial, "%s", dims == 3 ? s->symbol_name_3d : s->symbol_name_2d);
    // The reset puts dims back to 2, so the mode has to be stored after it and before the dialog
    // calls the hook.
    g_choose = choose_state{};
    g_choose.dims = dims;
    for (;;) {
        // The path buffer and the ofn record are built anew on each pass, because GetOpenFileName
        // writes to both. The name to offer is kept apart in initial, so a name picked from the
        // list survives a later change of folder.
        char path[kPathSize];
        std::snprintf(path, sizeof path, "%s", initial);
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = app->frame_window;
        ofn.hInstance = app->host_instance;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrInitialDir = g_last_folder[mode];
        ofn.lpstrTitle = title.c_str();
        ofn.lpstrDefExt = def_ext.c_str();
        ofn.lpTemplateName = dims == 3 ? "SYMBOL3DEX" : "SYMBOLEX";
        ofn.lpfnHook = &symboldlg;
        ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK |
                    OFN_ENABLETEMPLATE;
        // Both signals are cleared before each opening; one left from the last pass would turn the
        // user's own cancel into another round of the loop.
        g_choose.folder_changed = false;
        g_choose.found[0] = '\0';
        if (GetOpenFileName(&ofn)) {
            const char* slash = std::strrchr(path, '\\');
            // The last separator of either kind splits the path: C:\sym\door.sym gives a folder
            // length of 6, so the folder is C:\sym and the name door.sym. The separator itself
            // goes to neither part.
            if (const char* p = std::strrchr(path, '/'); p && (!slash || p > slash)) slash = p;
            const size_t folder_len = slash ? static_cast<size_t>(slash - path) : 0;
            std::snprintf(folder, kPathSize, "%.*s", static_cast<int>(folder_len), path);
            std::snprintf(name, kPathSize, "%s", slash ? slash + 1 : path);
            std::snprintf(g_last_folder[mode], kPathSize, "%s", folder);
            return 1;
        }
        // A zero from GetOpenFileName covers the hook's cancels and the user's; the two tests here
        // sort them out, and what falls through is a real cancel or a dialog that failed.
        if (g_choose.folder_changed) {
            std::snprintf(g_last_folder[mode], kPathSize, "%s", app->symbol_folders[sym_active_folder_index()]);
            continue;
        }
        if (g_choose.found[0] != '\0') {
            std::snprintf(initial, sizeof initial, "%s", g_choose.found);
            continue;
        }
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return 0;
    }
}
