// The drawing information and units dialogs.
//
// The drawing password is the drawing files' traditional check text: a DES-style hash of
// at most eight characters salted with the password's own first two, of which eight
// characters are stored. It keeps files of other programs readable, and the drawing itself
// is not encrypted: it stops a casual opening, nothing more, and the dialog does not call
// it protection. The first entry of a new password is wiped when the dialog ends.
#include "settings/drawing_dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/dim_setup_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "core/scale_text.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "dimension/assoc_edits.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/dialog_launcher.h"
#include "store/password.h"
#include "store/reference.h"


namespace {

// ---- Drawing information ---------------------------------------------------------------

enum {
    kFileName = 400, kDescription = 401, kPrompt = 402, kCreatedBy = 403, kProject = 404, kCreated = 405,
    kTotal = 406, kUpdatedBy = 407, kUpdated = 408, kSession = 409, kPassword = 410,
};
// These are positions in the settings record's drawing_info array, so their order is the layout of
// the data: moving one would show and store texts under the wrong heading.
enum { kInfoCreated, kInfoUpdated, kInfoCreatedBy, kInfoUpdatedBy, kInfoProject, kInfoDescription };

constexpr int32_t kMsgDeletePrompt = 3568, kMsgAssign = 3588, kMsgRetype = 3589, kMsgIncorrect = 3586,
                  kMsgPasswordCaption = 3581, kMsgDeleteQuestion = 3378;

// State of one run of the drawing dialog, reset at WM_INITDIALOG. It carries the two-entry
// password dialogue between messages and keeps the old password data for Cancel.
struct drawing_dialog_state {
    // True between the first entry of a new password and a matching second one; `first` holds the
    // text to compare with during that time.
    bool retype = false;
    char first[kPasswordMaxLength + 1] = {};
    int16_t had_password = 0;
    char had_hash[9] = {};
    // Set by a notification from the session or the password field. Without it OK leaves the
    // session time alone instead of restarting it from the number shown.
    bool times_touched = false;
    bool open = false;
    // Guards password_step against itself: its message boxes and SetFocus calls take the focus
    // from the password field, and that loss would start the step again.
    bool in_password_step = false;
};
drawing_dialog_state g_draw;

// Has to run before EndDialog: with `open` false, a focus change during closing no longer starts a
// password step. explicit_bzero is used because a plain memset of memory that is not read again
// may be optimised away.
void draw_state_end() {
    explicit_bzero(g_draw.first, sizeof g_draw.first);
    g_draw.retype = false;
    g_draw.open = false;
}

bool has_password() { return cur_settings != nullptr && cur_settings->password_flag != 0; }

void show_prompt(HWND dialog) {
    const int32_t id = has_password() ? kMsgDeletePrompt : g_draw.retype ? kMsgRetype : kMsgAssign;
    SetDlgItemText(dialog, kPrompt, get_string(id));
}

void show_times(HWND dialog) {
    krd* d = cur_krd;
    settings_record* s = cur_settings;
    // Minutes carried over plus those since the base time. With 30 carried, a base of 1000 and a
    // clock at 1012 the session is 42; 100 earlier editing minutes make the total 142.
    const int32_t session = d->minutes_carried + (time_minutes_now() - s->open_time);
    s->session_time = session;
    dlg_set_long(dialog, kSession, session);
    dlg_set_long(dialog, kTotal, session + d->editing_minutes);
}

void password_warning(HWND dialog) {
    // Message texts share one buffer: the caption is copied before the text is looked up.
    const std::string caption = get_string(kMsgPasswordCaption);
    MessageBox(dialog, get_string(kMsgIncorrect), caption.c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    SendDlgItemMessage(dialog, kPassword, EM_SETSEL, 0, -1);
    SetFocus(GetDlgItem(dialog, kPassword));
}

// The password step: true when the dialog may go on (nothing typed, or the step done).
bool password_step(HWND dialog) {
    // False, so that a nested call can never let OK go on while the outer step is undecided.
    if (g_draw.in_password_step) return false;
    g_draw.in_password_step = true;
    char text[kPasswordMaxLength + 1] = {};
    GetDlgItemText(dialog, kPassword, text, sizeof text);
    bool ok = true;
    if (text[0] != '\0') {
        char form[kPasswordStoredSize + 1];
        // With a password set, the typed text must match it before its removal is offered. Without
        // one, the text is the first or second entry of a new password.
        if (has_password()) {
            password_stored_form(text, form);
            // The typed text is turned into its stored form and the two forms are compared; the
            // password itself is not kept in the drawing.
            if (std::memcmp(form, cur_krd->password_hash, kPasswordStoredSize) != 0) {
                password_warning(dialog);
                ok = false;
            } else if (yes_no_box(get_string(kMsgDeleteQuestion), 0)) {
                // Written straight to the drawing, before OK is pressed; Cancel restores the flag
                // and the hash from g_draw. If the question is answered with no, the password
                // stays and the step still counts as done.
                cur_settings->password_flag = 0;
                std::memset(cur_krd->password_hash, 0, sizeof cur_krd->password_hash);
                g_draw.retype = false;
            }
        } else if (!g_draw.retype) {
            // Both buffers have the same size, so the terminator is copied too.
            std::memcpy(g_draw.first, text, sizeof g_draw.first);
            SetDlgItemText(dialog, kPassword, "");
            g_draw.retype = true;
            show_prompt(dialog);
            SetFocus(GetDlgItem(dialog, kPassword));
            ok = false;  // OK waits for the retyped password
        } else if (std::strcmp(text, g_draw.first) != 0) {
            // `retype` and the first entry are kept, so the user can try the second entry again
            // without starting over.
            password_warning(dialog);
            ok = false;
        } else {
            password_stored_form(text, form);
            // The extra byte copies the terminator after the stored characters.
            std::memcpy(cur_krd->password_hash, form, kPasswordStoredSize + 1);
            cur_settings->password_flag = 1;
            explicit_bzero(g_draw.first, sizeof g_draw.first);
            g_draw.retype = false;
        }
        explicit_bzero(form, sizeof form);
    }
    explicit_bzero(text, sizeof text);
    if (ok) {
        // The move of focus happens while in_password_step is still set, so the loss it causes is
        // ignored. Emptying the field then lets a following OK pass through this step without
        // repeating it.
        SetFocus(GetDlgItem(dialog, kCreatedBy));
        SetDlgItemText(dialog, kPassword, "");
        show_prompt(dialog);
    }
    g_draw.in_password_step = false;
    return ok;
}

// The session minutes typed: true when empty or a whole number (then the session's base).
bool time_step(HWND dialog) {
    // Room for nine digits, so the largest number that can be read is 999999999, which fits the
    // 32-bit field.
    char text[10] = {};
    GetDlgItemText(dialog, kSession, text, sizeof text);
    if (text[0] == '\0') return true;
    long minutes = 0;
    bool good = true;
    // Digits only: a sign, a blank or a decimal point makes the entry bad, although strtol would
    // accept some of these.
    for (const char* p = text; *p; ++p) good = good && *p >= '0' && *p <= '9';
    if (good) {
        errno = 0;
        minutes = std::strtol(text, nullptr, 10);
        good = errno == 0 && minutes >= 0 && minutes <= INT32_MAX;
    }
    if (!good) {
        // A refused entry is replaced by the running time, and the false result keeps the dialog
        // open.
        show_times(dialog);
        return false;
    }
    // The typed number becomes the carried minutes and the clock restarts from now: after typing
    // 45 the session shows 45, and five minutes later 50.
    cur_krd->minutes_carried = static_cast<int32_t>(minutes);
    cur_settings->open_time = time_minutes_now();
    show_times(dialog);
    return true;
}

// The field must be 64 bytes long and `keep` at most 63, since the local buffer also needs a
// terminator. Clearing the whole field first removes the tail of a longer old text.
void store_text(HWND dialog, int item, char* field, int keep) {
    char text[64] = {};
    GetDlgItemText(dialog, item, text, keep + 1);
    std::memset(field, 0, 64);
    std::memcpy(field, text, static_cast<size_t>(keep));
}

void fill_drawing_dialog(HWND dialog) {
    const settings_record& s = *cur_settings;
    char name[kPathSize];
    // A copy is cut up here, because the extension is removed in place and the drawing still needs
    // its full file name.
    str_copy_n(name, cur_krd->file_name, sizeof name);
    char* base = std::strrchr(name, '/');
    // Either kind of slash may come last, and the later one wins. Only the last extension is
    // dropped: jobs\plan.v2.krd is shown as plan.v2.
    if (char* back = std::strrchr(name, '\\'); back != nullptr && (base == nullptr || back > base)) base = back;
    base = base ? base + 1 : name;
    if (char* dot = std::strrchr(base, '.')) *dot = '\0';
    SetDlgItemText(dialog, kFileName, base);
    auto text_of = [&](int index) {
        static char buffer[65];
        // A stored text may fill all 64 bytes without a terminator, so one is added in a larger
        // buffer. The buffer is shared by all calls: each text must be used before the next is
        // fetched.
        std::memcpy(buffer, s.drawing_info[index], 64);
        buffer[64] = '\0';
        return buffer;
    };
    SetDlgItemText(dialog, kDescription, text_of(kInfoDescription));
    SetDlgItemText(dialog, kCreatedBy, text_of(kInfoCreatedBy));
    SetDlgItemText(dialog, kProject, text_of(kInfoProject));
    SetDlgItemText(dialog, kUpdatedBy, text_of(kInfoUpdatedBy));
    SetDlgItemText(dialog, kCreated, text_of(kInfoCreated));
    SetDlgItemText(dialog, kUpdated, text_of(kInfoUpdated));
    // These limits match the lengths that store_text keeps on OK, so a typed text is not cut short
    // when it is stored.
    SendDlgItemMessage(dialog, kDescription, EM_LIMITTEXT, 63, 0);
    for (int item : {kCreatedBy, kProject, kUpdatedBy}) SendDlgItemMessage(dialog, item, EM_LIMITTEXT, 32, 0);
    SendDlgItemMessage(dialog, kPassword, EM_LIMITTEXT, kPasswordMaxLength, 0);
    show_times(dialog);
}

// ---- Units ------------------------------------------------------------------------------

enum {
    // The unit buttons are consecutive, so a button's id less kUnitFirst, plus one, is the unit
    // type. The style buttons run 2, 3, 1, which is why check_style gives kStyle2 as the first of
    // the group and kStyle1 as the last.
    kUnitFirst = 450, kUnitLast = 456, kWorldWidth = 457, kSmallest = 458, kAccuracy = 459, kFractional = 460,
    kDecimal = 461, kStyle2 = 462, kStyle3 = 463, kStyle1 = 464, kPaperInches = 465, kPaperCm = 466,
    kScale = 467, kAccuracyLabel = 476, kSuffix = 477,
};
constexpr int32_t kMsgSmallest = 3376, kMsgFracAccuracy = 3371, kMsgDecimalPlaces = 3379, kMsgScaleRange = 3559;

// The settings the units dialog changes directly while it is open, kept together so that Cancel
// can put them back.
struct unit_settings {
    int16_t unit_type, scaled_units, display_format, unit_display, paper_units;
    int32_t points_per_unit, display_denominator, display_precision;
    double drawing_scale;
};
struct unit_dialog_state {
    unit_settings kept;
    int16_t paper_space;
};
unit_dialog_state g_unit;

unit_settings unit_settings_of(const settings_record& s) {
    // Filled by position, so the order must follow the members of unit_settings. A new member has
    // to be added here and in unit_settings_put, or Cancel would not restore it.
    return {s.unit_type, s.scaled_units, s.display_format, s.unit_display, s.paper_units,
            s.points_per_unit, s.display_denominator, s.display_precision, s.drawing_scale};
}

void unit_settings_put(settings_record* s, const unit_settings& u) {
    s->unit_type = u.unit_type;
    s->scaled_units = u.scaled_units;
    s->display_format = u.display_format;
    s->unit_display = u.unit_display;
    s->paper_units = u.paper_units;
    s->points_per_unit = u.points_per_unit;
    s->display_denominator = u.display_denominator;
    s->display_precision = u.display_precision;
    s->drawing_scale = u.drawing_scale;
}

bool fractional() { return !lengths_decimal(cur_settings); }

// The decimals "%.10lf" shows of a value, trailing zeros not counted.
int count_decimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10lf", value);
    const char* dot = std::strchr(text, '.');
    if (dot == nullptr) return 0;
    // Counts from the last decimal back, dot[n] being the nth one: 0.125 prints as 0.1250000000
    // and gives 3, while a third uses all ten places and gives 10.
    int n = static_cast<int>(std::strlen(dot + 1));
    while (n > 0 && dot[n] == '0') --n;
    return n;
}

void show_world_width(HWND dialog) {
    char text[64] = {};
    KroDbutoString(cur_krd->max_x - cur_krd->min_x, text);
    SetDlgItemText(dialog, kWorldWidth, text);
}

void show_scale(HWND dialog) {
    char text[64] = {};
    KroDwgScaletoString(cur_settings->drawing_scale, text);
    SetDlgItemText(dialog, kScale, text);
}

void show_smallest(HWND dialog) {
    char text[48];
    // Keeps the division below from meeting a zero or negative setting.
    const int32_t per_unit = cur_settings->points_per_unit > 0 ? cur_settings->points_per_unit : 1;
    if (fractional()) {
        std::snprintf(text, sizeof text, "1 / %-11ld", static_cast<long>(per_unit));
    } else {
        const double v = 1.0 / per_unit;
        // Shows just the decimals the value needs: 8 points per unit read 0.125, and 10 read 0.1.
        std::snprintf(text, sizeof text, "%.*f", count_decimals(v), v);
    }
    SetDlgItemText(dialog, kSmallest, text);
}

void show_accuracy(HWND dialog) {
    char text[48];
    // The two forms have separate settings: a denominator for fractions and a number of places for
    // decimals. Switching the form does not convert one into the other.
    if (fractional()) std::snprintf(text, sizeof text, "1 / %-14ld", static_cast<long>(cur_settings->display_denominator));
    else std::snprintf(text, sizeof text, "%-3ld", static_cast<long>(cur_settings->display_precision));
    SetDlgItemText(dialog, kAccuracy, text);
    SetDlgItemText(dialog, kAccuracyLabel, get_string(fractional() ? kMsgFracAccuracy : kMsgDecimalPlaces));
}

void enable_unit_controls(HWND dialog) {
    // Unit type 1 is the one with a choice of display styles; the other types have the suffix box
    // instead.
    const bool feet_inch = cur_settings->unit_type == 1;
    for (int item : {kStyle1, kStyle2, kStyle3}) EnableWindow(GetDlgItem(dialog, item), feet_inch);
    EnableWindow(GetDlgItem(dialog, kSuffix), !feet_inch);
}

void check_style(HWND dialog) {
    const int16_t style = cur_settings->display_format;
    // A stored format other than 2 or 3 is shown as style 1, without changing the setting.
    CheckRadioButton(dialog, kStyle2, kStyle1, style == 2 ? kStyle2 : style == 3 ? kStyle3 : kStyle1);
}

// The typed fraction's number put alone into the item, so that the item checker reads
// and reports it as any number.
bool read_fraction(HWND dialog, int item, int32_t low, int32_t high, int32_t* value, const char* caption, bool quiet) {
    char text[64] = {};
    GetDlgItemText(dialog, item, text, sizeof text);
    long n = 0;
    if (quiet) {
        // The quiet form, used for OK, neither changes the field nor shows a message. `value` is
        // left alone when the text is refused.
        if (!fraction_denominator(text, &n) || n < low || n > high) return false;
        *value = static_cast<int32_t>(n);
        return true;
    }
    const char* slash = std::strrchr(text, '/');
    // 1 / 16 is cut down to its 16 before the checker reads it. The callers show the setting again
    // afterwards, which brings back the full fraction.
    SetDlgItemText(dialog, item, slash ? slash + 1 : text);
    return dlg_get_long(dialog, item, low, high, value, caption) != 0;
}

// The smallest unit read: true with the settings that follow it applied.
bool smallest_step(HWND dialog, bool quiet) {
    settings_record* s = cur_settings;
    // At least 1, so that the division for the lower limit is defined and the range up to it is
    // never empty.
    const int32_t max_x = cur_krd->max_x > 1 ? cur_krd->max_x : 1;
    int32_t per_unit = s->points_per_unit;
    bool ok;
    if (fractional()) {
        ok = read_fraction(dialog, kSmallest, 1, max_x, &per_unit, get_string(kMsgSmallest), quiet);
    } else {
        double value = 0;
        // The small allowance lets the lowest permitted value through when its decimal form rounds
        // to just under the exact quotient.
        const double low = 1.0 / max_x - 1e-14;
        ok = quiet ? dlg_get_double_quiet(dialog, kSmallest, low, 1.0, 10, &value) != 0
                   : dlg_get_double(dialog, kSmallest, low, 1.0, 10, &value, get_string(kMsgSmallest)) != 0;
        // Rounds to the nearest whole number of points: 0.125 gives 8, and 0.3 gives 3.
        if (ok) per_unit = static_cast<int32_t>(1.0 / value + 0.5);
    }
    if (ok && per_unit >= 1) {
        s->points_per_unit = per_unit;
        // The display may not be finer than the smallest unit. With 8 points per unit a
        // denominator of 16 drops to 8 and the decimal places to 3 at most. Coarser settings are
        // kept.
        if (s->display_denominator > per_unit) s->display_denominator = per_unit;
        const int places = count_decimals(1.0 / per_unit);
        if (places < s->display_precision) s->display_precision = places;
    }
    // Runs after a refused entry too, replacing it with the setting still in force.
    if (!quiet) {
        show_smallest(dialog);
        show_accuracy(dialog);
        show_world_width(dialog);
        show_scale(dialog);
    }
    return ok;
}

bool accuracy_step(HWND dialog, bool quiet) {
    settings_record* s = cur_settings;
    bool ok;
    if (fractional()) {
        int32_t denominator = s->display_denominator;
        // The smallest unit in force is the upper limit, so this step has to come after
        // smallest_step when both are checked.
        ok = read_fraction(dialog, kAccuracy, 1, s->points_per_unit, &denominator, get_string(kMsgFracAccuracy), quiet);
        if (ok) s->display_denominator = denominator;
    } else {
        int32_t places = s->display_precision;
        // The quiet branch calls the lambda on the spot. fraction_denominator reads a plain number
        // as well, and 0 to 10 is the same range that the reporting branch allows.
        ok = quiet ? [&] {
            char text[32] = {};
            GetDlgItemText(dialog, kAccuracy, text, sizeof text);
            long n = 0;
            if (!fraction_denominator(text, &n) || n < 0 || n > 10) return false;
            places = static_cast<int32_t>(n);
            return true;
        }()
                   : dlg_get_long(dialog, kAccuracy, 0, 10, &places, get_string(kMsgDecimalPlaces)) != 0;
        if (ok) s->display_precision = places;
    }
    if (!quiet) {
        show_accuracy(dialog);
        if (ok) {
            show_world_width(dialog);
            show_scale(dialog);
        }
    }
    return ok;
}

void scale_step(HWND dialog) {
    char text[64] = {};
    GetDlgItemText(dialog, kScale, text, sizeof text);
    double scale = 0;
    // A scale of nothing or below zero would divide the rescaling of the dimension setup
    // by nothing: it is refused like one that cannot be read.
    if (KroStringtoDwgScale(text, &scale) != KRO_OK || !(scale > 0) || !std::isfinite(scale))
        KroPutErrorMsg(get_string(kMsgScaleRange));
    else
        cur_settings->drawing_scale = scale;
    // Shown whether or not the entry was taken, so a refused text gives way to the scale in force.
    show_scale(dialog);
}

// A control losing the focus to Cancel is not checked: the user is leaving.
bool focus_to_cancel(HWND dialog) { return GetFocus() == GetDlgItem(dialog, IDCANCEL); }

void fill_unit_dialog(HWND dialog) {
    settings_record* s = cur_settings;
    // Must come before any control can change a setting, since this copy is what Cancel returns
    // to.
    g_unit.kept = unit_settings_of(*s);
    g_unit.paper_space = cur_krd->paper_space;
    // Paper space is switched off while the dialog runs. Both ways out put the kept value back,
    // and any new one must do so too.
    cur_krd->paper_space = 0;
    // An unknown unit type is shown as the seventh button, but the stored value changes only when
    // a button is clicked.
    const int16_t type = s->unit_type >= 1 && s->unit_type <= 7 ? s->unit_type : 7;
    CheckRadioButton(dialog, kUnitFirst, kUnitLast, kUnitFirst + type - 1);
    CheckRadioButton(dialog, kFractional, kDecimal, fractional() ? kFractional : kDecimal);
    check_style(dialog);
    CheckRadioButton(dialog, kPaperInches, kPaperCm, s->paper_units == 2 ? kPaperInches : kPaperCm);
    CheckDlgButton(dialog, kSuffix, s->unit_display ? BST_CHECKED : BST_UNCHECKED);
    enable_unit_controls(dialog);
    SetFocus(GetDlgItem(dialog, kUnitFirst + type - 1));
    show_scale(dialog);
    show_world_width(dialog);
    show_smallest(dialog);
    show_accuracy(dialog);
}

}  // namespace

