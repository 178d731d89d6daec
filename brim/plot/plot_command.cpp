// The Print command and the plot dialog ("PLOT"): printer and paper, the plot window
// (whole drawing, two corners or a placed page), the scale, margins, pen width unit, job
// name and number, copies, print to file; the printer settings saved from it; and the
// start of the print job.
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "core/number_entry.h"
#include "lumerk.h"
#include "macro/macro_bar.h"
#include "plot/plot_command.h"
#include "plot/plot_log.h"
#include "plot/plot_setup.h"
#include "plot/plot_text.h"
#include "win32.h"
#include "plot/plot_colors.h"
#include "plot/plot_dialogs.h"
#include "plot/plot_state.h"

namespace {

// Values that Cancel puts back: the margins in the order left, right, top, bottom, the pen width
// unit, and the scale as both number and text. The printable size is not held, because
// restore_backup derives it again from the margins.
struct Backup {
    double margins[4];
    double pen_width_unit;
    double n;
    char scale_text[kPlotScaleTextSize];
};
Backup g_backup;
// While true, plotproc swallows EN_KILLFOCUS without checking the field, so text or state set by
// the program is not validated as if the user had typed it.
bool g_busy = false;
// Job name and number as last typed, kept while the dialog is closed or filled again.
// plot_dialog_init reads them back when kPlotBackupTaken and kPlotRestoreJob are both set.
char g_saved_name[32], g_saved_number[19];

// Leaves g_busy false on return, whatever it was before, so a caller that needs it true for longer
// must set it again.
void set_text(HWND dialog, int id, const char* text) {
    g_busy = true;
    SetDlgItemText(dialog, id, text);
    g_busy = false;
}

// The value is rounded by the format, read back and printed with %g, which drops trailing zeros:
// 12.5 becomes "12.50" and then "12.5", followed by at most three characters of the unit text.
void set_length(HWND dialog, int id, const char* format, double v) {
    char num[64], text[80];
    std::snprintf(num, sizeof num, format, v);
    std::snprintf(text, sizeof text, "%g%.3s", std::atof(num), plot_state.unit_text);
    set_text(dialog, id, text);
}

void warn(const char* text, int caption) { MessageBox(HWND(), text, get_string(caption), MB_OK | MB_ICONWARNING | MB_TASKMODAL); }

// Shows each margin from the paper's edge, the printer's hard margin plus the user's.
// plot_margin_validate subtracts the hard part again before it stores an entry.
void show_margins(HWND dialog) {
    const plot_state_rec& p = plot_state;
    set_length(dialog, 109, "%2.2lf", p.hard_left + p.margin_left);
    set_length(dialog, 110, "%2.2lf", p.hard_right + p.margin_right);
    set_length(dialog, 107, "%2.2lf", p.hard_top + p.margin_top);
    set_length(dialog, 108, "%2.2lf", p.hard_bottom + p.margin_bottom);
}

// Brings the scale, width and fit message into line after a change of scale, window or margins.
// plot_window_size comes first because the width shown and the comparison below use its result.
// Printable sizes must already be current.
void plot_scale_update(HWND dialog) {
    plot_window_size();
    const plot_state_rec& p = plot_state;
    set_text(dialog, 112, plot_scale_text());
    set_length(dialog, 114, "%3.3lf", p.window_width);
    // The message appears when either side is too large, or when both sides are under a tenth of
    // the printable size. With 8 by 10 printable, 0.7 by 0.9 is reported but 0.7 by 1.2 is not. It
    // is advice only: Print is enabled either way.
    const bool bad = p.window_width > p.printable_width || p.window_height > p.printable_height ||
                     (p.window_width < 0.1 * p.printable_width && p.window_height < 0.1 * p.printable_height);
    set_text(dialog, 407, bad ? get_string(8962) : " ");
    EnableWindow(GetDlgItem(dialog, 118), TRUE);
    plot_state.flags |= kPlotDialogValid;
}

// Builds the string 1149, a dash and the drawing's file name without its folder, cut to 31
// characters so that it fits with its terminator. out must hold 32 bytes; with no drawing the part
// after the dash is empty.
void drawing_job_name(char* out) {
    std::string title = cur_krd ? cur_krd->file_name : "";
    const size_t slash = title.find_last_of("\\/");
    if (slash != std::string::npos) title = title.substr(slash + 1);
    const std::string name = std::string(get_string(1149)) + " - " + title;
    str_copy_n(out, name.substr(0, 31).c_str(), 32);
}

// Fills the controls from plot_state and plot_printer. It runs at each opening and again after a
// printer change, so it must work on a dialog that is already filled.
void plot_dialog_init(HWND dialog) {
    g_busy = true;
    plot_state_rec& p = plot_state;
    SetDlgItemText(dialog, 100, plot_printer.device);
    char text[128];
    plot_paper_size_text(text, sizeof text);
    SetDlgItemText(dialog, 101, text);
    SetDlgItemText(dialog, 102, get_string((p.printer_flags & kPrinterColour) ? 3336 : 8922));
    if ((p.flags & (kPlotPlacePage | kPlotPickCorners)) || !plot_window_from_extents_switch) {
        if (p.flags & kPlotPlacePage) {
            CheckRadioButton(dialog, 103, 105, 104);
        } else {
            CheckRadioButton(dialog, 103, 105, 105);
            // A window that did not come from the extents is shown as picked corners, and the flag
            // is set to agree with the radio button. Print and Cancel clear it, so it leads to
            // picking only when button 106 closes the dialog.
            if (!plot_window_from_extents_switch) p.flags |= kPlotPickCorners;
        }
        EnableWindow(GetDlgItem(dialog, 106), TRUE);
    } else {
        CheckRadioButton(dialog, 103, 105, 103);
        EnableWindow(GetDlgItem(dialog, 106), FALSE);
    }
    if (p.flags & kPlotWindowSet) {
        drawing_job_name(plot_job.name);
        // Returning from window picking or printer setup keeps the name and number the user typed.
        // The restore flag is used up here, so a later fill without it takes the next log number
        // instead.
        if ((p.flags & (kPlotBackupTaken | kPlotRestoreJob)) == (kPlotBackupTaken | kPlotRestoreJob)) {
            str_copy_n(plot_job.name, g_saved_name, sizeof plot_job.name);
            str_copy_n(plot_job.number_text, g_saved_number, sizeof plot_job.number_text);
            p.flags &= static_cast<uint16_t>(~kPlotRestoreJob);
        } else {
            plot_log_next_number();
        }
        SetDlgItemText(dialog, 126, plot_job.name);
        SetDlgItemText(dialog, 132, plot_job.number_text);
        CheckDlgButton(dialog, 127, (p.printer_flags & kPrinterToFile) ? BST_CHECKED : BST_UNCHECKED);
    } else {
        // Without a plot window there is nothing to scale or print, so the window choices, the
        // scale controls, the job name and Print are disabled.
        for (int id : {118, 111, 112, 113, 114, 115, 122, 123, 103, 105, 104, 124, 125, 126, 127})
            EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
    set_length(dialog, 119, "%3.4lf", p.pen_width_unit);
    show_margins(dialog);
    // set_length has just cleared the flag through set_text, so it is raised again for the direct
    // control changes that follow.
    g_busy = true;
    // The small tolerance keeps a window that exactly fills the printable width from being
    // reported because of floating point error.
    if ((p.flags & kPlotWindowSet) && p.window_width != 0 && p.window_width <= p.printable_width + 1e-10) {
        CheckRadioButton(dialog, 111, 115, 111);
        EnableWindow(GetDlgItem(dialog, 114), FALSE);
        SetDlgItemText(dialog, 407, " ");
    } else {
        SetDlgItemText(dialog, 407, get_string(8962));
    }
    SetDlgItemText(dialog, 112, plot_scale_text());
    set_length(dialog, 114, "%3.3lf", p.window_width);
    p.flags |= kPlotDialogValid;
    g_busy = false;
}

}  // namespace

// A length typed into a field, with an optional unit: 0, or -99 when it cannot be read.
int32_t plot_parse_length(const char* field_text, char* text_out, double* value) {
    // Trailing spaces go first, so that a field of blanks counts as empty. An empty field succeeds
    // with the value 0, which the margin and pen checks turn into their minimum and the width
    // check refuses.
    std::string t = field_text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (text_out) str_copy_n(text_out, t.c_str(), 100);
    *value = 0;
    if (t.empty()) return 0;
    size_t end = t.size();
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(t[end - 1]))) --end;
    if (end == 0) return -99;
    // The unit is what follows the last digit, at most three characters, less leading spaces. With
    // none typed the current unit text is used, so "12" and "12" with the shown unit give the same
    // value.
    std::string unit = t.substr(end, 3);
    while (!unit.empty() && unit.front() == ' ') unit.erase(0, 1);
    if (unit.empty()) unit = plot_state.unit_text;
    double v;
    if (std::sscanf(t.c_str(), "%lf", &v) != 1) return -99;
    auto has = [&](const char* s) { return unit.find(s) != std::string::npos; };
    // The result is in inches when paper_unit is 1.0 and otherwise in millimetres: "2 ft" gives 24
    // in the first case, "2.5 cm" gives 25 in the second. A unit of the other system is refused
    // with -99.
    if (plot_state.paper_unit == 1.0) {
        if (has("'") || has("ft") || has("FT"))
            v *= 12;
        else if (!(has("\"") || has("in") || has("IN")))
            return -99;
    } else {
        // cm and mm must be tried before the plain m, since both contain that letter and would
        // otherwise be multiplied by 1000.
        if (has("cm") || has("CM"))
            v *= 10;
        else if (has("mm") || has("MM"))
            ;
        else if (has("m") || has("M"))
            v *= 1000;
        else
            return -99;
    }
    *value = v;
    return 0;
}

