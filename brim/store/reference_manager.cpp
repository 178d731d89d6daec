// The reference manager: the drawing's references listed, added, removed and switched on
// and off; OK attaches them afresh, Cancel puts the table back as it was.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "frame/memory.h"
#include "frame/settings_record.h"
#include "input/number_entry.h"
#include "lumerk.h"
#include "store/reference.h"
#include "store/store.h"
#include "win/comdlg.h"
#include "win32.h"

namespace {

// Control ids that must match those in the REFERENCE_FILES dialog template.
constexpr int kList = 1120;
constexpr int kAdd = 1121;
constexpr int kRemove = 1122;
constexpr int kActive = 1123;
constexpr int kMove = 1124;
constexpr int kWindow = 1125;

// The dialog's answers for the row actions.
constexpr INT_PTR kAnswerMove = 901;
constexpr INT_PTR kAnswerWindow = 902;

// The fixed part of each entry as it was before the dialog (the layer states are not
// edited here).
std::vector<std::vector<uint8_t>> g_kept;
int g_marked = -1;  // the entry a row action is for

// Rebuilds the list from the table, passing over entries with an empty name, so a row number need
// not equal an entry number. With entries "a", empty, "b", the row of "b" carries item data 2;
// selected_entry reads that number back.
void fill_list(HWND dialog) {
    const HWND list = GetDlgItem(dialog, kList);
    // The selection is kept by row, not by entry: after a removal the same row holds whichever
    // entry moved up. It is -1 when nothing is selected, which LB_SETCURSEL below takes as no
    // selection.
    const LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < cur_settings->ref_count; ++i) {
        const ref_entry& e = cur_krd->ref_table[i];
        if (e.file_name[0] == '\0') continue;
        // The mark, a space, up to 259 characters and the ending zero take 262 of the 264 bytes.
        char line[kRefNameSize + 4];
        std::snprintf(line, sizeof line, "%s %s", e.active == 1 ? "*" : " ", e.file_name);
        const LRESULT row = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(row), i);
    }
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Returns the table index of the selected row, or -1 without a selection (LB_ERR is negative), so
// callers test for >= 0 before indexing.
int selected_entry(HWND dialog) {
    const HWND list = GetDlgItem(dialog, kList);
    const LRESULT row = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (row < 0) return -1;
    return static_cast<int>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

void add_file(HWND dialog) {
    char file[kRefNameSize] = {};
    // The list must end in two zeros: the last written \0 and the literal's own.
    static const char filter[] = "Drawings (*.zrd)\0*.zrd\0DXF files (*.dxf)\0*.dxf\0DWG files (*.dwg)\0*.dwg\0";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = app->ref_zrd_folder[0] != '\0' ? app->ref_zrd_folder : nullptr;
    ofn.lpstrDefExt = "zrd";
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileName(&ofn)) return;
    settings_record* s = cur_settings;
    int slot = -1;
    // Finds the first entry with an empty name, so a removed reference's place is used again
    // before the table grows.
    for (int i = 0; i < s->ref_count; ++i)
        if (cur_krd->ref_table[i].file_name[0] == '\0') slot = slot < 0 ? i : slot;
    if (slot < 0) {
        // Room is made before the count goes up, so a failure leaves the count as it was. With 3
        // entries in use, room for 4 is asked for, the new one gets index 3 and the count becomes
        // 4.
        if (ref_table_init(s->ref_count + 1) != 0) {
            MessageBox(dialog, get_string(1232), get_string(1231), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        slot = s->ref_count++;
    }
    str_copy_n(cur_krd->ref_table[slot].file_name, file, kRefNameSize);
    cur_krd->ref_table[slot].active = 1;
    fill_list(dialog);
}

INT_PTR CALLBACK manager_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            fill_list(dialog);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            const int entry = selected_entry(dialog);
            if (id == kAdd) add_file(dialog);
            if (id == kRemove && entry >= 0) {
                // Removing only blanks the name: the count and the indices of later entries stay,
                // which lets Cancel restore entries by position.
                cur_krd->ref_table[entry].file_name[0] = '\0';
                cur_krd->ref_table[entry].active = 0;
                fill_list(dialog);
            }
            if (id == kActive && entry >= 0) {
                ref_entry& e = cur_krd->ref_table[entry];
                e.active = e.active == 1 ? 0 : 1;
                fill_list(dialog);
            }
            if ((id == kMove || id == kWindow) && entry >= 0 && cur_krd->ref_table[entry].file_name[0] != '\0') {
                // Set before the dialog ends, since the list and its selection go with it;
                // ref_manager_dialog reads it to know which entry to move or window.
                g_marked = entry;
                EndDialog(dialog, id == kMove ? kAnswerMove : kAnswerWindow);
            }
            if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
            return TRUE;
        }
        default: return FALSE;
    }
}

}  // namespace

// Runs the dialog in a loop: a move or window action closes it, is carried out with no modal
// dialog open, and then the dialog is shown again. OK returns the result of ref_attach; Cancel and
// a failed table allocation both return -99.
int32_t ref_manager_dialog() {
    settings_record* s = cur_settings;
    if (cur_krd->ref_table == nullptr && ref_table_init(kRefTableMinimum) != 0) return -99;
    // The copies outlive the call, so those of an earlier opening are dropped first.
    g_kept.clear();
    for (int i = 0; i < s->ref_count; ++i) {
        const auto* fixed = reinterpret_cast<const uint8_t*>(&cur_krd->ref_table[i]);
        g_kept.emplace_back(fixed, fixed + kRefEntryBytes);
    }
    const int16_t kept_count = s->ref_count;
    for (;;) {
        g_marked = -1;
        const INT_PTR answer = DialogBox(app->host_instance, "REFERENCE_FILES", app->frame_window, manager_proc);
        if (answer == IDOK) {
            // The attach converts DWG and DXF references itself (once each).
            obj_mark_modified(nullptr);
            return ref_attach(1);
        }
        // Anything but the two row actions leaves the loop as Cancel does, including the -1
        // DialogBox gives when it cannot open.
        if (answer != kAnswerMove && answer != kAnswerWindow) break;
        const int32_t moved = answer == kAnswerMove ? ref_move(static_cast<int16_t>(g_marked))
                                                    : ref_window(static_cast<int16_t>(g_marked));
        if (moved == 0) {
            // A changed table no longer matches the reference list file.
            s->ref_path[0] = '\0';
            obj_mark_modified(nullptr);
        }
    }
    // Cancel: the table as it was.
    for (int i = 0; i < kept_count; ++i) {
        ref_entry* e = &cur_krd->ref_table[i];
        const uint32_t states_word = e->layer_states_word;
        // Copies just the 576 file-layout bytes, so the native layer-state pointer and its room,
        // which lie after them, stay valid. This also undoes moves made while the dialog was in
        // use.
        std::memcpy(e, g_kept[static_cast<size_t>(i)].data(), kRefEntryBytes);
        e->layer_states_word = states_word;
    }
    // Entries added past the old count lose their names before the count drops back.
    for (int i = kept_count; i < s->ref_count; ++i) cur_krd->ref_table[i].file_name[0] = '\0';
    s->ref_count = kept_count;
    return -99;
}