// Reads the number after the last slash, or the whole text if it has none: 1 / 16 and 16 both give
// 16. The numerator is not looked at. Text such as 1/ or 1/16x is refused and leaves `value`
// alone; zero and negative numbers pass, so callers check the range.
bool fraction_denominator(const char* text, long* value) {
    const char* p = std::strrchr(text, '/');
    p = p ? p + 1 : text;
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    // strtol reports overflow only through errno, which it does not clear on success, so an old
    // error would otherwise be taken for one of its own.
    errno = 0;
    const long n = std::strtol(p, &end, 10);
    if (end == p || errno != 0) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return false;
    *value = n;
    return true;
}

void dim_setup_rescale(dim_setup_record* d, double ratio) {
    // The setup record is packed: each field is read and written by name, never through a
    // pointer to it.
    auto scaled = [ratio](int32_t length) {
        // Fractions are dropped towards zero, so 25 at a ratio of 0.5 becomes 12. The limits are
        // applied before the cast, because converting a double outside the range of int32_t is
        // undefined.
        const double v = std::trunc(length * ratio);
        return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    d->extens_offset = scaled(d->extens_offset);
    d->extens_extens = scaled(d->extens_extens);
    d->extens_length = scaled(d->extens_length);
    d->stagger_dist = scaled(d->stagger_dist);
    d->extern_length = scaled(d->extern_length);
    d->text_size = scaled(d->text_size);
    d->leader_length = scaled(d->leader_length);
    d->mark_size = scaled(d->mark_size);
    d->text_offset = scaled(d->text_offset);
    d->length_fix_ext = scaled(d->length_fix_ext);
    // The marker scale is a factor and not a length, so it is not cut to a whole number.
    d->marker_scale = d->marker_scale * ratio;
}

namespace {

// Per open drawing: the setup's values as last given by anything but a scale change, the
// drawing scale they were made for, and what the last rescaling made of them. Kept beside
// the drawing record: the setup itself is not saved with the drawing.
struct setup_base {
    // Used only as a key to find the entry; the drawing is not reached through it.
    const krd* drawing;
    dim_setup_record base, rescaled;
    double scale;
};
std::vector<setup_base> g_setup_bases;

}  // namespace

// Rescales from the kept base and not from the last result, so losses from truncation do not add
// up. A text size of 25 made for scale 100 becomes 12 at scale 50, and returning to 100 gives 25
// again, where doubling the 12 would give 24.
void dim_setup_rescale_to(krd* d, double before, double after, double program_scale) {
    dim_setup_record* setup = &d->dim_setup;
    auto at = std::find_if(g_setup_bases.begin(), g_setup_bases.end(),
                           [d](const setup_base& b) { return b.drawing == d; });
    // The scale of 0 marks a new entry, which makes the test below take the present setup as its
    // base.
    if (at == g_setup_bases.end()) at = g_setup_bases.insert(g_setup_bases.end(), setup_base{d, {}, {}, 0});
    // A setup changed since the last rescaling (a dialog, a file, another drawing once
    // at this record's place) is the new base, made for the scale the dialog started
    // from; the program's own setup (a new or reopened drawing) is made for the program's
    // scale.
    if (!(at->scale > 0 && std::memcmp(setup, &at->rescaled, sizeof *setup) == 0)) {
        // The test compares whole records, so a change to any one field since the last rescaling
        // makes all the present values the new base.
        at->base = *setup;
        const bool programs = std::memcmp(setup, &krd_template.dim_setup, sizeof *setup) == 0 &&
                              program_scale > 0 && std::isfinite(program_scale);
        at->scale = programs ? program_scale : before;
    }
    *setup = at->base;
    dim_setup_rescale(setup, after / at->scale);
    // Kept for the comparison at the next call, which tells an untouched result from a setup that
    // something else has changed.
    at->rescaled = *setup;
}

extern "C" INT_PTR CALLBACK i_drawdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            g_draw = drawing_dialog_state();
            g_draw.open = true;
            // password_step writes the flag and the hash directly, so both are saved here for
            // Cancel.
            g_draw.had_password = cur_settings->password_flag;
            std::memcpy(g_draw.had_hash, cur_krd->password_hash, sizeof g_draw.had_hash);
            fill_drawing_dialog(dialog);
            show_prompt(dialog);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int item = LOWORD(wparam), code = HIWORD(wparam);
            // A nonzero code is a notification from the field, and merely entering it is enough to
            // count as touched.
            if ((item == kSession || item == kPassword) && code != 0) g_draw.times_touched = true;
            if (item == kPassword && code == EN_SETFOCUS) show_prompt(dialog);
            if (item == kPassword && code == EN_KILLFOCUS && g_draw.open) {
                HWND to = GetFocus();
                // Leaving for OK is skipped because OK runs the password step itself, and leaving
                // for Cancel because the typed password is to be dropped.
                if (to != GetDlgItem(dialog, IDOK) && to != GetDlgItem(dialog, IDCANCEL)) password_step(dialog);
            }
            if (item == IDOK) {
                // Both checks come before the first text is stored, so if one keeps the dialog
                // open the description, names and project are still unchanged.
                if (!password_step(dialog)) return TRUE;
                if (g_draw.times_touched) {
                    if (!time_step(dialog)) return TRUE;
                    g_draw.times_touched = false;
                }
                settings_record* s = cur_settings;
                store_text(dialog, kDescription, s->drawing_info[kInfoDescription], 63);
                store_text(dialog, kCreatedBy, s->drawing_info[kInfoCreatedBy], 32);
                store_text(dialog, kProject, s->drawing_info[kInfoProject], 32);
                store_text(dialog, kUpdatedBy, s->drawing_info[kInfoUpdatedBy], 32);
                cur_krd->modified = 1;
                draw_state_end();
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (item == IDCANCEL) {
                // The texts and the session base need no undoing, as they are written only on the
                // way through OK.
                cur_settings->password_flag = g_draw.had_password;
                std::memcpy(cur_krd->password_hash, g_draw.had_hash, sizeof g_draw.had_hash);
                draw_state_end();
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

extern "C" INT_PTR CALLBACK i_unitdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    settings_record* s = cur_settings;
    switch (message) {
        case WM_INITDIALOG:
            fill_unit_dialog(dialog);
            center_dialog(dialog);
            return FALSE;  // the focus was set on the unit type
        case WM_COMMAND: {
            const int item = LOWORD(wparam), code = HIWORD(wparam);
            if (item >= kUnitFirst && item <= kUnitLast && code == BN_CLICKED) {
                const int16_t type = static_cast<int16_t>(item - kUnitFirst + 1);
                if (type != s->unit_type) {
                    // Applied only when the type really changes, since a second click on the same
                    // button also arrives here. The factor goes from the old type to the new one,
                    // so unit_type may be replaced only after it has been used.
                    s->drawing_scale *= unit_conversion_factor(s->unit_type, type);
                    s->unit_type = type;
                }
                enable_unit_controls(dialog);
                if (type == 1) check_style(dialog);
                show_scale(dialog);
                show_world_width(dialog);
                return TRUE;
            }
            if ((item == kPaperInches || item == kPaperCm) && code == BN_CLICKED) {
                const int16_t units = item == kPaperInches ? 2 : 5;
                if (units != s->paper_units) {
                    // Going from centimetres to inches turns a scale of 100 into 254. The other
                    // factor is the reciprocal, so switching back returns to 100 apart from
                    // rounding.
                    s->drawing_scale *= units == 2 ? 2.54 : 0.39370078740157477;
                    if (s->drawing_scale == 0) s->drawing_scale = 1.0;
                    s->paper_units = units;
                }
                show_scale(dialog);
                return TRUE;
            }
            if ((item == kFractional || item == kDecimal) && code == BN_CLICKED) {
                s->scaled_units = item == kFractional ? 1 : 2;
                show_smallest(dialog);
                show_accuracy(dialog);
                show_scale(dialog);
                show_world_width(dialog);
                return TRUE;
            }
            if ((item == kStyle1 || item == kStyle2 || item == kStyle3 || item == kSuffix) && code == BN_CLICKED) {
                if (item == kSuffix) s->unit_display = IsDlgButtonChecked(dialog, kSuffix) == BST_CHECKED ? 1 : 0;
                else s->display_format = item == kStyle1 ? 1 : item == kStyle2 ? 2 : 3;
                show_scale(dialog);
                show_world_width(dialog);
                return TRUE;
            }
            // Typed values are taken when their field loses the focus, and errors are reported at
            // that point.
            if (code == EN_KILLFOCUS && !focus_to_cancel(dialog)) {
                if (item == kSmallest) smallest_step(dialog, false);
                if (item == kAccuracy) accuracy_step(dialog, false);
                if (item == kScale) scale_step(dialog);
                return TRUE;
            }
            if (item == IDOK) {
                // The smallest unit comes first, because it may lower the accuracy settings and is
                // the limit for a fractional accuracy. A refused value keeps the dialog open
                // without a message from these quiet checks.
                if (!smallest_step(dialog, true) || !accuracy_step(dialog, true)) {
                    SetFocus(GetDlgItem(dialog, IDOK));
                    return TRUE;
                }
                cur_krd->paper_space = g_unit.paper_space;
                status_refresh_all();
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (item == IDCANCEL) {
                // Put back before status_refresh_all, so that the refresh works from the restored
                // settings.
                unit_settings_put(s, g_unit.kept);
                cur_krd->paper_space = g_unit.paper_space;
                status_refresh_all();
                show_smallest(dialog);
                show_accuracy(dialog);
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

int32_t drawing_dialog_command() {
    // Both dialog procedures use the current drawing and settings without testing them, so the
    // launch is refused here when either is absent.
    if (cur_krd == nullptr || cur_settings == nullptr) return -99;
    KroLaunchDialogBox(34);
    return 0;
}

int32_t unit_dialog_command() {
    if (cur_krd == nullptr || cur_settings == nullptr) return -99;
    // The dialog changes the scale in place, so the old value has to be read before the launch to
    // have a ratio afterwards.
    const double before = cur_settings->drawing_scale;
    KroLaunchDialogBox(41);
    const double after = cur_settings->drawing_scale;
    // A stored scale of nothing cannot be a ratio's base: the setup is left as it is.
    if (after != before && before > 0 && after > 0 && std::isfinite(before) && std::isfinite(after)) {
        // Reached only when the scale has really changed. After Cancel the old scale is back, the
        // two values are equal, and neither the setup nor the associated objects are touched.
        dim_setup_rescale_to(cur_krd, before, after, settings_template.drawing_scale);
        KroUpdateAllAssocObjects();
        cur_krd->modified = 1;
    }
    return 0;
}

namespace {
// The numbers must agree with those that drawing_dialog_command and unit_dialog_command pass to
// KroLaunchDialogBox.
const dialog_number_fill dialog_34_fill{34, i_drawdlg};
const dialog_number_fill dialog_41_fill{41, i_unitdlg};
}  // namespace
