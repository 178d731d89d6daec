// The printer setup dialog of our Win32 (not part of win32.h: its few callers include it).
#pragma once
#include "win/comdlg.h"
#include "win/print.h"

// The printer setup dialog (PrintDlgA with PD_PRINTSETUP): a printer of the system, its
// paper and orientation. The choice comes back as a device mode block and a device names
// block (global memory, the caller's to free and to hand back to the next call) and, when
// asked, a device context of it. With PD_RETURNDEFAULT no dialog shows: the default
// printer comes back, and the handles passed must be NULL. In a headless run a `dialog
// PRINTSETUP ... end` block answers it: printer list cmb4, paper list cmb2, portrait rad1,
// landscape rad2, OK and Cancel.
struct DEVNAMES {
    WORD wDriverOffset;  // offsets, in bytes from the start, of NUL-ended names
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;       // DN_DEFAULTPRN: the names are the default printer's
};
static_assert(sizeof(DEVNAMES) == 8, "device names header");
#define DN_DEFAULTPRN 0x0001

typedef UINT_PTR(CALLBACK* LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;   // in: the settings shown first (may be NULL); out: the choice
    HGLOBAL hDevNames;  // in: the printer shown first (may be NULL); out: the choice
    HDC hDC;            // out, with PD_RETURNDC
    DWORD Flags;
    WORD nFromPage, nToPage, nMinPage, nMaxPage, nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPSETUPHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
typedef PRINTDLGA PRINTDLG;
typedef PRINTDLGA* LPPRINTDLGA;

#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_RETURNDEFAULT 0x00000400
#define PD_ENABLESETUPHOOK 0x00002000

#ifndef CDERR_MEMALLOCFAILURE
#define CDERR_MEMALLOCFAILURE 0x0009
#endif
#define PDERR_SETUPFAILURE 0x1001
#define PDERR_PARSEFAILURE 0x1002
#define PDERR_RETDEFFAILURE 0x1003
#define PDERR_LOADDRVFAILURE 0x1004
#define PDERR_GETDEVMODEFAIL 0x1005
#define PDERR_INITFAILURE 0x1006
#define PDERR_NODEVICES 0x1007
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_DNDMMISMATCH 0x1009
#define PDERR_CREATEICFAILURE 0x100A
#define PDERR_PRINTERNOTFOUND 0x100B

// The dialog's controls.
inline constexpr int cmb2 = 0x0471;  // paper sizes
inline constexpr int cmb4 = 0x0473;  // printers
inline constexpr int rad1 = 0x0420;  // portrait
inline constexpr int rad2 = 0x0421;  // landscape
inline constexpr int stc12 = 0x044B; // the chosen printer's type and output

// TRUE when a printer was chosen; FALSE when cancelled (CommDlgExtendedError 0) or failed.
BOOL PrintDlgA(LPPRINTDLGA pd);

namespace kr {
// The common dialogs report their failures through the one CommDlgExtendedError.
void comdlg_set_error(DWORD error);
}
