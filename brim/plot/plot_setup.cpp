// Print Setup: the printer setup dialog chooses the printer the jobs print on, with its
// paper and orientation. The dialog's blocks stay with the printer record and go back
// into the next dialog, so that it opens on the last choice.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/message_boxes.h"
#include "lumerk.h"
#include "plot/plot_command.h"
#include "plot/plot_log.h"
#include "plot/plot_setup.h"
#include "plot/plot_text.h"
#include "win32.h"
#include "plot/plot_state.h"
#include "win/print_dialog.h"

namespace {

constexpr int kMsgSetupFailed = 3547;
constexpr int kMsgNoDefaultPrinter = 3545;
constexpr int kMsgError = 8929;
constexpr int kMsgLockFailed = 8834;

void report_error(DWORD code) {
    char text[400];
    std::snprintf(text, sizeof text, "%s %s %d", std::string(get_string(kMsgSetupFailed)).c_str(), std::string(get_string(kMsgError)).c_str(),
                  static_cast<int>(code));
    error_box(text);
}

void report_no_default() {
    const std::string text = std::string(get_string(kMsgSetupFailed)) + std::string(get_string(kMsgNoDefaultPrinter)).c_str();
    error_box(text.c_str());
}

// The dialog's choice becomes the printer: names, device mode copy and device context.
// Capabilities and settings are read again before the next print.
int32_t take_choice(const PRINTDLGA& pd) {
    plot_printer.mode_block = pd.hDevMode;
    plot_printer.names_block = pd.hDevNames;
    const auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
    const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode));
    const bool ok = names != nullptr && mode != nullptr && plot_copy_devmode(mode) != nullptr;
    if (ok) {
        DEVNAMES header;
        std::memcpy(&header, names, sizeof header);
        if (plot_printer.dc) DeleteDC(plot_printer.dc);
        plot_printer.dc = pd.hDC;
        str_copy_n(plot_printer.driver, names + header.wDriverOffset, sizeof plot_printer.driver);
        if (char* dot = std::strrchr(plot_printer.driver, '.')) *dot = '\0';
        str_copy_n(plot_printer.device, names + header.wDeviceOffset, sizeof plot_printer.device);
        str_copy_n(plot_printer.port, names + header.wOutputOffset, sizeof plot_printer.port);
        plot_state.printer_flags &= static_cast<uint16_t>(~kPrinterCapsRead);
    } else if (pd.hDC) {
        DeleteDC(pd.hDC);
    }
    if (names) GlobalUnlock(pd.hDevNames);
    if (mode) GlobalUnlock(pd.hDevMode);
    if (!ok) error_box(get_string(kMsgLockFailed));
    return ok ? 1 : 0;
}

}  // namespace

int32_t plot_printer_setup(HWND owner) {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.hDevMode = plot_printer.mode_block;
    pd.hDevNames = plot_printer.names_block;
    pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
    if (PrintDlgA(&pd)) return take_choice(pd);
    const DWORD error = CommDlgExtendedError();
    if (error == 0) return 1;  // cancelled: the printer stays
    if (error == PDERR_NODEFAULTPRN) {
        report_no_default();
        return 0;
    }
    if (error != PDERR_PRINTERNOTFOUND) {
        report_error(error);
        return 0;
    }
    // The kept printer is gone: the default printer takes its place.
    PRINTDLGA def{};
    def.lStructSize = sizeof def;
    def.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    if (!PrintDlgA(&def)) {
        report_error(CommDlgExtendedError());
        return 0;
    }
    if (plot_printer.mode_block) GlobalFree(plot_printer.mode_block);
    if (plot_printer.names_block) GlobalFree(plot_printer.names_block);
    return take_choice(def);
}
