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
