// The printer setup dialog: one of the system's printers, its paper and its orientation.
// The choice travels as Win32 has it: a device mode block and a device names block in
// global memory, which the caller keeps and hands back to the next call, and a device
// context when asked.
#include <cstring>
#include <string>

#include "kr/codepage.h"
#include "kr/printers.h"
#include "comdlg_layout.h"
#include "user/dialog.h"
#include "win/comdlg.h"
#include "win/kernel.h"
#include "win/print_dialog.h"

namespace kr {
namespace {

constexpr const char* kScriptName = "PRINTSETUP";

// `printer` is borrowed: it points at an entry the printer list keeps, and other code compares it
// by address, so a copied PrinterInfo would not do. PrintDlgA holds the one instance on its stack
// for as long as the dialog runs.
struct SetupChoice {
    const PrinterInfo* printer = nullptr;
    DEVMODEA mode{};
};

// Controls with the id 0xFFFF are captions and frames that no code here looks up. The WS_GROUP on
// rad1 opens the radio group and the one on OK closes it, so a control put between them would join
// the group. stc12 starts blank and is filled by show_printer_type.
DialogLayout setup_layout() {
    DialogLayout s = comdlg_shell("Print Setup", 260, 132);
    s.controls.push_back(comdlg_control("BUTTON", "Printer", 0xFFFF, 6, 4, 248, 46, BS_GROUPBOX));
    s.controls.push_back(comdlg_control("STATIC", "&Name:", 0xFFFF, 14, 18, 36, 9, 0));
    s.controls.push_back(comdlg_control("COMBOBOX", "", cmb4, 54, 16, 192, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
    s.controls.push_back(comdlg_control("STATIC", "", stc12, 54, 34, 192, 9, 0));
    s.controls.push_back(comdlg_control("BUTTON", "Paper", 0xFFFF, 6, 54, 150, 46, BS_GROUPBOX));
    s.controls.push_back(comdlg_control("STATIC", "Si&ze:", 0xFFFF, 14, 70, 28, 9, 0));
    s.controls.push_back(comdlg_control("COMBOBOX", "", cmb2, 44, 68, 106, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "Orientation", 0xFFFF, 162, 54, 92, 46, BS_GROUPBOX));
    s.controls.push_back(comdlg_control("BUTTON", "P&ortrait", rad1, 170, 66, 76, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "L&andscape", rad2, 170, 80, 76, 10, BS_AUTORADIOBUTTON));
    s.controls.push_back(comdlg_control("BUTTON", "OK", IDOK, 146, 110, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP));
    s.controls.push_back(comdlg_control("BUTTON", "Cancel", IDCANCEL, 204, 110, 50, 14, BS_PUSHBUTTON | WS_TABSTOP));
    return s;
}

SetupChoice* choice_of(HWND dialog) { return reinterpret_cast<SetupChoice*>(GetWindowLongPtr(dialog, DWLP_USER)); }

void show_printer_type(HWND dialog, const PrinterInfo& p) {
    const std::string text = std::string(p.colour ? "Colour" : "Black and white") + ", " + std::to_string(p.dpi) +
                             " dpi, writes ." + p.extension + " files";
    SetDlgItemText(dialog, stc12, text.c_str());
}

// Both boxes are filled in list order and lack CBS_SORT, so a box index is also the index into
// printer_list() or paper_list(). take_dialog and setup_proc rely on that. `c.printer` must not be
// null, as it is dereferenced at the end.
void fill_dialog(HWND dialog, const SetupChoice& c) {
    HWND printers = GetDlgItem(dialog, cmb4);
    int index = 0;
    for (const PrinterInfo& p : printer_list()) {
        SendMessage(printers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name.c_str()));
        if (&p == c.printer) SendMessage(printers, CB_SETCURSEL, index, 0);
        ++index;
    }
    HWND papers = GetDlgItem(dialog, cmb2);
    index = 0;
    // A paper size that the list does not hold falls back to the first entry, so that the box does
    // not open blank.
    int chosen = 0;
    for (const PaperInfo& p : paper_list()) {
        SendMessage(papers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name));
        if (p.id == c.mode.dmPaperSize) chosen = index;
        ++index;
    }
    SendMessage(papers, CB_SETCURSEL, chosen, 0);
    const bool landscape = c.mode.dmOrientation == DMORIENT_LANDSCAPE;
    CheckRadioButton(dialog, rad1, rad2, landscape ? rad2 : rad1);
    show_printer_type(dialog, *c.printer);
}

// The controls into the choice: another printer starts from its own defaults, keeping
// the paper and orientation shown.
void take_dialog(HWND dialog, SetupChoice* c) {
    // With nothing selected CB_GETCURSEL answers -1, and the printer and its mode stay as they
    // were.
    const LRESULT printer = SendDlgItemMessage(dialog, cmb4, CB_GETCURSEL, 0, 0);
    if (printer >= 0 && static_cast<size_t>(printer) < printer_list().size() &&
        &printer_list()[static_cast<size_t>(printer)] != c->printer) {
        c->printer = &printer_list()[static_cast<size_t>(printer)];
        const DEVMODEA old = c->mode;
        // This replaces the whole mode, so it must come before the paper and orientation are read
        // from the controls below; done after them, it would wipe them. The copy count has no
        // control here and is carried over by hand: 3 stays 3, while 0 or less becomes 1.
        c->mode = printer_default_mode(*c->printer);
        c->mode.dmCopies = old.dmCopies > 0 ? old.dmCopies : 1;
    }
    const LRESULT paper = SendDlgItemMessage(dialog, cmb2, CB_GETCURSEL, 0, 0);
    if (paper >= 0 && static_cast<size_t>(paper) < paper_list().size())
        c->mode.dmPaperSize = static_cast<SHORT>(paper_list()[static_cast<size_t>(paper)].id);
    c->mode.dmOrientation = IsDlgButtonChecked(dialog, rad2) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // mode_of takes a setting from a block only when its bit is set here, so without these bits
    // the choice would be lost on the caller's next call.
    c->mode.dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
}

// The controls are read into the choice on OK alone. Cancel leaves it untouched, and picking
// another printer in the list changes just the line that describes it.
INT_PTR CALLBACK setup_proc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_INITDIALOG:
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            fill_dialog(dialog, *reinterpret_cast<SetupChoice*>(lparam));
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case cmb4:
                    if (HIWORD(wparam) == CBN_SELCHANGE) {
                        const LRESULT i = SendDlgItemMessage(dialog, cmb4, CB_GETCURSEL, 0, 0);
                        if (i >= 0 && static_cast<size_t>(i) < printer_list().size())
                            show_printer_type(dialog, printer_list()[static_cast<size_t>(i)]);
                    }
                    return TRUE;
                case IDOK:
                    take_dialog(dialog, choice_of(dialog));
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

// The device names block: header, then driver, device and port, each ended by a NUL.
HGLOBAL names_block(const PrinterInfo& p) {
    // The offsets count bytes from the start of the block. With the 8-byte header, driver "drv",
    // device "Office" and port "P1:", the driver lies at 8, the device at 8+3+1 = 12, the port at
    // 12+6+1 = 19, and the block takes 19+3+1 = 23 bytes.
    const size_t at_driver = sizeof(DEVNAMES);
    const size_t at_device = at_driver + p.driver.size() + 1;
    const size_t at_port = at_device + p.name.size() + 1;
    const size_t size = at_port + p.port.size() + 1;
    HGLOBAL h = GlobalAlloc(GHND, size);
    auto* bytes = static_cast<char*>(GlobalLock(h));
    // One test covers both a failed allocation and a failed lock; only the second leaves a handle
    // to free.
    if (bytes == nullptr) {
        if (h) GlobalFree(h);
        return HGLOBAL();
    }
    const DEVNAMES header{static_cast<WORD>(at_driver), static_cast<WORD>(at_device), static_cast<WORD>(at_port),
                          static_cast<WORD>(&p == &printer_default() ? DN_DEFAULTPRN : 0)};
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + at_driver, p.driver.c_str(), p.driver.size() + 1);
    std::memcpy(bytes + at_device, p.name.c_str(), p.name.size() + 1);
    std::memcpy(bytes + at_port, p.port.c_str(), p.port.size() + 1);
    GlobalUnlock(h);
    return h;
}

// Like names_block, this gives an unlocked block that the receiver must free, or a null handle on
// failure.
HGLOBAL mode_block(const DEVMODEA& mode) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODEA));
    void* bytes = GlobalLock(h);
    if (bytes == nullptr) {
        if (h) GlobalFree(h);
        return HGLOBAL();
    }
    std::memcpy(bytes, &mode, sizeof mode);
    GlobalUnlock(h);
    return h;
}

