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

constexpr int kList = 1120;
constexpr int kAdd = 1121;
constexpr int kRemove = 1122;
constexpr int kActive = 1123;

struct kept_entry {
    int16_t active;
    char file_name[kRefNameSize];
};
std::vector<kept_entry> g_kept;

void fill_list(HWND dialog) {
    const HWND list = GetDlgItem(dialog, kList);
    const LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < cur_settings->ref_count; ++i) {
        const ref_entry& e = cur_krd->ref_table[i];
        if (e.file_name[0] == '\0') continue;
        char line[kRefNameSize + 4];
        std::snprintf(line, sizeof line, "%s %s", e.active == 1 ? "*" : " ", e.file_name);
        const LRESULT row = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(row), i);
    }
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

int selected_entry(HWND dialog) {
    const HWND list = GetDlgItem(dialog, kList);
    const LRESULT row = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (row < 0) return -1;
    return static_cast<int>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

void add_file(HWND dialog) {
    char file[kRefNameSize] = {};
    static const char filter[] = "Drawings (*.zrd)\0*.zrd\0";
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
    for (int i = 0; i < s->ref_count; ++i)
        if (cur_krd->ref_table[i].file_name[0] == '\0') slot = slot < 0 ? i : slot;
    if (slot < 0) {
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
                cur_krd->ref_table[entry].file_name[0] = '\0';
                cur_krd->ref_table[entry].active = 0;
                fill_list(dialog);
            }
            if (id == kActive && entry >= 0) {
                ref_entry& e = cur_krd->ref_table[entry];
                e.active = e.active == 1 ? 0 : 1;
                fill_list(dialog);
            }
            if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
            return TRUE;
        }
        default: return FALSE;
    }
}

}  // namespace

int32_t ref_manager_dialog() {
    settings_record* s = cur_settings;
    if (cur_krd->ref_table == nullptr && ref_table_init(kRefTableMinimum) != 0) return -99;
    g_kept.clear();
    for (int i = 0; i < s->ref_count; ++i) {
        kept_entry k{cur_krd->ref_table[i].active, {}};
        std::memcpy(k.file_name, cur_krd->ref_table[i].file_name, kRefNameSize);
        g_kept.push_back(k);
    }
    const int16_t kept_count = s->ref_count;
    const INT_PTR answer = DialogBox(app->host_instance, "REFERENCE_FILES", app->frame_window, manager_proc);
    if (answer != IDOK) {
        for (int i = 0; i < kept_count; ++i) {
            cur_krd->ref_table[i].active = g_kept[static_cast<size_t>(i)].active;
            std::memcpy(cur_krd->ref_table[i].file_name, g_kept[static_cast<size_t>(i)].file_name, kRefNameSize);
        }
        for (int i = kept_count; i < s->ref_count; ++i) cur_krd->ref_table[i].file_name[0] = '\0';
        s->ref_count = kept_count;
        return -99;
    }
    obj_mark_modified(nullptr);
    return ref_attach(1);
}