namespace {

// The part of a margin added by the user beyond the hard margin. An id other than 107 to 109 gives
// the right margin, as in hard_margin, so callers must pass only 107 to 110.
double* user_margin(int id) {
    switch (id) {
        case 107: return &plot_state.margin_top;
        case 108: return &plot_state.margin_bottom;
        case 109: return &plot_state.margin_left;
        default: return &plot_state.margin_right;
    }
}
double hard_margin(int id) {
    switch (id) {
        case 107: return plot_state.hard_top;
        case 108: return plot_state.hard_bottom;
        case 109: return plot_state.hard_left;
        default: return plot_state.hard_right;
    }
}
int opposite(int id) { return id == 107 ? 108 : id == 108 ? 107 : id == 109 ? 110 : 109; }

// Must run after a margin changes and before plot_scale_update, which compares the window with
// these sizes. Going through text rounds to three decimals, which removes floating point residue:
// a paper width of 210 less 4.2 on both sides gives 201.6.
void recompute_printable() {
    plot_state_rec& p = plot_state;
    char t[64];
    std::snprintf(t, sizeof t, "%3.3lf", p.paper_width - (p.hard_left + p.margin_left + p.hard_right + p.margin_right));
    p.printable_width = std::atof(t);
    std::snprintf(t, sizeof t, "%3.3lf",
                  p.paper_height - (p.hard_top + p.margin_top + p.hard_bottom + p.margin_bottom));
    p.printable_height = std::atof(t);
}

// 1 taken, 0 refused, -1 unchanged.
int plot_margin_validate(HWND dialog, int id) {
    const plot_state_rec& p = plot_state;
    const double min = hard_margin(id);
    const bool vertical = id == 107 || id == 108;
    // The largest margin reaches to where the opposite one begins. On paper 210 wide with hard
    // margins of 5 and a user right margin of 10, the left margin may run from 5 to 195, and an
    // entry of 15 is stored as 10.
    const double max = (vertical ? p.paper_height : p.paper_width) - hard_margin(opposite(id)) - *user_margin(opposite(id));
    char field[101], cur_text[64];
    GetDlgItemText(dialog, id, field, sizeof field);
    // The present margin is rounded as the field shows it, so that an untouched field compares
    // equal below. A negative user margin counts as none.
    std::snprintf(cur_text, sizeof cur_text, "%2.2lf", *user_margin(id) < 0 ? min : min + *user_margin(id));
    const double current = std::atof(cur_text);
    double v;
    char text[101];
    char msg[256];
    if (plot_parse_length(field, text, &v) != 0) {
        std::snprintf(msg, sizeof msg, "%s %s .\n%s %g%.3s - %g%.3s", std::string(get_string(8960)).c_str(), text, std::string(get_string(8918)).c_str(), min,
                      p.unit_text, max, p.unit_text);
        warn(msg, 1149);
        set_length(dialog, id, "%2.2lf", current);
        return 0;
    }
    // This must come before the range test. A hard margin of 4.233 is shown as 4.23, which is
    // below the minimum, so merely leaving the field would otherwise raise a warning.
    if (std::fabs(v - current) < 1e-9) return -1;
    if (v == 0) v = min;
    if (v < min - 1e-9 || v > max + 1e-9) {
        std::snprintf(msg, sizeof msg, "%s %g%.3s %s.\n%s %g%.3s - %g%.3s", std::string(get_string(8958)).c_str(), v, p.unit_text,
                      std::string(get_string(3075)).c_str(), std::string(get_string(8959)).c_str(), min, p.unit_text, max, p.unit_text);
        warn(msg, 1149);
        set_length(dialog, id, "%2.2lf", current);
        return 0;
    }
    *user_margin(id) = v - min;
    set_length(dialog, id, "%2.2lf", v);
    recompute_printable();
    plot_scale_update(dialog);
    return 1;
}

// Checks the pen width unit and returns 1 when it is taken. After a refusal plot_state is
// unchanged and the field shows the old value again.
int plot_weight_validate(HWND dialog) {
    char field[101], text[101], t[64], msg[256];
    GetDlgItemText(dialog, 119, field, sizeof field);
    // A resolution of zero or less is replaced by 1 to keep the division valid. The minimum is one
    // over the resolution, to four decimals: 600 gives 0.0016767 and so 0.0017.
    const int lx = plot_printer.caps.logpixelsx > 0 ? plot_printer.caps.logpixelsx : 1;
    std::snprintf(t, sizeof t, "%3.4lf", 1.0 / lx + 0.00001);
    const double min = std::atof(t);
    double v;
    if (plot_parse_length(field, text, &v) != 0) {
        std::snprintf(msg, sizeof msg, "%s %s .\n", get_string(8913), text);
        warn(msg, 1149);
        set_length(dialog, 119, "%3.4lf", plot_state.pen_width_unit);
        return 0;
    }
    if (v == 0) v = min;
    if (v < min) {
        std::snprintf(msg, sizeof msg, "%s %g%.3s .\n%s %g%.3s .", std::string(get_string(8913)).c_str(), v, plot_state.unit_text,
                      std::string(get_string(8920)).c_str(), min, plot_state.unit_text);
        warn(msg, 1149);
        set_length(dialog, 119, "%3.4lf", plot_state.pen_width_unit);
        return 0;
    }
    // The stored value is rounded to the four decimals that the field is formatted with, so what
    // is shown and what is used agree.
    std::snprintf(t, sizeof t, "%3.4lf", v);
    plot_state.pen_width_unit = std::atof(t);
    set_length(dialog, 119, "%3.4lf", plot_state.pen_width_unit);
    return 1;
}

// Takes the scale typed in field 112 and returns 0 when it is refused. The fields are refreshed in
// both cases, so a refused entry is replaced by the old scale text.
int plot_scale_entry(HWND dialog) {
    char text[81], current[kPlotScaleTextSize + 16];
    GetDlgItemText(dialog, 112, text, sizeof text);
    std::snprintf(current, sizeof current, "1:%5.4lf", plot_scale_get());
    int ok = 1;
    // Text that matches the current scale in either form is not parsed again, so leaving the field
    // cannot lose digits of the stored number through its rounded text.
    if (std::strcmp(text, current) != 0 && std::strcmp(text, plot_scale_text()) != 0) {
        const double old_n = plot_scale_get();
        char old_text[kPlotScaleTextSize];
        str_copy_n(old_text, plot_scale_text(), sizeof old_text);
        // plot_scale_from_string takes no argument, so the typed text is put into the shared scale
        // text before the call. Both the number and the text were saved above and are put back
        // together on refusal.
        str_copy_n(plot_scale_text(), text, static_cast<int>(kPlotScaleTextSize));
        plot_scale_from_string();
        // Written as a negation so that a scale that is not a number is refused along with zero
        // and negative ones.
        if (!(plot_scale_get() > 0)) {
            char msg[256];
            std::snprintf(msg, sizeof msg, "%s %s (%5.4lf)\n", get_string(8917), text, plot_scale_get());
            warn(msg, 1149);
            plot_scale_set(old_n);
            str_copy_n(plot_scale_text(), old_text, static_cast<int>(kPlotScaleTextSize));
            ok = 0;
        }
    }
    plot_scale_update(dialog);
    return ok;
}

// Turns a wanted plot width into the scale that gives it. A blank or zero entry is refused here,
// because the width is a divisor.
int plot_width_entry(HWND dialog) {
    char field[101], text[101];
    GetDlgItemText(dialog, 114, field, sizeof field);
    double width;
    if (plot_parse_length(field, text, &width) != 0 || !(width > 0)) {
        char msg[256];
        std::snprintf(msg, sizeof msg, "%s %s .\n", get_string(8917), text);
        warn(msg, 1149);
        plot_scale_update(dialog);
        return 0;
    }
    const int32_t* w = plot_window_coords();
    const double f = plot_unit_factor(), u = plot_state.units_per_unit;
    // When the window reaches the drawing's right edge, the entry is limited to the width that the
    // stretch from w[0] to max_x has at the present scale.
    if (cur_krd && w[2] >= cur_krd->max_x)
        width = std::min(width, f * (static_cast<double>(cur_krd->max_x) - w[0]) / (u * plot_scale_get()));
    // The conversion comes before the subtraction so that far apart coordinates cannot overflow 32
    // bits. A window of no width counts as one unit, which keeps the scale above zero.
    double dx = static_cast<double>(w[2]) - w[0];
    if (dx == 0) dx = 1;
    // The scale is inversely proportional to the width: with f 1, u 100 and dx 20000, a width of
    // 10 gives 20 and a width of 20 gives 10.
    plot_scale_set(f * dx / (u * width));
    plot_scale_format();
    plot_scale_update(dialog);
    return 1;
}

void take_backup() {
    const plot_state_rec& p = plot_state;
    g_backup.margins[0] = p.margin_left;
    g_backup.margins[1] = p.margin_right;
    g_backup.margins[2] = p.margin_top;
    g_backup.margins[3] = p.margin_bottom;
    g_backup.pen_width_unit = p.pen_width_unit;
    g_backup.n = plot_scale_get();
    str_copy_n(g_backup.scale_text, plot_scale_text(), sizeof g_backup.scale_text);
}

// Needs an earlier take_backup. The printable size follows from the margins, so it is computed
// again last.
void restore_backup() {
    plot_state_rec& p = plot_state;
    p.margin_left = g_backup.margins[0];
    p.margin_right = g_backup.margins[1];
    p.margin_top = g_backup.margins[2];
    p.margin_bottom = g_backup.margins[3];
    p.pen_width_unit = g_backup.pen_width_unit;
    plot_scale_set(g_backup.n);
    str_copy_n(plot_scale_text(), g_backup.scale_text, static_cast<int>(kPlotScaleTextSize));
    recompute_printable();
}

// Runs the check of an edit field; false when it refused the entry.
bool field_check(HWND dialog, int id) {
    // An unchanged margin returns -1 and counts as accepted. The checks warn and put back the old
    // value themselves, which is why plotproc can ignore the result.
    switch (id) {
        case 107:
        case 108:
        case 109:
        case 110: return plot_margin_validate(dialog, id) != 0;
        case 112: return plot_scale_entry(dialog) != 0;
        case 114: return plot_width_entry(dialog) != 0;
        case 119: return plot_weight_validate(dialog) != 0;
        default: return true;
    }
}

// Must be called before EndDialog or a new fill, while the controls still hold what the user
// typed.
void keep_job_texts(HWND dialog) {
    GetDlgItemText(dialog, 126, g_saved_name, sizeof g_saved_name);
    GetDlgItemText(dialog, 132, g_saved_number, sizeof g_saved_number);
}

// Checks the name first and then the number, and stores neither until both are good. A refusal
// leaves the dialog open with the last good text back in the field.
void print_pressed(HWND dialog) {
    BOOL ok = FALSE;
    const UINT copies = GetDlgItemInt(dialog, 1154, &ok, FALSE);
    // A blank or unreadable count becomes 1, and others are held within 1 to 100, so 250 prints
    // 100 copies.
    plot_copies_set(static_cast<int16_t>(ok ? std::clamp<UINT>(copies, 1, 100) : 1));
    char name[64];
    GetDlgItemText(dialog, 126, name, sizeof name);
    std::string n = name;
    while (!n.empty() && n.back() == ' ') n.pop_back();
    if (n.empty()) {
        warn("Some text is required.  A blank Print Job Name is hard to identify and track.", 2701);
        SetDlgItemText(dialog, 126, plot_job.name);
        return;
    }
    char number[33];
    GetDlgItemText(dialog, 132, number, sizeof number);
    std::string t = number;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // Only the digits at the end of the field count: "Job 0042" gives the text "0042" and the
    // number 42.
    size_t start = t.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(t[start - 1]))) --start;
    if (start == t.size()) {
        warn("A Print Job Number must be included with the Job Name.", 2701);
        SetDlgItemText(dialog, 132, plot_job.number_text);
        return;
    }
    // Eighteen digits are the most kept, which always fits a signed 64-bit number, so strtoll
    // cannot overflow.
    const std::string digits = t.substr(start, 18);
    str_copy_n(plot_job.name, n.substr(0, 31).c_str(), sizeof plot_job.name);
    str_copy_n(plot_job.number_text, digits.c_str(), sizeof plot_job.number_text);
    plot_job.number = std::strtoll(digits.c_str(), nullptr, 10);
    // The dialog can show a job without a usable plot window, so both the window and the filled
    // dialog are required before the job starts.
    if ((plot_state.flags & (kPlotWindowSet | kPlotDialogValid)) != (kPlotWindowSet | kPlotDialogValid)) {
        warn(get_string(3540), 2701);
        return;
    }
    // A result of -99 keeps the dialog open for another try. Otherwise the flags are cleared, so
    // that plot_command sees no request to pick a window and leaves its loop.
    if (plot_run(1) != -99) {
        plot_state.flags = 0;
        EndDialog(dialog, 1);
    }
}