// The printer a device names block names: its device name, read within the block. NULL
// when the block is unreadable or names no printer of the system.
const PrinterInfo* named_printer(HGLOBAL names, bool* readable) {
    *readable = false;
    const SIZE_T size = GlobalSize(names);
    const auto* bytes = static_cast<const char*>(GlobalLock(names));
    if (bytes == nullptr) return nullptr;
    const PrinterInfo* found = nullptr;
    if (size >= sizeof(DEVNAMES)) {
        DEVNAMES header;
        std::memcpy(&header, bytes, sizeof header);
        // The device name must start after the header and inside the block: in a block of 40
        // bytes, offset 39 passes and 40 does not. `readable` turns true here, before the lookup,
        // so that PrintDlgA can tell a malformed block from a well-formed one naming an unknown
        // printer.
        if (header.wDeviceOffset >= sizeof(DEVNAMES) && header.wDeviceOffset < size) {
            *readable = true;
            const size_t at = header.wDeviceOffset;
            // The name may lack its NUL, so the scan stops at the end of the block: from offset 12
            // of 40 it covers at most 28 bytes.
            found = printer_find(std::string(bytes + at, strnlen(bytes + at, size - at)));
        }
    }
    GlobalUnlock(names);
    return found;
}

// The settings of a device mode block, within what it holds and what this record knows.
DEVMODEA mode_of(HGLOBAL h, const PrinterInfo& printer) {
    // The printer's defaults are the base, and each setting that passes its checks replaces one of
    // them. A block that cannot be locked or is shorter than DEVMODEA therefore yields plain
    // defaults, not an error.
    DEVMODEA mode = printer_default_mode(printer);
    const SIZE_T size = GlobalSize(h);
    const auto* bytes = static_cast<const char*>(GlobalLock(h));
    if (bytes == nullptr) return mode;
    if (size >= sizeof(DEVMODEA)) {
        DEVMODEA given;
        std::memcpy(&given, bytes, sizeof given);
        if (given.dmFields & DM_PAPERSIZE) {
            int w = 0, l = 0;
            // The measures are thrown away; the call serves to test whether the paper size is
            // known.
            if (paper_size_tenth_mm(given.dmPaperSize, &w, &l)) mode.dmPaperSize = given.dmPaperSize;
        }
        if ((given.dmFields & DM_ORIENTATION) &&
            (given.dmOrientation == DMORIENT_PORTRAIT || given.dmOrientation == DMORIENT_LANDSCAPE))
            mode.dmOrientation = given.dmOrientation;
        if ((given.dmFields & DM_COPIES) && given.dmCopies > 0) mode.dmCopies = given.dmCopies;
    }
    GlobalUnlock(h);
    return mode;
}

