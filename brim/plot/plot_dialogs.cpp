// The settings file chooser of Save As and the printer capabilities dialog.
#include "plot/plot_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "core/number_entry.h"
#include "lumerk.h"
#include "plot/plot_state.h"

namespace {

// Lets the user choose a settings file for the current printer and shows what that printer can do.
// Save As starts in plot_save_as_pressed, which presets the stored path, has plot_ini_save_as run
// the chooser, asks for confirmation and then writes the settings file and the program INI. The
// capabilities dialog is modal, and its procedure copies values from plot_printer and plot_state
// into the controls once, when it opens. Neither path changes those two records here.
constexpr int kMsgFilterName = 1707, kMsgFilterPattern = 1807, kMsgExtension = 1607;
constexpr int kMsgTitle = 1339, kMsgRefused = 1340;

}  // namespace

// Each size is printed with two decimals and read back, so that %g shows the rounded value without
// trailing zeros: 8.5 becomes "8.50" and then "8.5", 11 becomes "11.00" and then "11". Outside
// inches at most three characters of unit_text follow directly, so a blank before the unit has to
// come from unit_text itself.
void plot_paper_size_text(char* text, size_t size) {
    const plot_state_rec& p = plot_state;
    char w[32], h[32];
    std::snprintf(w, sizeof w, "%3.2lf", p.paper_width);
    std::snprintf(h, sizeof h, "%3.2lf", p.paper_height);
    if (p.paper_unit == 1.0)
        std::snprintf(text, size, "%g x %g in.", std::atof(w), std::atof(h));
    else
        std::snprintf(text, size, "%g x %g%.3s", std::atof(w), std::atof(h), p.unit_text);
}

int32_t plot_ini_save_as(HWND owner, char* name) {
    // The filter: name and pattern, each cut to 40 characters, ended by an empty pair.
    char filter[128] = {};
    char part[41];
    str_copy_n(part, get_string(kMsgFilterName), sizeof part);
    // The length includes the zero byte, so the pattern starts right behind the name's terminator.
    // Both parts take at most 82 of the 128 zeroed bytes, which leaves the extra zero that must
    // end the list.
    size_t at = std::strlen(part) + 1;
    std::memcpy(filter, part, at);
    str_copy_n(part, get_string(kMsgFilterPattern), sizeof part);
    std::memcpy(filter + at, part, std::strlen(part) + 1);

    char ini[260] = "", drive[260], folder[260], base[260], extension[260];
    ini_path_get(ini);
    split_path(ini, drive, folder, base, extension);
    // The dialog record keeps only a pointer to this string, so it has to live until
    // GetSaveFileName returns.
    std::string initial = std::string(drive) + folder;

    char path[260];
    // The dialog edits this copy, so the caller's name stays as it was after a cancel or a
    // refusal.
    str_copy_n(path, name, sizeof path);
    char extension_text[16];
    str_copy_n(extension_text, get_string(kMsgExtension), sizeof extension_text);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrInitialDir = initial.c_str();
    ofn.lpstrTitle = get_string(kMsgTitle);
    ofn.Flags = OFN_EXPLORER | OFN_NOREADONLYRETURN | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY |
                OFN_NOCHANGEDIR | OFN_ENABLEHOOK;
    ofn.lpfnHook = CenterParentHook;
    ofn.lpstrDefExt = extension_text;
    if (!GetSaveFileName(&ofn)) return 0;
    split_path(path, drive, folder, base, extension);
    // The extension is added only when the path has none and the result still fits with its zero:
    // with a three-letter extension, a path of up to 255 characters (255 + 1 + 3 = 259, below
    // 260).
    if (extension[0] == '\0' && std::strlen(path) + 1 + std::strlen(extension_text) < sizeof path) {
        std::strcat(path, ".");
        std::strcat(path, extension_text);
    }
    // Only the base name is compared, without regard to case, so the name is refused in any folder
    // and with any extension.
    if (strcasecmp(base, "KORVELIN") == 0) {
        MessageBox(owner, std::string(get_string(kMsgRefused)).c_str(), std::string(get_string(kMsgTitle)).c_str(), MB_OK | MB_ICONSTOP);
        return 0;
    }
    str_copy_n(name, path, 260);
    return 1;
}

void plot_save_as_pressed(HWND owner) {
    char ini[260] = "", section[530], name[260] = "";
    // A result of 0 means the INI path is known. Without a stored "Path" the name stays empty and
    // the chooser opens with no preset.
    if (ini_path_get(ini) == 0) {
        plot_printer_section(section, sizeof section);
        GetPrivateProfileString(section, "Path", "", name, sizeof name, ini);
    }
    if (!plot_ini_save_as(owner, name)) return;
    char msg[700];
    std::snprintf(msg, sizeof msg, "%s,%s\n%s%s ", plot_printer.device, plot_printer.port, get_string(1173), name);
    if (MessageBox(owner, msg, get_string(1149), MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
    // The keys first: a file that cannot be written is not recorded as the printer's.
    if (!plot_settings_save(name) || (ini[0] && !WritePrivateProfileString(section, "Path", name, ini)))
        error_box("The printer settings could not be saved.");
}

// ---- Printer capabilities ---------------------------------------------------------------

void plot_capabilities_show(HWND owner) {
    DialogBox(app->host_instance, "PLOTDEVICE", owner, plot_capabilities_dlg);
}

INT_PTR CALLBACK plot_capabilities_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        const plot_caps_rec& c = plot_printer.caps;
        char text[128];
        plot_paper_size_text(text, sizeof text);
        SetDlgItemText(dialog, 101, text);
        SetDlgItemText(dialog, 102, get_string((plot_state.printer_flags & kPrinterColour) ? 3336 : 8922));
        SetDlgItemText(dialog, 100, plot_printer.device);
        SetDlgItemText(dialog, 104, plot_printer.port);
        SetDlgItemText(dialog, 103, plot_printer.driver);
        // Unsigned, as the device reports them; the 16-bit ones as 16-bit numbers.
        const auto u16 = [](int16_t v) { return static_cast<UINT>(static_cast<uint16_t>(v)); };
        const auto u32 = [](int32_t v) { return static_cast<UINT>(static_cast<uint32_t>(v)); };
        const struct {
            int id;
            UINT value;
        } numbers[] = {
            {1013, u16(c.logpixelsx)},      {1014, u16(c.horzres)},           {1015, u16(c.horzsize)},
            {1016, u32(c.physical_width)},  {1017, u32(c.physical_offset_x)}, {1018, u32(c.scaling_x)},
            {1000, u16(c.logpixelsy)},      {1001, u16(c.vertres)},           {1002, u16(c.vertsize)},
            {1003, u32(c.physical_height)}, {1004, u32(c.physical_offset_y)}, {1005, u32(c.scaling_y)},
            {1019, u16(c.technology)},      {1020, u16(c.numcolors)},         {1021, u16(c.numpens)},
            {1022, u16(c.rastercaps)},      {1023, u16(c.clipcaps)},          {1024, u16(c.linecaps)},
            {1025, u16(c.curvecaps)},
        };
        // FALSE makes the control show the value unsigned. Going through uint16_t first matters
        // here: a stored 16-bit -1 shows as 65535, not as 4294967295.
        for (const auto& n : numbers) SetDlgItemInt(dialog, n.id, n.value, FALSE);
        center_dialog(dialog);
        return TRUE;
    }
    // Escape and the close box also arrive as IDCANCEL, so this one test covers each way of
    // closing the dialog.
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    }
    return FALSE;
}
