// The search paths sheet: four pages of folders, each folder checked for existence when
// its box is left, the files of the folder being edited listed beside the rows.
#include "paths_sheet.h"

#include <cstring>
#include <string>

#include "ostrel_frame.h"
#include "ostrel_sheet.h"
#include "win/folder_browse.h"

namespace {

// Edits the caller's folder table, search flags and current symbol and macro folders through a
// four-page sheet. CDlgEditPaths copies them into page records, path_page_proc serves the four
// pages from those records, and the copies go back only on OK. Gaining the focus makes a box's row
// current and lists its files; losing it checks the folder and stores it in the record. The
// selection, the listed folder and the focus bookkeeping are shared by the pages, so one sheet may
// run at a time.
constexpr int kFileList = 1120, kBrowse = 1011;
constexpr const char* kNoFolder = "Entered Path does not exist, Please correct";

enum PageKind { kMisc, kSymbol1, kSymbol2, kMacro };

// One page's layout and working copy. Row k uses the control ids box_id + k, radio_id + k and
// search_id + k, and slot first_slot + k of the caller's table. There is room for the nine misc
// rows, but only eight flags, since the misc page has no search boxes.
struct path_page {
    PageKind kind;
    int rows;
    int first_slot;
    int box_id, radio_id, search_id;  // ids of row 0; search_id 0: no "Search?" boxes
    char paths[9][kPathWidth];
    int16_t flags[8];
    int16_t selected_row;  // the misc page's own current row
};

// Shared by the pages for the life of one sheet.
int16_t selected_symbol_path = 0;
int16_t selected_macro_path = 0;
// Id of the path box that last gained the focus; box_left ignores a loss reported by another box.
int last_path_box = 0;
// The folder whose files are listed, also used as the buffer of the folder browser.
char path_spec[kPathWidth];
// Set while a refused box is being given the focus back, so that the focus changes this causes do
// not start another check.
bool path_check_busy = false;

path_page* page_of(HWND page) { return reinterpret_cast<path_page*>(GetWindowLongPtr(page, DWLP_USER)); }

// The page's current row, or -1 when the current folder lies on another page.
int current_row(const path_page& p) {
    // The two symbol pages share one index from 0 to 15: index 10 is row 2 of the second page and
    // gives -1 on the first.
    switch (p.kind) {
        case kMisc: return p.selected_row;
        case kSymbol1: return selected_symbol_path <= 7 ? selected_symbol_path : -1;
        case kSymbol2: return selected_symbol_path >= 8 ? selected_symbol_path - 8 : -1;
        case kMacro: return selected_macro_path;
    }
    return -1;
}

void show_current(HWND page, const path_page& p) {
    const int row = current_row(p);
    // Row -1 matches no radio, so it clears them all.
    for (int k = 0; k < p.rows; ++k) CheckDlgButton(page, p.radio_id + k, k == row ? BST_CHECKED : BST_UNCHECKED);
}

// Choosing a row on one symbol page takes the choice from the other; that page's radios catch up
// when it is next shown.
void make_current(HWND page, path_page& p, int row) {
    switch (p.kind) {
        case kMisc: p.selected_row = static_cast<int16_t>(row); break;
        case kSymbol1: selected_symbol_path = static_cast<int16_t>(row); break;
        case kSymbol2: selected_symbol_path = static_cast<int16_t>(row + 8); break;
        case kMacro: selected_macro_path = static_cast<int16_t>(row); break;
    }
    show_current(page, p);
}

// Cuts the text to kPathWidth - 1 characters and always terminates it.
void copy_path(char* target, const char* source) {
    const size_t n = strnlen(source, kPathWidth - 1);
    std::memmove(target, source, n);
    target[n] = 0;
}

// The names of the files in `path_spec`, without folders.
void refresh_file_list(HWND page) {
    HWND list = GetDlgItem(page, kFileList);
    if (!list) return;
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    if (path_spec[0] == 0) return;
    std::string pattern = path_spec;
    if (pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
    pattern += '*';
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
    } while (FindNextFile(find, &found));
    FindClose(find);
}

// Lists the folder from the box's present text, not the stored one, so text not yet checked is
// used too.
void row_chosen(HWND page, path_page& p, int row) {
    make_current(page, p, row);
    GetDlgItemText(page, p.box_id + row, path_spec, kPathWidth);
    refresh_file_list(page);
}

// A folder that exists; an empty box clears the folder.
bool folder_ok(const char* text) {
    if (text[0] == 0) return true;
    const DWORD a = GetFileAttributes(text);
    // The failure value has every bit set, the directory bit included, so it must be ruled out
    // before the mask is tested.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The check of a path box that lost the focus to `to`: false when it refused the text
// (the focus is back on the box, the row's folder unchanged).
bool check_box(HWND page, path_page& p, int row) {
    char text[kPathWidth] = {};
    GetDlgItemText(page, p.box_id + row, text, kPathWidth);
    // The row becomes current even if its text is then refused, so the radio agrees with the box
    // that gets the focus back.
    make_current(page, p, row);
    if (!folder_ok(text)) {
        path_check_busy = true;
        KroPutErrorMsg(kNoFolder);
        HWND box = GetDlgItem(page, p.box_id + row);
        SetFocus(box);
        SendMessage(box, EM_SETSEL, 0, -1);
        path_check_busy = false;
        return false;
    }
    copy_path(path_spec, text);
    // Only accepted text reaches the record, and the record is what OK hands to the caller.
    copy_path(p.paths[row], text);
    return true;
}

void box_left(HWND page, path_page& p, int row) {
    HWND to = GetFocus();
    // No focus window means the focus went outside this thread's windows, which is no reason to
    // check.
    if (!to || path_check_busy) return;
    const int to_id = GetDlgCtrlID(to);
    // Browse may replace the text and Cancel discards it, so a wrong folder must not hold the user
    // back from either.
    if (to_id == kBrowse || to_id == IDCANCEL) return;
    if (last_path_box != p.box_id + row) return;
    check_box(page, p, row);
}

// Browse: the platform's folder browser, owned by the page, fills the current row's box;
// the folder check runs when the box is left, as for a typed folder.
void browse(HWND page, path_page& p) {
    const int row = current_row(p);
    // Happens on a symbol page while the current symbol folder lies on the other one: there is no
    // box to fill.
    if (row < 0) return;
    BROWSEINFO info{};
    info.hwndOwner = page;
    info.pszDisplayName = path_spec;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    HWND box = GetDlgItem(page, p.box_id + row);
    if (LPITEMIDLIST pick = SHBrowseForFolder(&info)) {
        // The browser first puts the bare display name into path_spec; this call overwrites it
        // with the full path. Cancelling gives no item list and leaves the box alone.
        if (SHGetPathFromIDList(pick, path_spec)) SetWindowText(box, path_spec);
        // The item list belongs to the caller and came from the shell's task allocator.
        CoTaskMemFree(pick);
    }
    // Gaining the focus raises EN_SETFOCUS, which makes row_chosen reload path_spec from the box
    // and list the new folder.
    SetFocus(box);
    SendMessage(box, EM_SETSEL, 0, -1);
}

INT_PTR CALLBACK path_page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* p = reinterpret_cast<path_page*>(lparam);
            // Stored first, because filling the boxes below already sends edit notices to this
            // procedure.
            SetWindowLongPtr(page, DWLP_USER, lparam);
            for (int k = 0; k < p->rows; ++k) {
                // Leaves room for the terminator within kPathWidth.
                SendDlgItemMessage(page, p->box_id + k, EM_LIMITTEXT, kPathWidth - 1, 0);
                SetDlgItemText(page, p->box_id + k, p->paths[k]);
                if (p->search_id) CheckDlgButton(page, p->search_id + k, p->flags[k] ? BST_CHECKED : BST_UNCHECKED);
            }
            show_current(page, *p);
            path_check_busy = false;
            const int row = current_row(*p);
            // Cleared first so that a page without the current row starts with an empty file list.
            path_spec[0] = 0;
            if (row >= 0) copy_path(path_spec, p->paths[row]);
            refresh_file_list(page);
            return TRUE;
        }
        case DLG_PAGE_SHOWN:
            // Showing a page changes no choice; its radios show the current folder.
            if (path_page* p = page_of(page); p != nullptr && wparam) show_current(page, *p);
            return TRUE;
        case WM_COMMAND: {
            path_page* p = page_of(page);
            if (p == nullptr) return FALSE;
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (id == kBrowse && code == BN_CLICKED) {
                browse(page, *p);
                return TRUE;
            }
            if (id >= p->radio_id && id < p->radio_id + p->rows && code == BN_CLICKED) {
                const int row = id - p->radio_id;
                row_chosen(page, *p, row);
                HWND box = GetDlgItem(page, p->box_id + row);
                // With the focus in the box and its text selected, typing at once replaces the
                // folder.
                SetFocus(box);
                SendMessage(box, EM_SETSEL, 0, -1);
                return TRUE;
            }
            // The test for zero matters: without it a page with no search boxes would claim ids
            // counted from 0, IDOK and IDCANCEL among them.
            if (p->search_id && id >= p->search_id && id < p->search_id + p->rows && code == BN_CLICKED) {
                int16_t& flag = p->flags[id - p->search_id];
                // The stored flag decides and the check box is set from it, so the two agree
                // whatever the control did on its own.
                flag = flag ? 0 : 1;
                CheckDlgButton(page, id, flag ? BST_CHECKED : BST_UNCHECKED);
                return TRUE;
            }
            if (id >= p->box_id && id < p->box_id + p->rows) {
                const int row = id - p->box_id;
                if (code == EN_SETFOCUS) {
                    // Recorded before anything else so that the later loss of focus is matched to
                    // this box.
                    last_path_box = id;
                    row_chosen(page, *p, row);
                } else if (code == EN_KILLFOCUS) {
                    box_left(page, *p, row);
                }
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

// paths holds 33 slots of kPathWidth bytes: 9 misc, 16 symbol, 8 macro. symbol_flags holds 16
// entries and macro_flags 8. Cancel or a failure leaves them and both indexes untouched.
extern "C" int32_t CDlgEditPaths(char* paths, int16_t* symbol_flags, int16_t* macro_flags, int16_t* symbol_index,
                                 int16_t* macro_index, HWND parent) {
    if (paths == nullptr || symbol_flags == nullptr || macro_flags == nullptr || symbol_index == nullptr ||
        macro_index == nullptr || !IsWindow(parent))
        return DLG_FAILED;
    static path_page pages[4];
    // Fields run kind, rows, first slot, then box, radio and search ids. Row 3 of the second
    // symbol page is thus slot 17 + 3 = 20 and box 2011.
    pages[0] = path_page{kMisc, 9, 0, 2031, 2041, 0, {}, {}, 0};
    pages[1] = path_page{kSymbol1, 8, 9, 2000, 2051, 2081, {}, {}, 0};
    pages[2] = path_page{kSymbol2, 8, 17, 2008, 2061, 2091, {}, {}, 0};
    pages[3] = path_page{kMacro, 8, 25, 2020, 2071, 2101, {}, {}, 0};
    for (path_page& p : pages) {
        for (int k = 0; k < p.rows; ++k) copy_path(p.paths[k], paths + (p.first_slot + k) * kPathWidth);
    }
    // Any nonzero flag becomes 1, so OK returns plain 0 or 1 even for pages never opened.
    for (int k = 0; k < 8; ++k) {
        pages[1].flags[k] = symbol_flags[k] ? 1 : 0;
        pages[2].flags[k] = symbol_flags[8 + k] ? 1 : 0;
        pages[3].flags[k] = macro_flags[k] ? 1 : 0;
    }
    // Indexes out of range start at the first folder rather than reach past the rows.
    selected_symbol_path = *symbol_index >= 0 && *symbol_index <= 15 ? *symbol_index : 0;
    selected_macro_path = *macro_index >= 0 && *macro_index <= 7 ? *macro_index : 0;
    last_path_box = 0;
    path_check_busy = false;
    // No page has an apply function, so the sheet never asks before leaving one; the records are
    // kept up to date by the box and check box notices.
    const dlg_sheet_page sheet_pages[4] = {
        {107, "Misc. Paths", path_page_proc, reinterpret_cast<LPARAM>(&pages[0]), nullptr},
        {108, "Symbol Paths 1 - 8", path_page_proc, reinterpret_cast<LPARAM>(&pages[1]), nullptr},
        {109, "Symbol Paths 9 - 16", path_page_proc, reinterpret_cast<LPARAM>(&pages[2]), nullptr},
        {110, "Macro Paths", path_page_proc, reinterpret_cast<LPARAM>(&pages[3]), nullptr},
    };
    const INT_PTR result = dlg_run_sheet(parent, "PATHS", "KORVELIN Paths", sheet_pages, 4, 0);
    // A sheet that could not be made answers -1, distinct from DLG_FAILED for bad arguments.
    if (result == -1) return -1;
    if (result != IDOK) return DLG_CANCEL;
    for (const path_page& p : pages) {
        // Whole slots are copied, terminator included; bytes after it carry no meaning.
        for (int k = 0; k < p.rows; ++k) std::memcpy(paths + (p.first_slot + k) * kPathWidth, p.paths[k], kPathWidth);
    }
    for (int k = 0; k < 8; ++k) {
        symbol_flags[k] = pages[1].flags[k];
        symbol_flags[8 + k] = pages[2].flags[k];
        macro_flags[k] = pages[3].flags[k];
    }
    *macro_index = selected_macro_path;
    *symbol_index = selected_symbol_path;
    return DLG_OK;
}