// Button 121 saves the defaults in the ini file and button 120 the settings in the printer's own
// file. The user is shown the target path first, and nothing is written unless he confirms.
void save_pressed(HWND dialog, int id) {
    char ini[260] = "", file[260] = "", msg[700];
    ini_path_get(ini);
    if (id == 121) {
        std::snprintf(msg, sizeof msg, "%s%s ", get_string(1173), ini);
    } else {
        plot_printer_file(file, sizeof file);
        std::snprintf(msg, sizeof msg, "%s,%s\n%s%s ", plot_printer.device, plot_printer.port, get_string(1173), file);
    }
    if (MessageBox(dialog, msg, get_string(1149), MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
    const int32_t ok = id == 121 ? plot_settings_save_defaults() : plot_settings_save(file);
    if (!ok) error_box("The printer settings could not be saved.");
}

INT_PTR CALLBACK plotproc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            plot_dialog_init(dialog);
            if (!(plot_state.printer_flags & kPrinterTestMode)) ShowWindow(GetDlgItem(dialog, 1027), SW_HIDE);
            // The backup is taken once for each command, not at each opening, so Cancel after
            // picking a window still returns to the values from before the first opening.
            if (!(plot_state.flags & kPlotBackupTaken)) {
                take_backup();
                plot_state.flags |= kPlotBackupTaken;
            }
            status_msg(get_string(3524));
            SetDlgItemText(dialog, 1154, "1");
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            // Handled before the ids, so that losing focus never acts as a button press. The
            // checked edit fields have no case below, and their other notifications fall to the
            // default.
            if (code == EN_KILLFOCUS) {
                if (!g_busy) field_check(dialog, id);
                return TRUE;
            }
            switch (id) {
                case 103:
                    if (plot_window_from_extents() != 0) {
                        warn(get_string(3552), 2701);
                    } else {
                        // The whole drawing is available at once, so the window is set here and
                        // the requests to place a page or pick corners are dropped.
                        plot_state.flags = static_cast<uint16_t>((plot_state.flags & ~(kPlotPlacePage | kPlotPickCorners)) |
                                                                 kPlotWindowSet);
                        EnableWindow(GetDlgItem(dialog, 106), FALSE);
                        plot_scale_update(dialog);
                    }
                    status_msg(get_string(3524));
                    return TRUE;
                case 104:
                    // Placing a page and picking corners exclude each other, so each choice clears
                    // the other's flag. The window itself is chosen only after button 106 has
                    // closed the dialog.
                    plot_state.flags = static_cast<uint16_t>((plot_state.flags & ~kPlotPickCorners) | kPlotPlacePage);
                    EnableWindow(GetDlgItem(dialog, 106), TRUE);
                    return TRUE;
                case 105:
                    plot_state.flags = static_cast<uint16_t>((plot_state.flags & ~kPlotPlacePage) | kPlotPickCorners);
                    EnableWindow(GetDlgItem(dialog, 106), TRUE);
                    return TRUE;
                case 106:
                    // The dialog closes so that the user can work in the drawing. The flag set by
                    // 104 or 105 tells plot_command which way to pick before it opens the dialog
                    // again.
                    keep_job_texts(dialog);
                    EndDialog(dialog, 1);
                    return TRUE;
                case 111:
                    EnableWindow(GetDlgItem(dialog, 112), TRUE);
                    EnableWindow(GetDlgItem(dialog, 114), FALSE);
                    return TRUE;
                case 113:
                    EnableWindow(GetDlgItem(dialog, 114), TRUE);
                    EnableWindow(GetDlgItem(dialog, 112), FALSE);
                    return TRUE;
                case 115:
                    EnableWindow(GetDlgItem(dialog, 112), FALSE);
                    EnableWindow(GetDlgItem(dialog, 114), FALSE);
                    plot_scale_to_fit();
                    plot_scale_update(dialog);
                    return TRUE;
                case 116:
                    plot_printer_setup(dialog);
                    // A cleared flag after setup means the capabilities have to be read again. If
                    // that fails the dialog ends with its flags cleared, which also ends the
                    // command's loop.
                    if (!(plot_state.printer_flags & kPrinterCapsRead)) {
                        if (plot_read_printer_caps() != 0) {
                            error_box("Printer Setup, unable to get new configuration");
                            plot_state.flags = 0;
                            EndDialog(dialog, 1);
                            return TRUE;
                        }
                        keep_job_texts(dialog);
                        // With this flag the new fill keeps the job name and number typed so far.
                        plot_state.flags |= kPlotRestoreJob;
                        plot_dialog_init(dialog);
                        // The backup is renewed, so a later Cancel returns to the values as they
                        // stand with the new printer, not to those of the former one.
                        take_backup();
                        status_msg(get_string(3524));
                    }
                    return TRUE;
                case 117: plot_colors_run(dialog); return TRUE;
                case 118: print_pressed(dialog); return TRUE;
                case 120:
                case 121: save_pressed(dialog, id); return TRUE;
                case 127:
                    // The flag is the master and the check mark is set from it, so the two cannot
                    // drift apart.
                    plot_state.printer_flags ^= kPrinterToFile;
                    CheckDlgButton(dialog, 127, (plot_state.printer_flags & kPrinterToFile) ? BST_CHECKED : BST_UNCHECKED);
                    return TRUE;
                case 128: plot_save_as_pressed(dialog); return TRUE;
                case 1027: plot_capabilities_show(app->frame_window); return TRUE;
                case 2:
                    restore_backup();
                    // Clearing both requests makes plot_command leave its loop. The dialog still
                    // ends with 1, because plot_command takes 0 or less as a failure to show it.
                    plot_state.flags &= static_cast<uint16_t>(~(kPlotPlacePage | kPlotPickCorners));
                    EndDialog(dialog, 1);
                    return TRUE;
                default: return FALSE;
            }
        }
        default: return FALSE;
    }
}

