// Printers of our Win32: printer device contexts, documents and pages, the device mode
// record. Pages are drawn through cairo as vectors (PDF, PostScript) or into a raster
// page (PNG); see kr/printers.h for the printers there are.
#pragma once
#include "win/types.h"

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// Fields a device mode record announces in dmFields.
#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_COPIES 0x00000100

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

// Paper sizes (dmPaperSize).
#define DMPAPER_LETTER 1
#define DMPAPER_TABLOID 3
#define DMPAPER_LEGAL 5
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11

#define DM_SPECVERSION 0x0401

// The device mode record: the settings a printer prints with. dmSize is the size of the
// fixed part; dmDriverExtra bytes of the driver's own may follow it.
#pragma pack(push, 1)
struct DEVMODEA {
    CHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength;  // tenths of a millimetre, when no paper size is named
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    CHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};
#pragma pack(pop)
static_assert(sizeof(DEVMODEA) == 124, "device mode record");
typedef DEVMODEA DEVMODE;
typedef DEVMODEA* LPDEVMODEA;

struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;  // a file to print into; NULL or "FILE:" for the printer's own output
    LPCSTR lpszDatatype;
    DWORD fwType;
};

#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_OUTOFDISK (-4)

typedef BOOL (*ABORTPROC)(HDC dc, int code);

// A device context of a printer: driver and port are taken as given; device names a
// printer of kr::printer_names(); the device mode (may be NULL) chooses paper,
// orientation and copies. NULL when there is no such printer.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* mode);
int StartDocA(HDC dc, const DOCINFOA* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);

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
