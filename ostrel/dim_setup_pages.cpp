// The pages of the dimension setup sheet: which control edits which field on each page,
// the one procedure they share, and the Text page's own controls (sizes in points,
// accuracy, fonts and TrueType faces).
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "dim_setup_sheet.h"
#include "kro_constants.h"
#include "ostrel_frame.h"
#include "ostrel_sheet.h"

namespace {

// The byte offset of a record field, in the 16 bits a binding keeps. The kind in the same row
// decides how many bytes are read there, so kind and field type must agree: radio, check and whole
// take 16 bits, length and tolerance 32, angle and real a double, with spacing_factor handled
// apart.
#define AT(f) static_cast<uint16_t>(offsetof(dim_setup_record, f))
// Low bounds are inclusive, so the smallest positive double as a low bound refuses 0 and lets
// through anything greater.
constexpr double kAboveZero = std::numeric_limits<double>::denorm_min();
// This works for real controls whose low bound is 0 or more. The whole kind compares with its high
// bound in any case, so it needs a true one.
constexpr double kNoTop = -1.0;  // a high bound below the low one: none
const char* const kScaleBad = "Entered scale factor is invalid, Please correct";

// Controls the Linear, Continuous\Baseline and Angular pages share.
#define TEXT_PLACEMENT                                                                                     \
    {2139, dim_ctl::off, AT(internal_pos), 0, 0, 0, nullptr},                                              \
        {2149, dim_ctl::check, AT(force_text_ext), 0, 0, 0, nullptr},                                      \
        {2140, dim_ctl::placement, AT(internal_pos), 1, 0, 0, nullptr},                                    \
        {2141, dim_ctl::placement, AT(internal_pos), 2, 0, 0, nullptr},                                    \
        {2142, dim_ctl::placement, AT(internal_rot), 5, 0, 0, nullptr},                                    \
        {2143, dim_ctl::placement, AT(internal_rot), 7, 0, 0, nullptr},                                    \
        {2147, dim_ctl::placement, AT(external_rot), 5, 0, 0, nullptr},                                    \
        {2148, dim_ctl::placement, AT(external_rot), 7, 0, 0, nullptr},                                    \
        {2150, dim_ctl::length, AT(text_offset), 0, 0, 0, nullptr}
// Apart from TEXT_PLACEMENT, since kOther takes that list without these three. The fourth column
// is the value a click stores in the field; the button whose value equals the field is shown
// checked.
#define EXTERNAL_POS                                                                                       \
    {2144, dim_ctl::placement, AT(external_pos), 3, 0, 0, nullptr},                                        \
        {2145, dim_ctl::placement, AT(external_pos), 4, 0, 0, nullptr},                                    \
        {2146, dim_ctl::placement, AT(external_pos), 9, 0, 0, nullptr}
// Four buttons over one field. A suppress_extens other than 0, 11, 12 or 13 leaves all four
// unchecked.
#define SUPPRESS                                                                                           \
    {2129, dim_ctl::radio, AT(suppress_extens), 0, 0, 0, nullptr},                                         \
        {2130, dim_ctl::radio, AT(suppress_extens), 13, 0, 0, nullptr},                                    \
        {2131, dim_ctl::radio, AT(suppress_extens), 11, 0, 0, nullptr},                                    \
        {2132, dim_ctl::radio, AT(suppress_extens), 12, 0, 0, nullptr}
// Ids 1010 to 1013 stand for other fields on other pages. binding_of searches one page's table and
// takes the first match, so an id has to be unique only within its table.
#define ORIENTATION                                                                                        \
    {1010, dim_ctl::radio, AT(orientation), 5, 0, 0, nullptr},                                             \
        {1011, dim_ctl::radio, AT(orientation), 6, 0, 0, nullptr},                                         \
        {1012, dim_ctl::radio, AT(orientation), 7, 0, 0, nullptr},                                         \
        {1013, dim_ctl::radio, AT(orientation), 8, 0, 0, nullptr},                                         \
        {2123, dim_ctl::angle, AT(rotation_angle), 0, 0, 0, nullptr}
// Expanded in both kLinear and kContBase, so a row changed here changes both pages.
#define LINEAR                                                                                             \
    ORIENTATION, {2124, dim_ctl::length, AT(extens_length), 0, 0, 0, nullptr},                             \
        {2125, dim_ctl::length, AT(extern_length), 0, 0, 0, nullptr},                                      \
        {2126, dim_ctl::check, AT(one_ext_diml), 0, 0, 0, nullptr},                                        \
        {2127, dim_ctl::check, AT(force_dim_ext), 0, 0, 0, nullptr}, SUPPRESS,                             \
        {2133, dim_ctl::radio, AT(use_fix_ext), 0, 0, 0, nullptr},                                         \
        {2136, dim_ctl::radio, AT(use_fix_ext), 1, 0, 0, nullptr},                                         \
        {2134, dim_ctl::length, AT(extens_offset), 0, 0, 0, nullptr},                                      \
        {2135, dim_ctl::length, AT(length_fix_ext), 0, 0, 0, nullptr},                                     \
        {2137, dim_ctl::length, AT(extens_extens), 0, 0, 0, nullptr}, TEXT_PLACEMENT, EXTERNAL_POS

// A row is id, kind, offset, value, low, high and message. The layer, color and line style boxes
// are checked by dim_general_command, but their rows here still show and store them. The marker
// symbol has no row; general_load and dim_general_store handle it.
const dim_binding kGeneral[] = {
    {2120, dim_ctl::real, AT(marker_scale), 0, kAboveZero, kNoTop, kScaleBad},
    {2121, dim_ctl::real, AT(toler_text_size), 0, kAboveZero, 10, kScaleBad},
    {2122, dim_ctl::tolerance, AT(tolerance_plus), 0, 0, 0, nullptr},
    {2123, dim_ctl::tolerance, AT(tolerance_minus), 0, 0, 0, nullptr},
    {1010, dim_ctl::radio, AT(toler_display), 0, 0, 0, nullptr},
    {1011, dim_ctl::radio, AT(toler_display), 1, 0, 0, nullptr},
    {1012, dim_ctl::radio, AT(toler_display), 9, 0, 0, nullptr},
    {1013, dim_ctl::radio, AT(toler_display), 10, 0, 0, nullptr},
    {2111, dim_ctl::whole, AT(dimens_layer), 0, 1, 255, "Entered layer number is invalid, Please correct"},
    {2112, dim_ctl::whole, AT(dimens_color), 0, 1, 255, "Entered color number is invalid, Please correct"},
    {2115, dim_ctl::whole, AT(dim_line_width), 0, 0, 127, "Entered line weight is invalid, Please correct"},
    {2118, dim_ctl::whole, AT(dim_line_style), 0, 0, 15, "Entered line style is invalid, Please correct"},
};

// A check row with a nonzero value stands for one bit, so the four truetype_style rows share a
// number: 5 shows 2177 and 2180 checked (1 + 4). The accuracy boxes and the face have no rows;
// text_load, text_show and dim_text_store take care of them.
const dim_binding kText[] = {
    {2167, dim_ctl::check, AT(edit_text), 0, 0, 0, nullptr},
    {2169, dim_ctl::check, AT(use_subscr_mm), 0, 0, 0, nullptr},
    {2168, dim_ctl::suffix, AT(text_suffix), 0, 0, 0, nullptr},
    {2176, dim_ctl::real, AT(text_scale), 0, 0, kNoTop, "Entered dimension scale factor is invalid, Please correct"},
    {1010, dim_ctl::radio, AT(text_type), 0, 0, 0, nullptr},
    {1011, dim_ctl::radio, AT(text_type), 1, 0, 0, nullptr},
    {2170, dim_ctl::whole, AT(text_font), 0, 0, 4, "Entered font number is invalid, Please correct"},
    {2172, dim_ctl::length, AT(text_size), 0, 0, 0, nullptr},
    {2173, dim_ctl::real, AT(text_width), 0, 0.5, 3, "Entered character width factor is invalid, Please correct"},
    {2174, dim_ctl::whole, AT(text_slant), 0, -45, 45, "Entered character slant value is invalid, Please correct"},
    {2175, dim_ctl::real, AT(spacing_factor), 0, 0, 3, "Entered character spacing factor is invalid, Please correct"},
    {2177, dim_ctl::check, AT(truetype_style), 1, 0, 0, nullptr},
    {2178, dim_ctl::check, AT(truetype_style), 2, 0, 0, nullptr},
    {2179, dim_ctl::check, AT(truetype_style), 8, 0, 0, nullptr},
    {2180, dim_ctl::check, AT(truetype_style), 4, 0, 0, nullptr},
    {2184, dim_ctl::check, AT(au_display), 0, 0, 0, nullptr},
    {2185, dim_ctl::real, AT(au_scale), 0, 0, kNoTop, "Entered alternate units scale factor is invalid, Please correct"},
    {2187, dim_ctl::suffix, AT(au_suffix), 0, 0, 0, nullptr},
    {2188, dim_ctl::radio, AT(au_units), 1, 0, 0, nullptr},
    {2189, dim_ctl::radio, AT(au_units), 2, 0, 0, nullptr},
    {2190, dim_ctl::radio, AT(au_units), 3, 0, 0, nullptr},
    {2191, dim_ctl::radio, AT(au_units), 4, 0, 0, nullptr},
    {2192, dim_ctl::radio, AT(au_units), 5, 0, 0, nullptr},
    {2193, dim_ctl::radio, AT(au_units), 6, 0, 0, nullptr},
    {2194, dim_ctl::radio, AT(au_units), 7, 0, 0, nullptr},
};

const dim_binding kLinear[] = {LINEAR};

// The field named tolerance is bound as a length, so a bad text in 2153 gets the length message
// and not the one for tolerances.
const dim_binding kContBase[] = {
    LINEAR,
    {2151, dim_ctl::radio, AT(selection_mode), 0, 0, 0, nullptr},
    {2152, dim_ctl::radio, AT(selection_mode), 1, 0, 0, nullptr},
    {2153, dim_ctl::length, AT(tolerance), 0, 0, 0, nullptr},
    {2154, dim_ctl::length, AT(stagger_dist), 0, 0, 0, nullptr},
    {2155, dim_ctl::whole, AT(max_stagger), 0, 0, 99, "Entered maximum stagger count is invalid, Please correct"},
};

// The kDimChoice rows name no field: a click goes to the page's choice, and dim_page_store turns
// 5, 9 or 10 into internal_rot and ord_text_align. Being placement rows, they are refused while
// text is turned off.
const dim_binding kOrdinate[] = {
    ORIENTATION,
    {2152, dim_ctl::radio, AT(selection_mode), 1, 0, 0, nullptr},
    {2151, dim_ctl::radio, AT(selection_mode), 0, 0, 0, nullptr},
    {2153, dim_ctl::length, AT(tolerance), 0, 0, 0, nullptr},
    {2156, dim_ctl::check, AT(ord_dim_lines), 0, 0, 0, nullptr},
    {2124, dim_ctl::length, AT(extens_length), 0, 0, 0, nullptr},
    {2134, dim_ctl::length, AT(extens_offset), 0, 0, 0, nullptr},
    {2139, dim_ctl::off, AT(internal_pos), 0, 0, 0, nullptr},
    {2140, dim_ctl::placement, kDimChoice, 5, 0, 0, nullptr},
    {2141, dim_ctl::placement, kDimChoice, 9, 0, 0, nullptr},
    {2142, dim_ctl::placement, kDimChoice, 10, 0, 0, nullptr},
};

// A field bound as a suffix must have room for 21 bytes, because dim_page_store clears that many
// before it copies the text.
const dim_binding kAngular[] = {
    {2127, dim_ctl::check, AT(force_dim_ext), 0, 0, 0, nullptr},
    {2159, dim_ctl::check, AT(angular_extend), 0, 0, 0, nullptr},
    {2125, dim_ctl::length, AT(extern_length), 0, 0, 0, nullptr},
    SUPPRESS,
    {2134, dim_ctl::length, AT(extens_offset), 0, 0, 0, nullptr},
    {2137, dim_ctl::length, AT(extens_extens), 0, 0, 0, nullptr},
    {1010, dim_ctl::radio, AT(angular_format), 16, 0, 0, nullptr},
    {1011, dim_ctl::radio, AT(angular_format), 17, 0, 0, nullptr},
    {2160, dim_ctl::suffix, AT(angular_suffix), 0, 0, 0, nullptr},
    TEXT_PLACEMENT,
    EXTERNAL_POS,
};

// The choice radios and the placement rows both reach internal_rot. dim_page_store writes the rows
// first and the choice after them, so the choice has the last word: 5 gives internal_rot 5, while
// 9 or 10 gives 7.
const dim_binding kOther[] = {
    {1010, dim_ctl::radio, kDimChoice, 0, 0, 0, nullptr},
    {1011, dim_ctl::radio, kDimChoice, 5, 0, 0, nullptr},
    {1012, dim_ctl::radio, kDimChoice, 10, 0, 0, nullptr},
    {1013, dim_ctl::radio, kDimChoice, 9, 0, 0, nullptr},
    {1014, dim_ctl::radio, AT(center_mark), 0, 0, 0, nullptr},
    {1015, dim_ctl::radio, AT(center_mark), 14, 0, 0, nullptr},
    {1016, dim_ctl::radio, AT(center_mark), 15, 0, 0, nullptr},
    {2161, dim_ctl::length, AT(mark_size), 0, 0, 0, nullptr},
    {2162, dim_ctl::prefix, AT(rad_prefix), 0, 0, 0, nullptr},
    {2164, dim_ctl::radio, AT(rad_int_text_loc), 0, 0, 0, nullptr},
    {2165, dim_ctl::radio, AT(rad_int_text_loc), 1, 0, 0, nullptr},
    {2163, dim_ctl::prefix, AT(dia_prefix), 0, 0, 0, nullptr},
    {2127, dim_ctl::check, AT(force_dim_ext), 0, 0, 0, nullptr},
    {2125, dim_ctl::length, AT(extern_length), 0, 0, 0, nullptr},
    {2166, dim_ctl::length, AT(leader_length), 0, 0, 0, nullptr},
    TEXT_PLACEMENT,
};
#undef AT

// The array length is deduced, so the count follows the table when rows come or go: kLinear
// expands to 30 rows and gives N = 30. Only a pointer is kept, so the table must outlive the page.
template <size_t N>
void set(dim_page& p, const dim_binding (&table)[N], int kind) {
    p.bindings = table;
    p.count = static_cast<int>(N);
    p.kind = kind;
    p.texts.clear();
    // No choice row has the value -1, so none of the choice radios is checked until dim_page_load
    // works out the real choice.
    p.choice = -1;
    p.text_off = false;
}

// ---- The Text page ----------------------------------------------------------------------

constexpr int kFontBox = 2170, kFontList = 2171, kSizeBox = 2172, kPointsBox = 2182, kFaceList = 2183;
// These two boxes have no row in kText, so the shared load, show, check and store pass them by.
constexpr int kAccuracy = 2181, kAuAccuracy = 2186;
// Upper limit for the collected face names with their separators; face_found leaves out a face
// that would reach it.
constexpr size_t kFaceListSize = 32000;
const char* const kBadAccuracy = "Entered accuracy is invalid, Please correct";

// 1 when the drawing shows fractions: accuracies are then denominators, otherwise decimal places.
// It is set once, in dim_text_init, and has to stay the same until dim_text_store, or a text made
// for one meaning would be stored as the other.
int16_t dim_fraction_mode = 0;
// The names between newlines, with one newline in front as well, so that a search for a name with
// a newline on both sides matches whole names only.
std::string truetype_face_list;

// Called back by EnumFontFamiliesExA for each font. The result is 1 on all paths, since 0 would
// end the enumeration at a face that is merely skipped.
int face_found(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM) {
    if (!(type & TRUETYPE_FONTTYPE)) return 1;
    const std::string face = font->lfFaceName;
    // The 1 is for the newline. With 31990 characters collected, a 10 letter name would make 32001
    // and is left out; a shorter one may still fit later.
    if (face.empty() || face.size() > 32 || truetype_face_list.size() + face.size() + 1 >= kFaceListSize) return 1;
    // The same face is reported once for each character set it supports, so repeats are normal.
    // The newlines keep "Arial" from being taken as present because of "Arial Black".
    if (truetype_face_list.find("\n" + face + "\n") != std::string::npos) return 1;
    truetype_face_list += face + "\n";
    return 1;
}

// To be called once for a page window: CB_ADDSTRING appends, so a second call would double the
// rows.
void fill_text_lists(HWND page) {
    // The row index is used as the font number, both when a row is selected and when it is read
    // back. The rows must therefore stay in slot order, 0 to 4, the range kText allows for
    // text_font.
    for (int16_t slot = 0; slot < 5; ++slot) {
        char name[64] = {}, row[96];
        KroGetFontName(name, slot);
        std::snprintf(row, sizeof row, "%d - %s", slot, name);
        SendDlgItemMessage(page, kFontList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    }
    // The leading newline must be there before the enumeration starts, or face_found would not
    // recognise a repeat of the first name.
    truetype_face_list = "\n";
    HDC dc = GetDC(HWND());
    LOGFONTA all{};
    // With this character set and an empty face name the enumeration covers the faces of all
    // character sets.
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc, &all, face_found, 0, 0);
    ReleaseDC(HWND(), dc);
    // Starts after the leading newline. For "\nArial\nTahoma\n" the ends found are 6 and 13, and
    // the loop stops at 14, the size. Each name was added with its newline, so the search for an
    // end does not fail.
    size_t at = 1;
    while (at < truetype_face_list.size()) {
        const size_t end = truetype_face_list.find('\n', at);
        const std::string face = truetype_face_list.substr(at, end - at);
        SendDlgItemMessage(page, kFaceList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
        at = end + 1;
    }
}

// A name may fill its field with no terminating zero, so the length is bounded here and not left
// to the string constructor.
std::string face_of(const dim_setup_record& r) { return std::string(r.truetype_name, strnlen(r.truetype_name, 32)); }

// The record's face selected; a face not installed is added so that it is kept.
void select_face(HWND page, const dim_page& p) {
    const std::string face = face_of(p.m);
    LRESULT at = SendDlgItemMessage(page, kFaceList, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(face.c_str()));
    if (at < 0) at = SendDlgItemMessage(page, kFaceList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
    // Selecting by message sends no CBN_SELCHANGE, so showing the face does not write back to the
    // page's record.
    SendDlgItemMessage(page, kFaceList, CB_SETCURSEL, at, 0);
}

// Both forms are padded with blanks on the right: 3 decimals give "3  ", a denominator of 64 gives
// "1 / 64" and twelve blanks.
std::string accuracy_text(int32_t decimals, int32_t denominator) {
    char text[40];
    if (dim_fraction_mode)
        std::snprintf(text, sizeof text, "1 / %-14d", denominator);
    else
        std::snprintf(text, sizeof text, "%-3d", decimals);
    return text;
}

// The number an accuracy text gives: after its last "/" in fraction mode (the whole text
// when no "/" follows its first character).
bool accuracy_value(const std::string& text, long* value) {
    std::string number = text;
    if (dim_fraction_mode) {
        const size_t slash = text.find_last_of('/');
        // "1 / 64" leaves " 64" for the reader, and a plain "64" is taken whole, so either form
        // can be typed.
        if (slash != std::string::npos && slash > 0) number = text.substr(slash + 1);
    }
    return dim_read_whole(number, value);
}

// Takes an accuracy box into the page. What is kept is the text, not the number; dim_text_store
// reads it again by the same rule.
bool check_accuracy(HWND page, dim_page& p, int id) {
    const std::string text = dim_box_text(page, id);
    long v = 0;
    // A denominator runs from 1 to the number of drawing points in a unit, a decimal count from 0
    // to 10. With 1024 points to the unit, 1024 passes and 1025 is refused.
    const bool good = accuracy_value(text, &v) && (dim_fraction_mode ? v >= 1 && v <= dim_units_per_unit : v >= 0 && v <= 10);
    if (!good) {
        dim_refuse(page, id, kBadAccuracy);
        return false;
    }
    p.texts[id] = text;
    return true;
}

// Works from the size text and not from p.m.text_size, because dim_page_check puts a newly typed
// length in the texts alone. If the text cannot be read the points box stays as it is.
void show_points(HWND page, dim_page& p) {
    int32_t size = 0;
    if (!dlg_read_length(p.texts[kSizeBox], &size)) return;
    SetDlgItemText(page, kPointsBox, std::to_string(dim_points_from_size(size, dim_point_factor)).c_str());
}

// The record has no field for points. A height typed here is turned into a size text, and that
// text is what gets stored when the page is left.
bool check_points(HWND page, dim_page& p) {
    long v = 0;
    if (!dim_read_whole(dim_box_text(page, kPointsBox), &v) || v < 1 || v > 3000) {
        dim_refuse(page, kPointsBox, "Entered character height value is invalid, Please correct");
        return false;
    }
    p.texts[kSizeBox] = dlg_length_text(dim_size_from_points(static_cast<int32_t>(v), dim_point_factor));
    // The size box must follow its text, or the next loss of focus there would read the old size
    // back in.
    SetDlgItemText(page, kSizeBox, p.texts[kSizeBox].c_str());
    return true;
}

// dim_page_load clears the texts, so the two accuracy texts have to be filled in after it.
void text_load(dim_page& p) {
    dim_page_load(p);
    p.texts[kAccuracy] = accuracy_text(p.m.text_decimals, p.m.text_denominator);
    p.texts[kAuAccuracy] = accuracy_text(p.m.au_decimals, p.m.au_denominator);
}

void text_show(HWND page, dim_page& p) {
    dim_page_show(page, p);
    SetDlgItemText(page, kAccuracy, p.texts[kAccuracy].c_str());
    SetDlgItemText(page, kAuAccuracy, p.texts[kAuAccuracy].c_str());
    // Needs the size text, so it comes after the load that text_show relies on.
    show_points(page, p);
    SendDlgItemMessage(page, kFontList, CB_SETCURSEL, p.m.text_font, 0);
    select_face(page, p);
}

}  // namespace

// The order matters: the fraction mode decides what text_load writes for the accuracies, and
// text_show can select only rows that the lists already have.
void dim_text_init(HWND page, dim_page& p) {
    dim_fraction_mode = KroGetScaledUnits() == KRO_FRACTIONAL ? 1 : 0;
    fill_text_lists(page);
    text_load(p);
    text_show(page, p);
}

// The lists keep their rows from dim_text_init, so only the values are loaded again.
void dim_text_activate(HWND page, dim_page& p) {
    text_load(p);
    text_show(page, p);
}

// True means the message is dealt with and dim_page_proc does nothing more; false hands it on to
// the shared handling.
bool dim_text_command(HWND page, dim_page& p, int id, int code) {
    if (code == EN_KILLFOCUS) {
        // True here also keeps dim_page_proc from checking the box after all.
        if (!dim_check_wanted(page)) return true;
        switch (id) {
            case kAccuracy:
            case kAuAccuracy: check_accuracy(page, p, id); return true;
            case kPointsBox: check_points(page, p); return true;
            case kFontBox:
                // The list follows only a number that passed, since p.m.text_font is unchanged
                // after a refusal.
                if (dim_page_check(page, p, id)) SendDlgItemMessage(page, kFontList, CB_SETCURSEL, p.m.text_font, 0);
                return true;
            case kSizeBox:
                if (dim_page_check(page, p, id)) show_points(page, p);
                return true;
            // The other boxes of the page are checked by dim_page_proc through their rows in
            // kText.
            default: return false;
        }
    }
    if (id == kFontList && code == CBN_SELCHANGE) {
        const LRESULT sel = SendDlgItemMessage(page, kFontList, CB_GETCURSEL, 0, 0);
        // The index is negative when no row is selected.
        if (sel >= 0) {
            p.m.text_font = static_cast<int16_t>(sel);
            SetDlgItemText(page, kFontBox, std::to_string(sel).c_str());
        }
        return true;
    }
    if (id == kFaceList && code == CBN_SELCHANGE) {
        char face[64] = {};
        const LRESULT sel = SendDlgItemMessage(page, kFaceList, CB_GETCURSEL, 0, 0);
        // The length does not count the terminating zero, so at most 63 characters fit in the
        // buffer.
        if (sel >= 0 && SendDlgItemMessage(page, kFaceList, CB_GETLBTEXTLEN, sel, 0) < static_cast<LRESULT>(sizeof face)) {
            SendDlgItemMessage(page, kFaceList, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(face));
            // Cleared first so that a short name leaves no tail of a longer one. A name as long as
            // the field then has no zero after it, which is why face_of bounds its read.
            std::memset(p.m.truetype_name, 0, sizeof p.m.truetype_name);
            std::memcpy(p.m.truetype_name, face, strnlen(face, sizeof p.m.truetype_name));
        }
        return true;
    }
    return false;
}

// Writes what the bindings cannot. The shared store in dim_page::OnKillActive covers the rest of
// the page.
void dim_text_store(dim_page& p) {
    std::memcpy(dim_work.truetype_name, p.m.truetype_name, sizeof dim_work.truetype_name);
    long v = 0;
    // The condition picks the field to assign to. Only the one for the current mode is written, so
    // in fraction mode the decimals keep their value, and a text that cannot be read changes
    // neither.
    if (accuracy_value(p.texts[kAccuracy], &v)) (dim_fraction_mode ? dim_work.text_denominator : dim_work.text_decimals) = static_cast<int32_t>(v);
    if (accuracy_value(p.texts[kAuAccuracy], &v)) (dim_fraction_mode ? dim_work.au_denominator : dim_work.au_decimals) = static_cast<int32_t>(v);
}

// ---- The pages as classes ---------------------------------------------------------------

BOOL dim_page::OnInitDialog(HWND page) {
    // The default for pages that need nothing beyond their table. Loading comes first, since
    // dim_page_show reads only the page's own values.
    dim_page_load(*this);
    dim_page_show(page, *this);
    return TRUE;
}
BOOL dim_page::OnSetActive(HWND page) { return OnInitDialog(page); }
// Does not look at the boxes again: it stores the values last accepted into the page, and the
// result does not hold the user on it.
BOOL dim_page::OnKillActive(HWND) {
    dim_page_store(*this);
    return TRUE;
}

CDimSetupGeneral::CDimSetupGeneral() : dim_page(112, "General") { set(*this, kGeneral, kDimGeneral); }
BOOL CDimSetupGeneral::OnInitDialog(HWND page) {
    dim_general_init(page, *this);
    return TRUE;
}
BOOL CDimSetupGeneral::OnSetActive(HWND page) {
    dim_general_activate(page, *this);
    return TRUE;
}
// The bound fields go to the working copy through the base method, then the marker symbol, which
// has no row in the table.
BOOL CDimSetupGeneral::OnKillActive(HWND page) {
    dim_page::OnKillActive(page);
    dim_general_store(*this);
    return TRUE;
}
bool CDimSetupGeneral::OnCommand(HWND page, int id, int code) { return dim_general_command(page, *this, id, code); }
INT_PTR CDimSetupGeneral::OnCtlColor(HWND page, WPARAM dc, LPARAM control) {
    return dim_general_colour(page, *this, dc, control);
}

CDimSetupText::CDimSetupText() : dim_page(118, "Text") { set(*this, kText, kDimText); }
BOOL CDimSetupText::OnInitDialog(HWND page) {
    dim_text_init(page, *this);
    return TRUE;
}
BOOL CDimSetupText::OnSetActive(HWND page) {
    dim_text_activate(page, *this);
    return TRUE;
}
// The bound fields first, then the face and the accuracies that kText leaves out.
BOOL CDimSetupText::OnKillActive(HWND page) {
    dim_page::OnKillActive(page);
    dim_text_store(*this);
    return TRUE;
}
bool CDimSetupText::OnCommand(HWND page, int id, int code) { return dim_text_command(page, *this, id, code); }

// These five pages run on the dim_page methods and their tables alone. The number is the dialog
// template, the text the caption passed to the sheet.
CDimSetupLinear::CDimSetupLinear() : dim_page(113, "Linear") { set(*this, kLinear, kDimLinear); }
CDimSetupContBase::CDimSetupContBase() : dim_page(114, "Continuous\\Baseline") { set(*this, kContBase, kDimContBase); }
CDimSetupOrdinate::CDimSetupOrdinate() : dim_page(115, "Ordinate") { set(*this, kOrdinate, kDimOrdinate); }
CDimSetupAngular::CDimSetupAngular() : dim_page(116, "Angular") { set(*this, kAngular, kDimAngular); }
CDimSetupOther::CDimSetupOther() : dim_page(117, "Leader,Mark,Radial,Diametric") { set(*this, kOther, kDimOther); }

// CDlgDimensionSetup makes the pages in this order. A name with no match in kClasses makes it give
// up and return -1, and the count of 7 is also written there.
const char* const kDimSetupPageClasses[7] = {"CDimSetupGeneral",  "CDimSetupText",     "CDimSetupLinear",
                                             "CDimSetupContBase", "CDimSetupOrdinate", "CDimSetupAngular",
                                             "CDimSetupOther"};

namespace {
// Gives each class a plain function whose address can stand in kClasses. The caller owns the new
// page; CDlgDimensionSetup deletes it once the sheet has closed.
template <class T>
CPropertyPage* make() {
    return new T();
}
const CRuntimeClass kClasses[] = {
    {"CDimSetupGeneral", make<CDimSetupGeneral>},   {"CDimSetupText", make<CDimSetupText>},
    {"CDimSetupLinear", make<CDimSetupLinear>},     {"CDimSetupContBase", make<CDimSetupContBase>},
    {"CDimSetupOrdinate", make<CDimSetupOrdinate>}, {"CDimSetupAngular", make<CDimSetupAngular>},
    {"CDimSetupOther", make<CDimSetupOther>},
};
}  // namespace

// Exact, case-sensitive search. A null or unknown name gives null, and the result points into a
// static table, so it is not to be freed.
const CRuntimeClass* dlg_runtime_class(const char* name) {
    if (name == nullptr) return nullptr;
    for (const CRuntimeClass& c : kClasses)
        if (std::strcmp(c.m_lpszClassName, name) == 0) return &c;
    return nullptr;
}

INT_PTR CALLBACK dim_page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* p = reinterpret_cast<dim_page*>(lparam);
            // Stored before OnInitDialog, because filling the boxes sends WM_COMMAND back here at
            // once and dim_page_of must then find the page.
            SetWindowLongPtr(page, DWLP_USER, lparam);
            for (int i = 0; i < p->count; ++i) {
                // Suffixes keep 20 characters, so the box takes no more than can be stored.
                if (p->bindings[i].kind == dim_ctl::suffix) SendDlgItemMessage(page, p->bindings[i].id, EM_LIMITTEXT, 20, 0);
                // As much as dim_box_text can read. A second character can thus be typed, and
                // dim_page_check then refuses it with a message.
                if (p->bindings[i].kind == dim_ctl::prefix) SendDlgItemMessage(page, p->bindings[i].id, EM_LIMITTEXT, 79, 0);
            }
            return p->OnInitDialog(page);
        }
        case DLG_PAGE_SHOWN: {
            dim_page* p = dim_page_of(page);
            // Messages that arrive before WM_INITDIALOG find no page. Storing is not done here but
            // in dim_page_leave.
            if (p == nullptr || !wparam) return TRUE;
            return p->OnSetActive(page);
        }
        case WM_CTLCOLORSTATIC: {
            dim_page* p = dim_page_of(page);
            return p == nullptr ? FALSE : p->OnCtlColor(page, wparam, lparam);
        }
        case WM_COMMAND: {
            dim_page* p = dim_page_of(page);
            if (p == nullptr) return FALSE;
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            // The page's own handler goes first, so it can take over a control that also has a row
            // in the table.
            if (p->OnCommand(page, id, code)) return TRUE;
            if (code == EN_KILLFOCUS) {
                // A lost focus counts as handled whether or not a check was wanted or passed;
                // dim_refuse has already brought a bad box back.
                if (dim_check_wanted(page)) dim_page_check(page, *p, id);
                return TRUE;
            }
            if (code == BN_CLICKED) return dim_page_click(page, *p, id) ? TRUE : FALSE;
            return FALSE;
        }
        default: return FALSE;
    }
}
