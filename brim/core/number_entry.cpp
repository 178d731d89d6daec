// Number entry and length formatting.
#include "core/number_entry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "kro_constants.h"
#include "lumerk.h"

namespace {

// Converts between typed text and numbers, and between lengths in drawing points and their shown
// form. The gr_ functions run a modal entry dialog in a loop until the value is accepted or the
// user cancels, while the dlg_ functions read one field of a dialog that is already open. Both
// kinds write the caller's value only on success. Lengths go out through format_length and come
// back through parse_length; the two share the current settings and points_per_unit, so a change
// to the form of one must be matched in the other.
constexpr int kDlgPrompt = 420, kDlgEdit = 401;

// The template answers while no settings are current, so callers never get a null pointer.
const settings_record* settings() { return cur_settings != nullptr ? cur_settings : &settings_template; }

double points_per_unit() {
    const settings_record* s = settings();
    // A zero or negative setting falls back to 1024, which keeps the divisions by this value
    // defined.
    double u = s->points_per_unit > 0 ? s->points_per_unit : 1024;
    // In paper space a unit covers more points: with 1024 points and a scale of 48, one shown unit
    // is 49152 points.
    if (cur_krd != nullptr && cur_krd->paper_space && s->drawing_scale > 0) u *= s->drawing_scale;
    return u;
}

int32_t limit_max() { return cur_krd != nullptr ? cur_krd->max_x : krd_template.max_x; }
int32_t limit_min() { return cur_krd != nullptr ? cur_krd->min_x : krd_template.min_x; }

const char* unit_sign(int16_t type) {
    switch (type) {
        case 1:
        case 2: return get_string(650);
        case 3: return get_string(651);
        case 4: return get_string(652);
        case 5: return get_string(655);
        case 6: return get_string(653);
        default: return "";
    }
}

// The entry dialog's state: one dialog at a time.
const char* g_prompt = "";
// A dialog opened by number (not through gr_getnum_dialog) edits this buffer.
char g_own[64] = "";
int16_t g_max_length = sizeof g_own - 1;
char* g_buffer = g_own;

// The dialog ends with 0 for a text and -99 for cancel. It works on the g_ variables, which must
// be set before it opens.
INT_PTR CALLBACK gr_getnum_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, kDlgPrompt, g_prompt);
            // The limit holds for typing only; a longer text set by the program is not cut by it.
            SendDlgItemMessage(dialog, kDlgEdit, EM_LIMITTEXT, static_cast<WPARAM>(g_max_length), 0);
            SetDlgItemText(dialog, kDlgEdit, g_buffer);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                // The count includes the terminating zero, so the buffer needs room for
                // g_max_length + 1 bytes.
                GetDlgItemText(dialog, kDlgEdit, g_buffer, g_max_length + 1);
                // An empty field counts as cancel.
                EndDialog(dialog, g_buffer[0] != '\0' ? 0 : -99);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, -99);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

void report_range(const char* prompt, const char* range) {
    char text[kMessageBufferSize * 2];
    std::snprintf(text, sizeof text, "%s%s", get_string(3075), range);
    status_msg(text);
    (void)prompt;
}

// Whether the text is a whole number with nothing after it.
bool read_long(const char* text, long* value) {
    char* end = nullptr;
    *value = std::strtol(text, &end, 10);
    // No digits were read. The value has been written all the same, so callers pass a local and
    // use it only on true.
    if (end == text) return false;
    while (*end == ' ') ++end;
    // Trailing blanks are allowed, so "12 " passes and "12a" does not.
    return *end == '\0';
}

bool read_double(const char* text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text, &end);
    if (end == text) return false;
    while (*end == ' ') ++end;
    // strtod also accepts words such as "inf" and "nan"; the finite test refuses them.
    return *end == '\0' && std::isfinite(*value);
}