// The command prints text, not the drawing, when given from the macro bar (id 0), in a
// macro editor window, or when the keyboard focus is in an edit control of its own.
bool prints_text(int16_t id) {
    if (id == 0) return true;
    if (cur_krv != nullptr && cur_krv->macro_window) return true;
    const HWND focus = GetFocus();
    // No focus, or focus in the drawing's own window, means that the drawing is printed.
    if (!IsWindow(focus) || (cur_krv != nullptr && focus == cur_krv->window)) return false;
    char name[16] = "";
    GetClassName(focus, name, sizeof name);
    return strcasecmp(name, "edit") == 0;
}

// The scale and the window the dialog opens with: the stored window, or the drawing's
// extents when none is stored.
void plot_prepare_window() {
    // The scale and units_per_unit are set before the window is measured. A scale of 0 means not
    // yet set, and is read from the scale text.
    if (plot_scale_get() == 0) plot_scale_from_string();
    plot_state.units_per_unit = cur_settings->points_per_unit;
    const int32_t* w = plot_window_coords();
    // Four zero coordinates stand for no stored window. If the extents give none either,
    // kPlotWindowSet stays clear and the dialog opens with its plot controls disabled.
    if (w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 0) {
        plot_window_from_extents_switch = 1;
        if (plot_window_from_extents() == 0)
            plot_state.flags |= kPlotWindowSet;
        else
            plot_state.window_width = plot_state.window_height = 0;
    } else {
        plot_window_size();
        plot_state.flags |= kPlotWindowSet;
        plot_window_mark();
    }
}

