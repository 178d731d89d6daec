// Common dialogs of our Win32: the open and save file dialogs (colour, font, print and
// folder dialogs join when their callers come).
//
// The file dialogs are the explorer kind: a dialog of the standard controls (file name
// edt1, file type cmb1, file list lst1, read-only check box chx1, OK and Cancel) with,
// when asked, a child dialog below them made from the caller's template and run by the
// caller's hook (WM_INITDIALOG with the OPENFILENAME, then WM_NOTIFY with the CDN_
// codes). In a headless run the script's `file PATH` (or `file -`) answers the dialog;
// a `dialog NAME ... end` block for the template drives its controls and the standard
// ones, and ends with the `file` line that answers it.
#pragma once
#include "win/types.h"
#include "win/user.h"

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;          // the template's module; with OFN_ENABLETEMPLATEHANDLE a global memory block
    LPCSTR lpstrFilter;           // pairs of name and pattern, each ended by a NUL, the whole by another
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;           // from 1
    LPSTR lpstrFile;              // in: the first name shown; out: the chosen path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;         // out: the chosen file's name
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;             // out: where the name starts in lpstrFile
    WORD nFileExtension;          // out: where the extension starts (the NUL when there is none)
    LPCSTR lpstrDefExt;           // added to a name that has no extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
typedef OPENFILENAMEA OPENFILENAME;
typedef OPENFILENAMEA* LPOPENFILENAME;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000

// The standard controls, for the hook and for the script (constants rather than macros:
// their short names stay usable for the program's own variables).
inline constexpr int chx1 = 0x0410;
inline constexpr int pshHelp = 0x040E;
inline constexpr int stc2 = 0x0441;
inline constexpr int stc3 = 0x0442;
inline constexpr int lst1 = 0x0460;
inline constexpr int cmb1 = 0x0470;
inline constexpr int edt1 = 0x0480;

// Notifications to the hook (WM_NOTIFY with an OFNOTIFY). For CDN_FILEOK a hook that
// sets a non-zero DWLP_MSGRESULT and answers TRUE keeps the dialog open.
#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_SHAREVIOLATION (CDN_FIRST - 0x0003)
#define CDN_HELP (CDN_FIRST - 0x0004)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)

// Messages the hook sends to the dialog (its parent).
#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004)
#define CDM_HIDECONTROL (CDM_FIRST + 0x0005)
#define CDM_SETDEFEXT (CDM_FIRST + 0x0006)

struct OFNOTIFYA {
    NMHDR hdr;
    LPOPENFILENAME lpOFN;
    LPSTR pszFile;
};
typedef OFNOTIFYA OFNOTIFY;
typedef OFNOTIFYA* LPOFNOTIFY;

// The chosen path is in lpstrFile: TRUE; cancelled or failed: FALSE, with the reason in
// CommDlgExtendedError (0 when the user cancelled).
BOOL GetOpenFileName(LPOPENFILENAME ofn);
BOOL GetSaveFileName(LPOPENFILENAME ofn);

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_NOHOOK 0x000B
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003
DWORD CommDlgExtendedError();