// Callers pass captions straight from the message table, whose one buffer the next lookup
// overwrites: the caption is copied before the box's own text is looked up.
void range_box(const char* caption, const char* range) {
    const std::string title = caption ? caption : "";
    char text[kMessageBufferSize * 2];
    std::snprintf(text, sizeof text, "%s%s", get_string(9060), range);
    MessageBox(HWND(), text, title.c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// A typed text that is no number at all, under the field's caption (copied first, as above).
void not_a_number_box(const char* caption) {
    const std::string title = caption ? caption : "";
    MessageBox(HWND(), get_string(1127), title.c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// A length typed into a dialog: at least one digit, and nothing but the characters of
// numbers, fractions, feet and inch marks and a unit sign at the end.
bool length_well_formed(const char* text) {
    // Checks only which characters occur, not their order: "5'-3 1/2\"" and "12 cm" pass, "12x"
    // stops at the x, and "/" fails for want of a digit.
    bool digit = false;
    const char* p = text;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') digit = true;
        else if (!std::strchr(" .+-/'\"", *p)) break;
    }
    while (*p == 'm' || *p == 'c' || *p == ' ') ++p;
    return digit && *p == '\0';
}

void refocus(HWND dialog, int item) {
    HWND control = GetDlgItem(dialog, item);
    SetFocus(control);
    // Selecting the whole text lets the next keystroke replace the refused entry.
    SendMessage(control, EM_SETSEL, 0, -1);
}

}  // namespace

bool lengths_decimal(const settings_record* s) {
    return s != nullptr && (s->scaled_units == 2 || s->scaled_units == KRO_DECIMAL);
}

// The decimal form has two codes, 2 and KRO_DECIMAL; both are stored as 2 and anything else as 1.
// lengths_decimal accepts either code.
int16_t display_form_stored(int16_t form) { return form == 2 || form == KRO_DECIMAL ? 2 : 1; }

void fraction_reduce(int32_t* numerator, int32_t* denominator) {
    if (*numerator <= 0 || *denominator <= 0) return;
    // Euclid's algorithm: 8 and 16 leave a = 8, so 8/16 becomes 1/2. A numerator of zero has
    // already returned unchanged.
    int32_t a = *numerator, b = *denominator;
    while (b != 0) {
        const int32_t t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) {
        *numerator /= a;
        *denominator /= a;
    }
}

// Splits the length into whole units and a rounded fraction. With 1024 points per unit, sixteenths
// and unit type 1, 65024 gives whole 63 and rest 512, thus 8/16; that is written as 5 feet, 3 and
// 1/2. The target must have room for the sign, the numbers and the unit sign, as no size is
// passed.
void format_length(int32_t length, char* target) {
    const settings_record* s = settings();
    const bool paper = cur_krd != nullptr && cur_krd->paper_space;
    char* out = target;
    *out = '\0';
    // 64 bits, because the negation below would overflow for the smallest 32-bit length.
    int64_t value = length;
    if (value < 0) {
        *out++ = '-';
        *out = '\0';
        value = -value;
    }
    const double u = points_per_unit();
    const bool decimal = lengths_decimal(s);
    int32_t decimals = s->display_precision < 0 ? 0 : s->display_precision > 10 ? 10 : s->display_precision;
    // The number of parts in one unit: 100 for two decimals, or the denominator itself, with 16
    // when none is set.
    const int64_t scale = decimal ? static_cast<int64_t>(std::pow(10, decimals))
                                  : (s->display_denominator > 0 ? s->display_denominator : 16);
    // The small addition lifts a length just under a whole unit: 1023 of 1024 points gives 1.
    int64_t whole = static_cast<int64_t>(value / u + 0.001);
    int64_t rest = value - whole * static_cast<int64_t>(u);
    // After such a lift the rest is negative (1023 - 1024 = -1) and counts as zero.
    if (rest < 0) rest = 0;
    int64_t fraction = static_cast<int64_t>(rest * scale / u + 0.5);
    // Rounding can fill the fraction: a rest of 1000 in sixteenths gives 16, which must become one
    // more whole unit rather than 16/16.
    while (fraction >= scale) {
        fraction -= scale;
        ++whole;
    }
    char* end = out;
    // Unit type 1 splits into feet and inches outside paper space. This comes after the carry, so
    // 11 and 16/16 inches turn into a foot.
    if (s->unit_type == 1 && !paper) {
        const int64_t feet = whole / 12;
        whole %= 12;
        if (feet > 0) end += std::sprintf(end, s->display_format == 3 ? "%lld'-" : "%lld'", static_cast<long long>(feet));
    }
    if (decimal) {
        end += std::sprintf(end, "%lld", static_cast<long long>(whole));
        // Zero-padded to the precision: 5 hundredths must read .05 and not .5.
        if (decimals > 0) end += std::sprintf(end, ".%0*lld", static_cast<int>(decimals), static_cast<long long>(fraction));
    } else {
        int32_t f = static_cast<int32_t>(fraction), d = static_cast<int32_t>(scale);
        fraction_reduce(&f, &d);
        if (f == 0)
            end += std::sprintf(end, "%lld", static_cast<long long>(whole));
        else
            end += std::sprintf(end, (!paper && s->display_format == 1) ? "%lld-%d/%d" : "%lld %d/%d",
                                static_cast<long long>(whole), f, d);
    }
    // Paper space takes its sign from paper_units and ignores the drawing's unit type.
    if (paper) {
        if (s->unit_display) std::strcpy(end, s->paper_units == 2 ? get_string(650) : get_string(655));
        return;
    }
    // Unit type 1 gets its sign even when the display of units is switched off.
    if (s->unit_display || s->unit_type == 1) std::strcpy(end, unit_sign(s->unit_type));
}

// Reads a length in the form the settings ask for and rounds it to points. A null or empty text
// reads as 0 with success, so a caller that must refuse it checks the text first, as
// dlg_get_length_quiet does. Returns 0, or -99 when the result lies outside the drawing limits.
int16_t parse_length(const char* text, int32_t* length) {
    const settings_record* s = settings();
    const bool paper = cur_krd != nullptr && cur_krd->paper_space;
    const double u = points_per_unit();
    const char* p = text ? text : "";
    while (*p == ' ') ++p;
    double sign = 1;
    if (*p == '+') ++p;
    else if (*p == '-') {
        sign = -1;
        ++p;
    }
    double value = 0;
    // Fractional form: number collects the digits being read and whole the finished parts. In 5'-3
    // 1/2" the foot mark makes whole 60, the blank after the 3 makes it 63, the slash moves 1 to
    // the numerator, and 2 stays in number, giving 63.5.
    if (!lengths_decimal(s)) {
        double whole = 0, number = 0, numerator = 0;
        bool have_numerator = false;
        double place = 0;  // after a decimal point: the value of the next digit's place
        for (;; ++p) {
            const char c = *p;
            if (c >= '0' && c <= '9') {
                if (place > 0) {
                    number += (c - '0') * place;
                    place /= 10;
                } else {
                    number = number * 10 + (c - '0');
                }
            } else if (c == '.' && place == 0) {
                // A decimal number in the fractional form ("2.5" is two and a half).
                place = 0.1;
            } else if (c == '"') {
                // The inch mark is skipped and not taken as the end, so the number before it stays
                // pending until the loop is left.
                continue;
            } else if (c == '\'') {
                // For unit type 3 this mark ends the reading instead of meaning feet.
                if (s->unit_type == 3) break;
                whole += number * 12;
                number = 0;
                place = 0;
            } else if (c == ' ' || c == '-') {
                // A blank or dash closes a part; several in a row add only zero, so "5'- 3" reads
                // like "5'-3".
                whole += number;
                number = 0;
                place = 0;
            } else if (c == '/') {
                numerator = number;
                number = 0;
                place = 0;
                have_numerator = true;
            } else {
                // The first other character, such as a unit letter or the terminating zero, ends
                // the reading without an error.
                break;
            }
        }
        if (have_numerator)
            value = whole + (number > 0 ? numerator / number : 0);
        else
            value = whole + number;
    } else {
        // Parts that sscanf does not reach keep these zeros, so "5" alone, or "5'" without inches,
        // still gives a defined value.
        double first = 0, second = 0;
        char unit = 0, dash = 0;
        int got;
        if (paper || s->unit_type != 1) {
            got = std::sscanf(p, "%lf%c", &first, &unit);
        } else if (s->display_format == 3) {
            // Display format 3 writes a dash after the foot mark. It needs its own %c, or the
            // inches would be read as a negative number.
            got = std::sscanf(p, "%lf%c%c%lf", &first, &unit, &dash, &second);
        } else {
            got = std::sscanf(p, "%lf%c%lf", &first, &unit, &second);
        }
        (void)got;
        value = first;
        // 5'-3.25 under unit type 1 gives 5 * 12 + 3.25 = 63.25; unit type 2 takes the feet alone.
        if (unit == '\'' && (s->unit_type == 1 || s->unit_type == 2)) {
            value *= 12;
            if (s->unit_type == 1) value += second;
        }
    }
    // The half is added before the sign is applied, so that the truncating cast below rounds
    // negative lengths like positive ones: -2.6 points becomes -3.1 and then -3.
    const double g = (value * u + 0.5) * sign;
    // Compared as a double before the cast, since a value beyond 32 bits has no defined
    // conversion. The extra 1 leaves room for the half added above.
    if (std::fabs(g) > double(limit_max()) + 1) {
        *length = g > 0 ? limit_max() + 1 : limit_min() - 1;
        return -99;
    }
    *length = static_cast<int32_t>(g);
    return 0;
}

// Lends the caller's buffer to the dialog procedure through the g_ variables. The buffer must hold
// max_length + 1 bytes, and its content on entry is the first text shown.
int16_t gr_getnum_dialog(const char* prompt, int16_t max_length, char* buffer) {
    const char* const outer_prompt = g_prompt;
    const int16_t outer_max = g_max_length;
    char* const outer_buffer = g_buffer;
    g_prompt = prompt ? prompt : "";
    g_max_length = max_length;
    g_buffer = buffer;
    HWND owner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    const INT_PTR r = DialogBoxParam(app->host_instance, "GET_INTEGER", owner, gr_getnum_proc, 0);
    // The caller's buffer is gone once it returns: what was in force before (the dialog's
    // own buffer, or an outer entry's) comes back, so a dialog opened by number later
    // never writes into it.
    g_prompt = outer_prompt, g_max_length = outer_max, g_buffer = outer_buffer;
    // A dialog that could not be created returns -1 and so counts as cancelled too.
    return r == 0 ? 0 : -99;
}

// Asks until a whole number in range is given; -99 on cancel, with the value untouched. Bounds
// with low >= high switch the range check off, but the 16-bit limits still hold.
int16_t gr_getshort(const char* prompt, int16_t low, int16_t high, int16_t* value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%hd", *value);
    for (;;) {
        if (gr_getnum_dialog(prompt, 6, buffer) != 0) return -99;
        long v = 0;
        const bool number = read_long(buffer, &v) && v >= -32768 && v <= 32767;
        if (number && (low >= high || (v >= low && v <= high))) {
            *value = static_cast<int16_t>(v);
            return 0;
        }
        char range[48];
        std::snprintf(range, sizeof range, " (%hd - %hd)", low, high);
        report_range(prompt, range);
        // The refused text is replaced by the old value before the dialog opens again.
        std::snprintf(buffer, sizeof buffer, "%hd", *value);
    }
}

int16_t gr_getlong(const char* prompt, int32_t low, int32_t high, int32_t* value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", *value);
    for (;;) {
        if (gr_getnum_dialog(prompt, 10, buffer) != 0) return -99;
        long v = 0;
        const bool number = read_long(buffer, &v) && v >= INT32_MIN && v <= INT32_MAX;
        if (number && (low >= high || (v >= low && v <= high))) {
            *value = static_cast<int32_t>(v);
            return 0;
        }
        char range[48];
        std::snprintf(range, sizeof range, " (%d to %d)", low, high);
        report_range(prompt, range);
        std::snprintf(buffer, sizeof buffer, "%d", *value);
    }
}

// Equal bounds mean no range. The decimals shape only the text shown, so a value typed with more
// digits is kept as typed.
int16_t gr_getreal(const char* prompt, double low, double high, int16_t decimals, double* value) {
    const int d = decimals < 0 ? 0 : decimals > 10 ? 10 : decimals;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", d, *value);
    for (;;) {
        if (gr_getnum_dialog(prompt, 14, buffer) != 0) return -99;
        double v = 0;
        if (read_double(buffer, &v) && (low == high || (v >= low && v <= high))) {
            *value = v;
            return 0;
        }
        char range[96];
        std::snprintf(range, sizeof range, " (%.*f - %.*f)", d, low, d, high);
        report_range(prompt, range);
        std::snprintf(buffer, sizeof buffer, "%.*f", d, *value);
    }
}

int16_t gr_getdouble(const char* prompt, double low, double high, double* value) {
    char shown[48], buffer[48];
    std::snprintf(shown, sizeof shown, "%.3f", *value);
    // The unrounded value is not visible in the field: 0.12345 shows as 0.123. The copy in shown
    // tells an untouched field from a typed one.
    std::strcpy(buffer, shown);
    for (;;) {
        if (gr_getnum_dialog(prompt, 9, buffer) != 0) return -99;
        // A text given back unchanged keeps the value exactly.
        if (std::strcmp(buffer, shown) == 0) return 0;
        double v = 0;
        if (read_double(buffer, &v)) {
            // A bound is shown with three decimals and may be rounded past itself: with low =
            // 0.1254 the user reads and types 0.125, which is moved up to 0.1254 instead of being
            // refused.
            if (low != high && v < low && v >= low - 0.0009) v = low;
            if (low != high && v > high && v <= high + 0.0009) v = high;
            if (low == high || (v >= low && v <= high)) {
                *value = v;
                return 0;
            }
        }
        char text[kMessageBufferSize * 2];
        std::snprintf(text, sizeof text, "%s (%.3f - %.3f)", get_string(3075), low, high);
        error_box(text);
    }
}

// The length form of the entry loop. Equal bounds mean no range, and a refused text stays in the
// field for the user to correct.
int16_t gr_getdist(const char* prompt, int32_t low, int32_t high, int32_t* value) {
    char buffer[64];
    format_length(*value, buffer);
    for (;;) {
        if (gr_getnum_dialog(prompt, 50, buffer) != 0) return -99;
        int32_t v = 0;
        const int16_t parsed = parse_length(buffer, &v);
        if (parsed == 0 && (low == high || (v >= low && v <= high))) {
            *value = v;
            return 0;
        }
        char a[64], b[64], range[160];
        format_length(low, a);
        format_length(high, b);
        std::snprintf(range, sizeof range, " (%s to %s)", a, b);
        report_range(prompt, range);
    }
}

// Returns 1 with the value set, or 0 after a message and with the focus back on the field, so that
// the caller keeps its dialog open. The range is checked in every case, without the no-range form
// of dlg_get_long.
int dlg_get_short(HWND dialog, int item, int16_t low, int16_t high, int16_t* value, const char* caption) {
    char text[81] = "";
    GetDlgItemText(dialog, item, text, sizeof text);
    long v = 0;
    if (read_long(text, &v) && v >= low && v <= high) {
        *value = static_cast<int16_t>(v);
        return 1;
    }
    char range[64];
    std::snprintf(range, sizeof range, ", %d - %d", low, high);
    range_box(caption, range);
    refocus(dialog, item);
    return 0;
}

int dlg_get_long(HWND dialog, int item, int32_t low, int32_t high, int32_t* value, const char* caption) {
    char text[81] = "";
    GetDlgItemText(dialog, item, text, sizeof text);
    long v = 0;
    if (read_long(text, &v) && (low >= high || (v >= low && v <= high))) {
        *value = static_cast<int32_t>(v);
        return 1;
    }
    char range[64];
    std::snprintf(range, sizeof range, ", %d - %d", low, high);
    range_box(caption, range);
    refocus(dialog, item);
    return 0;
}

// Shows nothing and moves no focus. A 0 does not tell why the field was refused.
int dlg_get_length_quiet(HWND dialog, int item, int32_t low, int32_t high, int32_t* value) {
    char text[81] = "";
    GetDlgItemText(dialog, item, text, sizeof text);
    int32_t v = 0;
    // The form is checked first, because parse_length would take "abc" as 0.
    if (!length_well_formed(text) || parse_length(text, &v) != 0) return 0;
    if (low != high && (v < low || v > high)) return 0;
    *value = v;
    return 1;
}

namespace {

// The bound of a length range as the dialog shows it: the display rounds, so a bound of 1
// unit would read 0", a length the dialog refuses. The lowest (or highest) length inside
// the range whose shown form is taken back inside the range, found by halving.
int32_t shown_bound(int32_t low, int32_t high, bool lowest) {
    // Sends a length through the same display and reading that the user's text takes. With
    // sixteenths of 1024 points, 1 is shown as 0 and comes back as 0, below a low bound of 1.
    auto shown_inside = [&](int32_t v) {
        char text[64];
        format_length(v, text);
        int32_t back = 0;
        return parse_length(text, &back) == 0 && back >= low && back <= high;
    };
    const int32_t bound = lowest ? low : high;
    if (low >= high || shown_inside(bound)) return bound;
    // 64 bits keep the sum of two large bounds from overflowing.
    int64_t inside = lowest ? high : low, outside = bound;  // shown_inside(inside) is assumed
    // When even the opposite bound fails there is nothing to halve towards, and the plain bound is
    // returned.
    if (!shown_inside(static_cast<int32_t>(inside))) return bound;
    // Either side may be the larger, depending on which bound is sought. The loop ends with the
    // two adjacent: for a low bound of 1 it stops at 32, the first length shown as 1/16.
    while (inside - outside > 1 || outside - inside > 1) {
        const int64_t middle = (inside + outside) / 2;
        (shown_inside(static_cast<int32_t>(middle)) ? inside : outside) = middle;
    }
    return static_cast<int32_t>(inside);
}

}  // namespace

int dlg_get_length(HWND dialog, int item, int32_t low, int32_t high, int32_t* value, const char* caption_given) {
    // Reading and showing lengths looks up the unit signs in the message table, whose one
    // buffer the caller's caption may be: the caption is taken first.
    const std::string caption = caption_given ? caption_given : "";
    if (dlg_get_length_quiet(dialog, item, low, high, value)) return 1;
    // The quiet check gives no reason, so the field is read again to choose between the two
    // messages: not a length at all, or out of range.
    char typed[81] = "";
    GetDlgItemText(dialog, item, typed, sizeof typed);
    if (!length_well_formed(typed)) {
        not_a_number_box(caption.c_str());
        refocus(dialog, item);
        return 0;
    }
    char a[64], b[64], range[160];
    format_length(shown_bound(low, high, true), a);
    format_length(shown_bound(low, high, false), b);
    std::snprintf(range, sizeof range, ", %s - %s", a, b);
    range_box(caption.c_str(), range);
    refocus(dialog, item);
    return 0;
}

// Rounds to the given decimals before comparing: with two decimals 2.346 becomes 2.35, and that is
// both checked and stored. Equal bounds mean no range.
int dlg_get_double_quiet(HWND dialog, int item, double low, double high, int16_t decimals, double* value) {
    char text[81] = "";
    GetDlgItemText(dialog, item, text, sizeof text);
    double v = 0;
    if (!read_double(text, &v)) return 0;
    char cut[64];
    std::snprintf(cut, sizeof cut, "%.*f", decimals < 0 ? 0 : decimals, v);
    v = std::strtod(cut, nullptr);
    if (low != high && (v < low || v > high)) return 0;
    *value = v;
    return 1;
}

int dlg_get_double(HWND dialog, int item, double low, double high, int16_t decimals, double* value,
                   const char* caption) {
    if (dlg_get_double_quiet(dialog, item, low, high, decimals, value)) return 1;
    char text[81] = "";
    GetDlgItemText(dialog, item, text, sizeof text);
    // Read again only to pick the message; a number that gets here has failed the range check.
    double v = 0;
    if (!read_double(text, &v)) {
        not_a_number_box(caption);
    } else {
        char range[96];
        const int d = decimals < 0 ? 0 : decimals;
        std::snprintf(range, sizeof range, ", %.*f - %.*f", d, low, d, high);
        range_box(caption, range);
    }
    refocus(dialog, item);
    return 0;
}

void dlg_set_long(HWND dialog, int item, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetDlgItemText(dialog, item, text);
}

void dlg_set_double(HWND dialog, int item, double value, int16_t decimals) {
    char text[64];
    // Negative decimals count as 0, as in the reading functions, since printf would take a
    // negative precision as its default of six.
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, value);
    SetDlgItemText(dialog, item, text);
}

namespace {
// The number entry as macros open it by number.
const dialog_number_fill dialog_56_fill{56, gr_getnum_proc};
}  // namespace