// The dialog opened by number: the drawing's window and the printer are made ready as the
// command makes them, and a printer that cannot be read shows no dialog.
INT_PTR CALLBACK plot_launched_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // The preparation must be complete before plotproc sees this message, because its fill reads
    // the flags, paper size and window. Later messages pass straight through.
    if (message == WM_INITDIALOG) {
        if (cur_krd == nullptr || cur_settings == nullptr) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        plot_state.flags = 0;
        plot_window_from_extents_switch = 0;
        plot_set_paper_units(cur_settings->unit_type);
        if (!(plot_state.printer_flags & kPrinterCapsRead)) {
            if (plot_read_printer_caps() != 0) {
                EndDialog(dialog, -1);
                return TRUE;
            }
        } else if (!(plot_state.printer_flags & kPrinterCustomPens)) {
            // Pens are taken from the palette again when the printer was already read, unless the
            // user has set custom ones, which are kept.
            plot_pens_from_palette();
        }
        plot_prepare_window();
    }
    return plotproc(dialog, message, wparam, lparam);
}

}  // namespace

// Returns -99 when there is no drawing or settings, the printer cannot be read or the dialog fails
// to open, and 0 otherwise, even after Cancel. The print job itself is started inside the dialog
// by print_pressed.
int32_t plot_command(int16_t id) {
    if (cur_krd == nullptr || cur_settings == nullptr) return -99;
    plot_state.flags = 0;
    plot_window_from_extents_switch = 0;
    plot_set_paper_units(cur_settings->unit_type);
    const bool text = prints_text(id);
    if (!(plot_state.printer_flags & kPrinterCapsRead)) {
        if (plot_read_printer_caps() != 0) return -99;
    } else if (!(plot_state.printer_flags & kPrinterCustomPens)) {
        plot_pens_from_palette();
    }
    if (text) {
        print_text_window(id);
        return 0;
    }
    plot_prepare_window();
    // The dialog result only tells whether it could be shown; the flags decide what follows. Print
    // and Cancel leave neither picking flag set and end the loop, while button 106 leaves one set
    // and leads to a pick and another opening.
    for (;;) {
        const INT_PTR r = DialogBox(app->host_instance, "PLOT", app->frame_window, plotproc);
        // The view's paint after the dialog draws only what it uncovered, and the mark.
        plot_window_mark_repaint();
        if (r <= 0) {
            MessageBox(HWND(), std::string(get_string(8909)).c_str(), std::string(get_string(1149)).c_str(), MB_OK | MB_ICONERROR);
            return -99;
        }
        if (!(plot_state.flags & (kPlotPlacePage | kPlotPickCorners))) break;
        if (plot_state.flags & kPlotPlacePage)
            plot_window_by_placing();
        else
            plot_window_by_corners();
        // Both flags are needed for plot_dialog_init to bring back the typed job name and number,
        // and the first also keeps the original backup from being overwritten.
        plot_state.flags |= kPlotBackupTaken | kPlotRestoreJob;
    }
    return 0;
}

namespace {
// The macro bar prints the editor's text through the Print command.
const question_fill<int32_t, int16_t> bar_print_fill{macro_bar_print, plot_command};
// Uses plot_launched_proc and not plotproc, since a dialog opened by number has not been through
// the preparation in plot_command.
const dialog_number_fill dialog_47_fill{47, plot_launched_proc};
}  // namespace
