// Property sheets of the dialog library.
#include "ostrel_sheet.h"

#include <string>
#include <vector>

#include "ostrel_frame.h"

namespace {

// Runs a modal sheet whose pages are child dialogs made on demand. dlg_run_sheet keeps this state
// on its stack and passes its address to sheet_proc, which stores it in the dialog's user slot for
// state_of to find. Page buttons lead to show_page, which asks the old page, makes the new one and
// swaps them; OK asks the pages made so far and then ends the dialog.
struct sheet_state {
    const dlg_sheet_page* pages;
    int count;
    int start;
    std::string caption;
    std::vector<HWND> windows;
    int current = -1;
};

sheet_state* state_of(HWND sheet) { return reinterpret_cast<sheet_state*>(GetWindowLongPtr(sheet, DWLP_USER)); }

// The page area starts below the page buttons.
POINT page_origin(HWND sheet) {
    // The sizes are dialog units, so MapDialogRect scales them to pixels with the sheet's font.
    RECT r{0, 0, 4, 20};
    MapDialogRect(sheet, &r);
    return POINT{r.right, r.bottom};
}

HWND make_page(HWND sheet, sheet_state* s, int index) {
    if (s->windows[index]) return s->windows[index];
    const dlg_sheet_page& p = s->pages[index];
    // The sheet is the parent, so Windows destroys the page along with it; the page procedure gets
    // param as the lParam of WM_INITDIALOG.
    HWND page = CreateDialogParam(ostrel_instance(), MAKEINTRESOURCE(p.template_id), sheet, p.proc, p.param);
    if (!page) return page;
    const POINT o = page_origin(sheet);
    SetWindowPos(page, HWND(), o.x, o.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    s->windows[index] = page;
    return page;
}

// False means the former page is still the current one, because it refused to be left or the new
// page could not be made.
bool show_page(HWND sheet, sheet_state* s, int index) {
    if (index == s->current) return true;
    // A page that keeps its values only when it is left may refuse to be left.
    if (s->current >= 0 && s->pages[s->current].apply != nullptr &&
        !s->pages[s->current].apply(s->windows[s->current], s->pages[s->current].param))
        return false;
    // Made before the old page is hidden, so a failure here leaves the sheet with a visible page.
    HWND page = make_page(sheet, s, index);
    if (!page) return false;
    if (s->current >= 0) {
        HWND old = s->windows[s->current];
        ShowWindow(old, SW_HIDE);
        SendMessage(old, DLG_PAGE_SHOWN, 0, 0);
    }
    s->current = index;
    ShowWindow(page, SW_SHOW);
    SendMessage(page, DLG_PAGE_SHOWN, 1, 0);
    for (int i = 0; i < s->count; ++i) {
        // The button of the shown page stays pressed in.
        if (HWND b = GetDlgItem(sheet, kSheetPageButton + i)) SendMessage(b, BM_SETCHECK, i == index, 0);
    }
    return true;
}

INT_PTR CALLBACK sheet_proc(HWND sheet, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* s = reinterpret_cast<sheet_state*>(lparam);
            // Must come before show_page: code that runs while a page is being made may call
            // dlg_sheet_page_window, which needs the stored state.
            SetWindowLongPtr(sheet, DWLP_USER, lparam);
            SetWindowText(sheet, s->caption.c_str());
            // Goes through the maximum number of buttons, not just count, to hide those the
            // template has beyond the pages given: with 4 pages, buttons 4 to 7 go.
            for (int i = 0; i < kSheetMaxPages; ++i) {
                HWND b = GetDlgItem(sheet, kSheetPageButton + i);
                if (!b) continue;
                if (i < s->count) {
                    SetWindowText(b, s->pages[i].caption);
                } else {
                    ShowWindow(b, SW_HIDE);
                }
            }
            if (!show_page(sheet, s, s->start)) EndDialog(sheet, -1);
            return TRUE;
        }
        case WM_COMMAND: {
            sheet_state* s = state_of(sheet);
            const int id = LOWORD(wparam);
            if (s == nullptr) return FALSE;
            if (id >= kSheetPageButton && id < kSheetPageButton + s->count) {
                show_page(sheet, s, id - kSheetPageButton);
                return TRUE;
            }
            if (id == IDOK) {
                // Pages never made are skipped, as nobody could have edited them. The first
                // refusal stops the loop, but pages before it have already applied their values.
                for (int i = 0; i < s->count; ++i) {
                    HWND page = s->windows[i];
                    if (!page || s->pages[i].apply == nullptr) continue;
                    if (!s->pages[i].apply(page, s->pages[i].param)) {
                        // Brings the refusing page forward; if another page is shown, that one is
                        // asked first and may refuse to be left.
                        show_page(sheet, s, i);
                        return TRUE;
                    }
                }
                EndDialog(sheet, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(sheet, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

// Makes the page if needed without making it the current one.
HWND dlg_sheet_page_window(HWND sheet, int index) {
    sheet_state* s = state_of(sheet);
    if (s == nullptr || index < 0 || index >= s->count) return HWND();
    return make_page(sheet, s, index);
}

INT_PTR dlg_run_sheet(HWND parent, LPCSTR sheet_template, const char* caption, const dlg_sheet_page* pages, int count,
                      int start) {
    if (count < 1 || count > kSheetMaxPages || start < 0 || start >= count) return -1;
    // The state may live on the stack because DialogBoxParam returns only once the dialog has
    // ended.
    sheet_state s{pages, count, start, caption, std::vector<HWND>(static_cast<size_t>(count)), -1};
    return DialogBoxParam(ostrel_instance(), sheet_template, parent, sheet_proc, reinterpret_cast<LPARAM>(&s));
}
