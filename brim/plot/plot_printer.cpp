// The printer the jobs print on: the default printer, its device context, copies, the
// private device mode copy, the capabilities and page geometry read from it, and the
// printer settings in INI files (system switches, one section per printer).
#include <algorithm>
#include <string>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/settings_ini.h"
#include "kr/ini.h"
#include "kr/printers.h"
#include "lumerk.h"
#include "plot/plot_state.h"

namespace {

// Keeps the selected printer in plot_printer and turns its capabilities, then the INI settings,
// into the page geometry, flags and pens of plot_state. Selecting a printer copies its mode and
// names and marks the capabilities as unread; plot_read_printer_caps then opens a context and
// works in inches until its last step, which converts to millimetres if the paper unit asks for
// it. The save functions divide by that unit again, so the files hold inches. A context is
// replaced, not shared: each plot_create_dc deletes the one before it.
bool ieq(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// An absent key and an empty value both come back as an empty string, which callers take as "not
// set". A value longer than size - 1 characters is cut.
std::string ini_read(const char* section, const char* key, const char* file, size_t size = 200) {
    std::string buf(size, '\0');
    const DWORD n = GetPrivateProfileString(section, key, "", buf.data(), static_cast<DWORD>(size), file);
    buf.resize(n);
    return buf;
}

// Rounds by printing and reading back: 10.66667 becomes 10.667.
double three_decimals(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%3.3lf", v);
    return std::atof(text);
}

}  // namespace

// Replaces the private copy of a device mode record. Only the fixed part this system
// knows is copied: a record that claims a larger size (from a macro, say) cannot make
// the copy read beyond it, and driver bytes are not taken (no driver here has any).
DEVMODEA* plot_copy_devmode(const DEVMODEA* mode) {
    if (mode == nullptr) return nullptr;
    // The new copy is complete before the old one is freed, so mode may point at the private copy
    // itself, and a failed allocation leaves the old copy in place.
    auto* copy = static_cast<DEVMODEA*>(mem_alloc(sizeof(DEVMODEA)));
    if (copy == nullptr) return nullptr;
    std::memset(copy, 0, sizeof(DEVMODEA));
    // A shorter record copies only its own bytes; the rest stays zero from the memset.
    const size_t size = std::min<size_t>(mode->dmSize, sizeof(DEVMODEA));
    std::memcpy(copy, mode, size);
    copy->dmSize = sizeof(DEVMODEA);
    copy->dmDriverExtra = 0;
    if (plot_printer.devmode) mem_free(plot_printer.devmode);
    plot_printer.devmode = copy;
    return copy;
}

// Each handle is cleared after its release, so a second call does nothing. The driver and device
// names stay, so a later plot_create_dc can still open the same printer, then without a device
// mode.
void plot_free_printer() {
    if (plot_printer.devmode) mem_free(plot_printer.devmode);
    plot_printer.devmode = nullptr;
    if (plot_printer.dc) DeleteDC(plot_printer.dc);
    plot_printer.dc = HDC();
    if (plot_printer.mode_block) GlobalFree(plot_printer.mode_block);
    if (plot_printer.names_block) GlobalFree(plot_printer.names_block);
    plot_printer.mode_block = plot_printer.names_block = HGLOBAL();
}

int32_t plot_printer_select(const char* device) {
    const kr::PrinterInfo* p = device ? kr::printer_find(device) : nullptr;
    if (p == nullptr) return 0;
    const DEVMODEA mode = kr::printer_default_mode(*p);
    // The mode is copied before the names are written, so a failure here leaves the previous
    // printer selected. The open context is not touched and still belongs to the earlier printer
    // until plot_create_dc or plot_printer_default replaces it.
    if (plot_copy_devmode(&mode) == nullptr) return 0;
    str_copy_n(plot_printer.driver, p->driver.c_str(), sizeof plot_printer.driver);
    str_copy_n(plot_printer.device, p->name.c_str(), sizeof plot_printer.device);
    str_copy_n(plot_printer.port, p->port.c_str(), sizeof plot_printer.port);
    // The geometry in plot_state was read from the previous selection, so it no longer counts as
    // read.
    plot_state.printer_flags &= static_cast<uint16_t>(~kPrinterCapsRead);
    return 1;
}

int32_t plot_printer_default() {
    const kr::PrinterInfo& p = kr::printer_default();
    if (!plot_printer_select(p.name.c_str())) return 0;
    if (plot_printer.dc) DeleteDC(plot_printer.dc);
    plot_printer.dc = CreateDCA(plot_printer.driver, plot_printer.device, plot_printer.port, plot_printer.devmode);
    return plot_printer.dc ? 1 : 0;
}

// Any handle a caller kept from an earlier call is dead after this one. The result is null when
// the printer cannot be opened.
HDC plot_create_dc() {
    if (plot_printer.dc) DeleteDC(plot_printer.dc);
    plot_printer.dc = HDC();
    if (plot_printer.driver[0] != '\0') {
        if (plot_printer.devmode && plot_printer.devmode->dmCopies < 1) plot_printer.devmode->dmCopies = 1;
        plot_printer.dc = CreateDCA(plot_printer.driver, plot_printer.device, plot_printer.port, plot_printer.devmode);
    } else {
        // With no printer selected yet, the default one is selected and its context opened in the
        // same call.
        plot_printer_default();
    }
    return plot_printer.dc;
}

// The count goes to one place only, or copies would multiply. For 3 copies, a device mode with
// DM_COPIES gets dmCopies 3 and plot_run sends each page once; without it, plot_run sends each
// page three times. It must run before plot_create_dc, which passes the mode to the driver.
void plot_set_copies(int16_t copies) {
    plot_state.copies = 1;
    if (plot_printer.devmode && (plot_printer.devmode->dmFields & DM_COPIES))
        plot_printer.devmode->dmCopies = copies;
    else
        plot_state.copies = copies;
}

void plot_printer_section(char* section, size_t size) {
    std::snprintf(section, size, "%s,%s", plot_printer.device, plot_printer.port);
}

// A Path key in the printer's section of the main INI file moves that printer's settings to
// another file; without it they are in the main file. The result is empty if there is no INI path.
void plot_printer_file(char* file, size_t size) {
    char ini[260] = "";
    file[0] = '\0';
    if (ini_path_get(ini) != 0) return;
    char section[530];
    plot_printer_section(section, sizeof section);
    const std::string path = ini_read(section, "Path", ini, 260);
    str_copy_n(file, path.empty() ? ini : path.c_str(), static_cast<int>(size));
}

void plot_parse_margins(const char* text) {
    double l, r, t, b;
    if (std::sscanf(text, "%lf %lf %lf %lf", &l, &r, &t, &b) != 4) return;  // a partial value is ignored
    // The text measures from the paper edge, while the stored margin is what goes beyond the
    // unprintable strip: text 0.5 with hard_left 0.25 gives margin_left 0.25. The hard margins
    // must therefore be final, and still in inches, before this call.
    plot_state.margin_left = l - plot_state.hard_left;
    plot_state.margin_right = r - plot_state.hard_right;
    plot_state.margin_top = t - plot_state.hard_top;
    plot_state.margin_bottom = b - plot_state.hard_bottom;
}

void plot_parse_rgb(const char* text, int index) {
    // Numbers missing from the text stay 0, so "255 0 0" gives a red pen of weight 0.
    int v[4] = {0, 0, 0, 0};
    std::sscanf(text, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
    // A colour part outside 0 to 255 rejects the whole entry and leaves the default pen alone,
    // while a weight out of range is only clamped, so 200 becomes 128.
    if (index < 0 || index > 255 || v[0] > 255 || v[1] > 255 || v[2] > 255) return;
    if (v[0] < 0 || v[1] < 0 || v[2] < 0) return;
    plot_pen& p = plot_state.default_pens[index];
    p.red = static_cast<uint8_t>(v[0]);
    p.green = static_cast<uint8_t>(v[1]);
    p.blue = static_cast<uint8_t>(v[2]);
    p.weight = static_cast<uint8_t>(std::clamp(v[3], 0, 128));
    plot_state.printer_flags |= kPrinterHasPens | kPrinterCustomPens;
}

// Returns 0 with plot_state filled, or -99 if no printer can be opened. The order matters:
// capabilities give the starting values, INI values override them, and sizes and device colours
// are worked out from the result.
int32_t plot_read_printer_caps() {
    if (plot_printer.driver[0] == '\0' && !plot_printer_default()) return -99;
    HDC dc = plot_create_dc();
    if (!dc) {
        MessageBox(HWND(), std::string(get_string(8867)).c_str(), std::string(get_string(1149)).c_str(), MB_OK | MB_ICONERROR);
        return -99;
    }
    plot_state_rec& p = plot_state;
    plot_caps_rec& c = plot_printer.caps;
    p.line_end_cap = 0;
    auto cap16 = [&](int index) { return static_cast<int16_t>(GetDeviceCaps(dc, index)); };
    c.logpixelsx = cap16(LOGPIXELSX);
    c.logpixelsy = cap16(LOGPIXELSY);
    c.horzres = cap16(HORZRES);
    c.vertres = cap16(VERTRES);
    c.horzsize = cap16(HORZSIZE);
    c.vertsize = cap16(VERTSIZE);
    c.numcolors = cap16(NUMCOLORS);
    c.rastercaps = cap16(RASTERCAPS);
    c.technology = cap16(TECHNOLOGY);
    c.clipcaps = cap16(CLIPCAPS);
    c.linecaps = cap16(LINECAPS);
    c.curvecaps = cap16(CURVECAPS);
    c.numpens = cap16(NUMPENS);
    c.physical_width = GetDeviceCaps(dc, PHYSICALWIDTH);
    c.physical_height = GetDeviceCaps(dc, PHYSICALHEIGHT);
    c.physical_offset_x = GetDeviceCaps(dc, PHYSICALOFFSETX);
    c.physical_offset_y = GetDeviceCaps(dc, PHYSICALOFFSETY);
    c.scaling_x = GetDeviceCaps(dc, SCALINGFACTORX);
    c.scaling_y = GetDeviceCaps(dc, SCALINGFACTORY);
    // A true-colour device answers -1 colours: it is a colour printer.
    if (c.numcolors > 2 || c.numcolors == -1)
        p.printer_flags |= kPrinterColour;
    else
        p.printer_flags &= static_cast<uint16_t>(~kPrinterColour);
    auto flag = [&](uint16_t f, bool on) {
        p.printer_flags = static_cast<uint16_t>(on ? p.printer_flags | f : p.printer_flags & ~f);
    };
    flag(kPrinterExtraPixel, (c.rastercaps & RC_BITBLT) != 0);
    flag(kPrinterMarginAdjust, c.clipcaps > 0);

    // A resolution of zero or less is replaced by 1 so that the divisions below stay defined.
    const double lx = c.logpixelsx > 0 ? c.logpixelsx : 1, ly = c.logpixelsy > 0 ? c.logpixelsy : 1;
    p.paper_width = c.physical_width / lx;
    p.paper_height = c.physical_height / ly;
    p.hard_left = c.physical_offset_x / lx;
    // The right strip is what the left offset and the printable width leave over: 5100 dots wide,
    // 4800 printable, offset 150 at 600 dots per inch leaves 150 dots, or 0.25 inch.
    p.hard_right = (c.physical_width - c.horzres - c.physical_offset_x) / lx;
    p.hard_top = c.physical_offset_y / ly;
    p.hard_bottom = (c.physical_height - c.vertres - c.physical_offset_y) / ly;
    // Without a Margins value the page uses the whole printable area; margins from an earlier read
    // must not survive.
    p.margin_left = p.margin_right = p.margin_top = p.margin_bottom = 0;
    for (int i = 0; i < 256; ++i) {
        const COLORREF rgb = cur_krd ? cur_krd->colors[i] : 0;
        // The palette with weight 0 is the starting point; an RGB key further down replaces single
        // entries.
        p.default_pens[i] = plot_pen{GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), 0};
    }
    char text[64];
    // The default pen unit is one horizontal dot, rounded to four decimals: 600 dots per inch
    // gives 0.0017 inch.
    std::snprintf(text, sizeof text, "%3.4lf", 1.0 / lx);
    p.pen_width_unit = std::atof(text);

    char ini[260] = "";
    const bool have_ini = ini_path_get(ini) == 0;
    const double n = plot_scale_get();
    // Cleared first, so that after the read they tell whether this read found pens of its own.
    p.printer_flags &= static_cast<uint16_t>(~(kPrinterHasPens | kPrinterCustomPens));
    if (have_ini) {
        // A few hundred values (a pen for each colour) from one state of the files.
        kr::profile_look_begin();
        flag(kPrinterTestMode, ieq(ini_read("System", "Test", ini).c_str(), "ON"));
        const std::string mosaic = ini_read("System", "MosaicPlotting", ini);
        // A missing or unknown word gives 2, which makes plot_run ask the user.
        p.mosaic_mode = ieq(mosaic.c_str(), "NO") ? 0 : ieq(mosaic.c_str(), "ALWAYS") ? 1 : 2;
        if (ieq(ini_read("System", "EqualMargins", ini).c_str(), "YES")) {
            p.printer_flags |= kPrinterEqualMargins;
            // Done before the Margins value is parsed, because the parser subtracts the hard
            // margins.
            p.hard_right = p.hard_left;
            p.hard_bottom = p.hard_top;
        } else {
            p.printer_flags &= static_cast<uint16_t>(~kPrinterEqualMargins);
        }
        const std::string extra = ini_read("System", "ExtraPixel", ini);
        // Any other value, or none, keeps what the device capabilities decided above.
        if (ieq(extra.c_str(), "NO")) flag(kPrinterExtraPixel, false);
        if (ieq(extra.c_str(), "YES")) flag(kPrinterExtraPixel, true);
        const std::string adjust = ini_read("System", "MarginAdjust", ini);
        if (ieq(adjust.c_str(), "NO")) flag(kPrinterMarginAdjust, false);
        if (ieq(adjust.c_str(), "YES")) flag(kPrinterMarginAdjust, true);
        p.line_end_cap = static_cast<int16_t>(std::atoi(ini_read("System", "LineEndCap", ini).c_str()));
        char section[530], file[260];
        plot_printer_section(section, sizeof section);
        plot_printer_file(file, sizeof file);
        // The printer's own section wins; the shared "Printer Defaults" section of the main file
        // is asked only when that gives nothing.
        auto fallback = [&](const char* key) {
            std::string v = ini_read(section, key, file);
            if (v.empty()) v = ini_read("Printer Defaults", key, ini);
            return v;
        };
        const std::string margins = fallback("Margins");
        if (!margins.empty()) plot_parse_margins(margins.c_str());
        flag(kPrinterIgnoreClosest, ieq(fallback("IgnoreClosestColor").c_str(), "YES"));
        const std::string weight = fallback("Weight");
        double w;
        // Zero, negative or unreadable weights leave the one-dot default in place.
        if (!weight.empty() && std::sscanf(weight.c_str(), "%lf", &w) == 1 && w > 0) p.pen_width_unit = w;
        // A scale already set to something other than 1 or 0 is kept; the files do not override
        // it.
        if (n == 1.0 || n == 0) {
            const std::string scale = fallback("Scale");
            if (!scale.empty()) str_copy_n(plot_scale_text(), scale.c_str(), static_cast<int>(kPlotScaleTextSize));
            plot_scale_from_string();
        }
        // Pens are read from the printer's section only, with no fallback to the shared defaults.
        for (int i = 0; i < 256; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "RGB%d", i);
            const std::string v = ini_read(section, key, file);
            if (!v.empty()) plot_parse_rgb(v.c_str(), i);
        }
        // Closes the look opened above; a return added between the two would leave it open.
        kr::profile_look_end();
    } else if (n == 1.0 || n == 0) {
        plot_scale_from_string();
    }
    std::memcpy(p.pens, p.default_pens, sizeof p.pens);
    // Needs the final pens, the colour flag, the ignore flag and the open context, so it comes
    // after all of them.
    plot_device_colors_compute();
    p.printable_width = three_decimals(p.paper_width - (p.hard_left + p.margin_left + p.hard_right + p.margin_right));
    p.printable_height =
        three_decimals(p.paper_height - (p.hard_top + p.margin_top + p.hard_bottom + p.margin_bottom));
    // Everything so far is in inches. Each value was set afresh in this call, so it is multiplied
    // just once, however often the capabilities are read.
    if (p.paper_unit == 25.4) {
        for (double* v : {&p.hard_left, &p.hard_right, &p.hard_top, &p.hard_bottom, &p.margin_left, &p.margin_right,
                          &p.margin_top, &p.margin_bottom, &p.printable_width, &p.printable_height, &p.paper_width,
                          &p.paper_height, &p.pen_width_unit})
            *v *= 25.4;
        plot_scale_format();
    }
    p.printer_flags |= kPrinterCapsRead;
    return 0;
}

