// Property sheets of the dialog library: one modal dialog with a button per page across
// its top, the pages as child dialogs below them, OK and Cancel (no Apply).
#pragma once
#include <cstdint>

#include "win32.h"

struct dlg_sheet_page {
    int template_id;      // the page's child template in the library's resources
    const char* caption;  // the text of its page button
    DLGPROC proc;
    LPARAM param;
    // Asked for every page made, in order, when OK is pressed, and for the page shown when
    // another is chosen; false keeps the sheet open (or the page shown).
    bool (*apply)(HWND page, LPARAM param);
};

// The page buttons' ids: the first page's, then one more per page.
inline constexpr int kSheetPageButton = 3000;
inline constexpr int kSheetMaxPages = 8;
// Sent to a page each time it is shown (wParam 1) or hidden (wParam 0).
inline constexpr UINT DLG_PAGE_SHOWN = WM_USER + 0x300;

// Runs the sheet from the template `sheet_template` (it holds the page buttons, OK and
// Cancel) with `caption`. A page is made when it is first shown, as a user reaches it.
// Answers 1 (OK), 2 (Cancel) or -1 when the sheet or its start page could not be made.
INT_PTR dlg_run_sheet(HWND parent, LPCSTR sheet_template, const char* caption, const dlg_sheet_page* pages, int count,
                      int start);

// The sheet's page window of `index`, made on first use (NULL when it cannot be made).
HWND dlg_sheet_page_window(HWND sheet, int index);