BOOL fail(DWORD error) {
    comdlg_set_error(error);
    return FALSE;
}

// The choice goes back to the caller in new blocks (the old ones are freed) and, when
// asked, a device context.
BOOL hand_back(LPPRINTDLGA pd, const SetupChoice& c) {
    // Everything that can fail is done before `pd` is touched. On an error the new blocks are
    // freed and the caller still holds its old ones, intact.
    HGLOBAL names = names_block(*c.printer);
    HGLOBAL mode = mode_block(c.mode);
    if (!names || !mode) {
        if (names) GlobalFree(names);
        if (mode) GlobalFree(mode);
        return fail(CDERR_MEMALLOCFAILURE);
    }
    HDC dc;
    if (pd->Flags & PD_RETURNDC) {
        dc = CreateDCA(c.printer->driver.c_str(), c.printer->name.c_str(), c.printer->port.c_str(), &c.mode);
        if (!dc) {
            GlobalFree(names);
            GlobalFree(mode);
            return fail(PDERR_CREATEICFAILURE);
        }
    }
    // The old blocks can go now, since their settings were already copied into the choice.
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    if (pd->hDevMode) GlobalFree(pd->hDevMode);
    pd->hDevNames = names;
    pd->hDevMode = mode;
    pd->hDC = dc;
    return TRUE;
}

}  // namespace
}  // namespace kr

// The error is cleared first, so FALSE with error 0 means that the user cancelled, and FALSE with
// another value means a failure. Printer, then mode, then dialog is a fixed order, as each step
// needs the one before it.
BOOL PrintDlgA(LPPRINTDLGA pd) {
    using namespace kr;
    comdlg_set_error(0);
    if (pd == nullptr || pd->lStructSize != sizeof(PRINTDLGA)) return fail(CDERR_STRUCTSIZE);
    if (printer_list().empty()) return fail(PDERR_NODEFAULTPRN);
    SetupChoice choice;
    if (pd->Flags & PD_RETURNDEFAULT) {
        // Only the default printer is asked for: the caller's blocks must be empty.
        if (pd->hDevNames || pd->hDevMode) return fail(PDERR_RETDEFFAILURE);
        choice.printer = &printer_default();
        choice.mode = printer_default_mode(*choice.printer);
        return hand_back(pd, choice);
    }
    choice.printer = &printer_default();
    if (pd->hDevNames) {
        bool readable = false;
        choice.printer = named_printer(pd->hDevNames, &readable);
        // Both failures come back as a null printer, so `readable` has to be tested first.
        if (!readable) return fail(PDERR_INITFAILURE);
        if (choice.printer == nullptr) return fail(PDERR_PRINTERNOTFOUND);
    }
    // The mode waits until the printer is settled, because its defaults are those of that printer.
    choice.mode = pd->hDevMode ? mode_of(pd->hDevMode, *choice.printer) : printer_default_mode(*choice.printer);
    HWND owner = IsWindow(pd->hwndOwner) ? pd->hwndOwner : HWND();
    const INT_PTR answer = dialog_box(HINSTANCE(), setup_layout(), owner, setup_proc,
                                      reinterpret_cast<LPARAM>(&choice), kScriptName);
    if (answer == -1) return fail(CDERR_DIALOGFAILURE);
    if (answer != IDOK) return FALSE;  // cancelled: error 0
    return hand_back(pd, choice);
}
