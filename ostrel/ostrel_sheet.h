// Property sheets of the dialog library: one modal dialog with a button per page across
// its top, the pages as child dialogs below them, OK and Cancel (no Apply).
#pragma once
#include <cstdint>

#include "win32.h"

// A page of a sheet as an object: what it shows is loaded when it is first made
// (OnInitDialog) and each time it is shown (OnSetActive), and written back when it is
// left (OnKillActive; false keeps it shown).
class CPropertyPage {
public:
    CPropertyPage(int template_id, const char* caption) : m_template(template_id), m_caption(caption) {}
    virtual ~CPropertyPage() = default;
    CPropertyPage(const CPropertyPage&) = delete;
    CPropertyPage& operator=(const CPropertyPage&) = delete;
    int m_template;       // the page's child template in the library's resources
    const char* m_caption;  // the text of its page button
    virtual BOOL OnInitDialog(HWND page) { (void)page; return TRUE; }
    virtual BOOL OnSetActive(HWND page) { (void)page; return TRUE; }
    virtual BOOL OnKillActive(HWND page) { (void)page; return TRUE; }
    // A control's notice: true when the page handled it.
    virtual bool OnCommand(HWND page, int id, int code) { (void)page, (void)id, (void)code; return false; }
    virtual INT_PTR OnCtlColor(HWND page, WPARAM dc, LPARAM control) { (void)page, (void)dc, (void)control; return FALSE; }
};

// The library's run-time classes, which its sheets create their pages by: the class of
// a name, or null; CreateObject makes a new page of it (the caller deletes it).
struct CRuntimeClass {
    const char* m_lpszClassName;
    CPropertyPage* (*m_pfnCreateObject)();
    CPropertyPage* CreateObject() const { return m_pfnCreateObject(); }
};
const CRuntimeClass* dlg_runtime_class(const char* name);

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