static bool write_key(const char* section, const char* key, const char* value, const char* file) {
    return WritePrivateProfileString(section, key, value, file) != FALSE;
}

// Writes the current settings in the form plot_read_printer_caps reads. Margins are saved from the
// paper edge in inches: hard 6.35 mm plus margin 6.35 mm gives 12.7 / 25.4 = 0.50. Returns 1 only
// if every key was written.
int32_t plot_settings_save(const char* file) {
    const plot_state_rec& p = plot_state;
    const double u = p.paper_unit != 0 ? p.paper_unit : 1.0;
    char section[530], text[128];
    plot_printer_section(section, sizeof section);
    bool ok = true;
    std::snprintf(text, sizeof text, "%3.2lf %3.2lf %3.2lf %3.2lf", (p.hard_left + p.margin_left) / u,
                  (p.hard_right + p.margin_right) / u, (p.hard_top + p.margin_top) / u,
                  (p.hard_bottom + p.margin_bottom) / u);
    // The write stands before "&& ok", so a failed key does not stop the later ones from being
    // written.
    ok = write_key(section, "Margins", text, file) && ok;
    std::snprintf(text, sizeof text, "%3.4lf", p.pen_width_unit / u);
    ok = write_key(section, "Weight", text, file) && ok;
    ok = write_key(section, "Scale", plot_scale_text(), file) && ok;
    for (int i = 0; i < 256; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "RGB%d", i);
        // Red, green, blue and weight, in the order plot_parse_rgb expects.
        std::snprintf(text, sizeof text, " %3d %3d %3d %3d", p.pens[i].red, p.pens[i].green, p.pens[i].blue,
                      p.pens[i].weight);
        ok = write_key(section, key, text, file) && ok;
    }
    return ok ? 1 : 0;
}

// Saves margins, pen unit and scale for printers that have no value of their own. Pens are left
// out, since they are read per printer.
int32_t plot_settings_save_defaults() {
    char ini[260];
    if (ini_path_get(ini) != 0) return 0;
    const plot_state_rec& p = plot_state;
    const double u = p.paper_unit != 0 ? p.paper_unit : 1.0;
    char text[128];
    std::snprintf(text, sizeof text, " %3.2lf %3.2lf %3.2lf %3.2lf", (p.hard_left + p.margin_left) / u,
                  (p.hard_right + p.margin_right) / u, (p.hard_top + p.margin_top) / u,
                  (p.hard_bottom + p.margin_bottom) / u);
    bool ok = write_key("Printer Defaults", "Margins", text, ini);
    std::snprintf(text, sizeof text, "%3.4lf", p.pen_width_unit / u);
    ok = write_key("Printer Defaults", "Weight", text, ini) && ok;
    ok = write_key("Printer Defaults", "Scale", plot_scale_text(), ini) && ok;
    return ok ? 1 : 0;
}
