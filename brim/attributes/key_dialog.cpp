// The key entry dialog and the attribute setup dialog of the host program.
#include "attributes/key_dialog.h"

#include <cstring>

#include "attributes/attrdb.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/dialog_launcher.h"
#include "pellor/pellor.h"

namespace {

// Control ids in the dialog templates, which the two dialog procedures must match.
constexpr int kKeyEdit = 401;
// Also the value the dialog ends with, so key_dialog_run hands back 119 for Skip.
constexpr int kSkip = 119;
constexpr int kAttach = 108;

// Without a usable length in the settings this gives 255, the last index of the 256-byte text in
// GetKeyDlg, so the result can always be used to place the terminator there.
int key_length() {
    const int k = cur_settings != nullptr ? cur_settings->db_key_length : 0;
    return k > 0 && k < 256 ? k : 255;
}

void attach_relation(HWND dialog) {
    if (cur_krd == nullptr || cur_krd->file_name[0] == '\0' || cur_krd->short_name[0] == '\0') {
        // The drawing must be saved under a name first.
        error_box(get_string(7070));
        SetFocus(dialog);
        return;
    }
    char path[260] = {};
    // The library's file dialog may move the current folder, which relative drawing
    // names depend on.
    char folder[kPathSize] = {};
    const bool had_folder = GetCurrentDirectory(sizeof folder, folder) != 0;
    const int16_t picked = KroDbGetRelationDb(path);
    if (had_folder) SetCurrentDirectory(folder);
    if (picked == KRO_OK) {
        // The relation is attached by its bare name: a pick of "jobs\plant.ext" is cut to
        // "jobs\plant" and then passed on as "plant".
        char* dot = std::strrchr(path, '.');
        if (dot != nullptr) *dot = '\0';
        const char* slash = std::strrchr(path, '\\');
        const char* other = std::strrchr(path, '/');
        // Either separator may come last in the path; the later one starts the name.
        if (other != nullptr && (slash == nullptr || other > slash)) slash = other;
        // The button stays enabled after a failure, so the user can pick again.
        if (KroDbAttachRelationToDrawing(slash != nullptr ? slash + 1 : path) == KRO_OK)
            EnableWindow(GetDlgItem(dialog, kAttach), FALSE);
    }
    SetFocus(dialog);
}

}  // namespace

int key_dialog_run() { return static_cast<int>(KroLaunchDialogBox(27)); }

extern "C" INT_PTR CALLBACK GetKeyDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessage(dialog, kKeyEdit, EM_LIMITTEXT, static_cast<WPARAM>(key_length()), 0);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDOK: {
                    char text[256] = {};
                    GetDlgItemText(dialog, kKeyEdit, text, sizeof text);
                    // EM_LIMITTEXT only restrains typing, so the length is enforced again here:
                    // with a key length of 8, text[8] ends the key after 8 characters.
                    text[key_length()] = '\0';
                    // attr_make_key reads pending_key once the dialog has returned 1, so the text
                    // must be stored before the dialog ends. Cancel and Skip leave it alone.
                    if (cur_krd != nullptr) str_copy_n(cur_krd->pending_key, text, sizeof cur_krd->pending_key);
                    EndDialog(dialog, 1);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(dialog, 2); return TRUE;
                case kSkip: EndDialog(dialog, kSkip); return TRUE;
                default: break;
            }
            break;
        default: break;
    }
    return FALSE;
}

extern "C" INT_PTR CALLBACK AttrSetupDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            const int key_mode = cur_settings != nullptr ? cur_settings->db_key_assignment : 0;
            const int screen_mode = cur_settings != nullptr ? cur_settings->db_screen_mode : 0;
            // Buttons 102 to 104 stand for key modes 0 to 2, so mode 2 checks 104; a value out of
            // range falls back to 102, the automatic key in attr_make_key.
            CheckRadioButton(dialog, 102, 104, 102 + (key_mode >= 0 && key_mode <= 2 ? key_mode : 0));
            CheckRadioButton(dialog, 106, 107, screen_mode == 1 ? 107 : 106);
            // A database name in the settings means one is attached already.
            if (cur_settings != nullptr && cur_settings->db_name[0] != '\0')
                EnableWindow(GetDlgItem(dialog, kAttach), FALSE);
            center_dialog(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                // Attaching takes effect at once; a later Cancel does not take it back.
                case kAttach: attach_relation(dialog); return TRUE;
                case IDOK:
                    if (cur_settings != nullptr) {
                        // The modes reach the settings only on OK, by the same offset from 102
                        // that set the buttons.
                        for (int16_t m = 0; m <= 2; ++m)
                            if (IsDlgButtonChecked(dialog, 102 + m)) cur_settings->db_key_assignment = m;
                        cur_settings->db_screen_mode = IsDlgButtonChecked(dialog, 107) ? 1 : 0;
                    }
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDCANCEL: EndDialog(dialog, 0); return TRUE;
                default: break;
            }
            break;
        default: break;
    }
    return FALSE;
}

namespace {
// These numbers tie the procedures to their dialogs: 27 must stay the number key_dialog_run
// launches.
const dialog_number_fill setup_fill{26, AttrSetupDlg};
const dialog_number_fill key_fill{27, GetKeyDlg};
}  // namespace
