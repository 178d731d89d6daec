// The dimension setup dialogs DIMT and DIM, and the services the dialog library's setup
// sheet calls back.
//
// Both dialogs edit the drawing's setup in place: a radio button or check box stores its
// field at once, an edit field when it loses the focus and again on OK. A copy of the
// setup is kept from the opening of a page; Cancel puts it back, so every field, also the
// ones stored at once, returns to what it was.
#include "dimension/dim_setup_dialogs.h"
#include "text/text_style.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "api/api_settings.h"
#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/dim_setup_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "core/settings_record.h"
#include "dimension/dim_assoc.h"
#include "dimension/dim_setup.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/dialog_launcher.h"
#include "symbols/marker_symbols.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_interface.h"
#include "store/symbol_masters.h"

namespace {

// Two modal pages edit the current drawing's dimension setup through tables that tie a control id
// to a field's offset, kind and range. Opening a page takes a backup and fills the controls;
// clicks and focus losses store single fields, and OK stores the changed ones in table order. The
// closing page leaves a request, carried out by the function that launched it once the box is
// gone. Backup, shown texts and cancel flag are shared, so the pages must not be open together.
// The dialog library's sheet edits the same record by another path and calls back for layer
// colours and marker symbols.
constexpr int kDialogDimt = 20, kDialogDim = 24;
constexpr int kMsgDimtHandle = 8898;  // "NULL dimension setup dialog handle"
constexpr int kMsgDimHandle = 8854;   // "NULL dimension dialog handle"
constexpr int kMsgLayerLocked = 3233, kMsgColourAssigned = 3230, kMsgStyleAssigned = 3231, kMsgWeightAssigned = 3232;
constexpr int kMsgSymbolNotFound = 3435;

// Holds the setup as it was when the open page started, and means something only while kept is
// true.
dim_setup_record kept_copy;
bool kept = false;
// Set when a page opens and read by dim_setup_command, so the command comes back to the page used
// last; the first call of a session opens page 1.
int16_t last_page = 1;
// While on, the first page greys its layer, colour, style, weight, angle and orientation controls,
// hides buttons 315 and 316, and OK passes over fields 300 to 303.
bool assoc_edit = false;
// What a page's ending asks for once it has closed.
enum class Then { Nothing, Load, Save, OtherPage };
// The dialog procedures set these just before EndDialog. The launching functions act on them
// afterwards, so a file dialog or the other page never opens on top of a page that is still
// running.
Then then_dimt = Then::Nothing, then_dim = Then::Nothing;

// Looks the record up on each call, so the edits follow the current drawing. The pointer is used
// unchecked: there must be a current setup before a page is opened.
dim_setup_record& setup() { return *dim_setup_current(); }

// The kind decides how check_field reads a control and how fill_fields shows it, and it must match
// the field's type in the record, because values are copied as raw bytes. LengthFix differs from
// Length just in its lower limit, which is 0 instead of the world's minimum.
enum class F : uint8_t { Short, Double, Length, LengthFix, Accuracy, Suffix, Prefix, Marker, Layer, Colour, Style, Weight };

// The meaning of low and high depends on the kind. Short, Double, Colour, Style and Weight use
// them as the range; lengths, accuracies and the layer work out their limits when checked; for a
// Suffix, a low of 1 is a switch and no limit.
struct edit_field {
    int16_t id;
    F kind;
    uint16_t offset;
    double low, high;
    int16_t range_decimals, shown_decimals;
    int32_t label;       // the caption of its messages (a message number), 0: `prompt`
    const char* prompt;
    bool paper;          // shown in paper space while associative mode is on
    bool on_focus_loss;  // checked when the field is left (else on OK only)
};

#define AT(f) static_cast<uint16_t>(offsetof(dim_setup_record, f))
// In the order OK checks them.
const edit_field kDimtFields[] = {
    {306, F::Length, AT(text_offset), 0, 0, 0, 0, 5029, nullptr, true, true},
    {300, F::Layer, AT(dimens_layer), 1, 255, 0, 0, 5080, nullptr, false, true},
    {301, F::Colour, AT(dimens_color), 1, 255, 0, 0, 5081, nullptr, false, true},
    {302, F::Style, AT(dim_line_style), 0, 15, 0, 0, 5082, nullptr, false, true},
    {303, F::Weight, AT(dim_line_width), 0, 127, 0, 0, 5083, nullptr, false, true},
    {304, F::Double, AT(rotation_angle), -89.9999, 90.0, 4, 1, 5022, nullptr, false, true},
    {305, F::Length, AT(tolerance), 0, 0, 0, 0, 5024, nullptr, false, true},
    {307, F::Double, AT(text_scale), -0.001, 1000.0, 3, 3, 5035, nullptr, false, true},
    {308, F::Accuracy, AT(text_decimals), 0, 0, 0, 0, 5036, nullptr, false, true},
    {309, F::Suffix, AT(text_suffix), 0, 0, 0, 0, 0, nullptr, false, false},
};

// The order matters because OK stops at the first refused field, which then gets the focus. The 1
// in row 324 turns on the single-blank rule for the angle suffix.
const edit_field kDimFields[] = {
    {318, F::Length, AT(extern_length), 0, 0, 0, 0, 5062, nullptr, true, true},
    {319, F::Length, AT(extens_length), 0, 0, 0, 0, 5063, nullptr, true, true},
    {320, F::Length, AT(stagger_dist), 0, 0, 0, 0, 5064, nullptr, true, true},
    {321, F::Length, AT(extens_offset), 0, 0, 0, 0, 5068, nullptr, true, true},
    {352, F::LengthFix, AT(length_fix_ext), 0, 0, 0, 0, 0, "Length fix extlines:", true, false},
    {322, F::Length, AT(extens_extens), 0, 0, 0, 0, 5069, nullptr, true, true},
    {323, F::Length, AT(leader_length), 0, 0, 0, 0, 5071, nullptr, true, true},
    {329, F::Length, AT(mark_size), 0, 0, 0, 0, 5054, nullptr, true, true},
    {324, F::Suffix, AT(angular_suffix), 1, 0, 0, 0, 0, nullptr, false, false},
    {326, F::Double, AT(toler_text_size), 0.001, 1000.0, 4, 3, 5041, nullptr, false, true},
    {327, F::Length, AT(tolerance_plus), 0, 0, 0, 0, 5042, nullptr, false, true},
    {328, F::Length, AT(tolerance_minus), 0, 0, 0, 0, 5043, nullptr, false, true},
    {330, F::Prefix, AT(dia_prefix), 0, 0, 0, 0, 0, nullptr, false, false},
    {331, F::Prefix, AT(rad_prefix), 0, 0, 0, 0, 0, nullptr, false, false},
    {336, F::Double, AT(marker_scale), 0.001, 1000.0, 4, 3, 5093, nullptr, false, true},
    {335, F::Marker, AT(marker_symbol), 0, 0, 0, 0, 0, nullptr, false, true},
    {333, F::Double, AT(au_scale), 0.001, 1000.0, 4, 3, 5047, nullptr, false, true},
    {334, F::Accuracy, AT(au_decimals), 0, 0, 0, 0, 5048, nullptr, false, true},
    {340, F::Suffix, AT(au_suffix), 0, 0, 0, 0, 0, nullptr, false, false},
    {355, F::Short, AT(max_stagger), 0, 32767, 0, 0, 0, "Maximum stagger:", false, false},
};

// Rows that share an offset form one radio group, and the clicked row's value goes into the field
// as it stands. Since a negative value marks a check box, no radio button can stand for a negative
// number.
struct choice {
    int16_t id;
    uint16_t offset;
    int16_t value;  // -1: a check box (0 or 1)
};

const choice kDimtChoices[] = {
    {200, AT(selection_mode), 0}, {201, AT(selection_mode), 1}, {202, AT(force_text_ext), -1},
    {204, AT(edit_text), -1},     {220, AT(internal_pos), 0},   {221, AT(internal_pos), 1},
    {222, AT(internal_pos), 2},   {223, AT(external_pos), 3},   {224, AT(external_pos), 4},
    {225, AT(external_pos), 9},   {226, AT(orientation), 5},    {227, AT(orientation), 6},
    {228, AT(orientation), 7},    {229, AT(orientation), 8},    {231, AT(internal_rot), 5},
    {232, AT(internal_rot), 7},   {234, AT(external_rot), 5},   {235, AT(external_rot), 7},
    {347, AT(text_type), 0},      {348, AT(text_type), 1},
};

// The stored numbers are the setup's own codes and need not follow the button order: button 280
// stores 13 in suppress_extens, 281 stores 12, 282 stores 11 and 283 stores 0.
const choice kDimChoices[] = {
    {206, AT(force_dim_ext), -1},  {208, AT(angular_extend), -1}, {210, AT(rad_int_text_loc), 0},
    {211, AT(rad_int_text_loc), 1}, {212, AT(au_display), -1},   {214, AT(ord_dim_lines), -1},
    {241, AT(au_units), 1},        {242, AT(au_units), 2},        {243, AT(au_units), 3},
    {244, AT(au_units), 4},        {245, AT(au_units), 5},        {246, AT(au_units), 6},
    {247, AT(au_units), 7},        {249, AT(ord_text_align), 9},  {250, AT(ord_text_align), 10},
    {256, AT(angular_format), 16}, {257, AT(angular_format), 17}, {258, AT(toler_display), 0},
    {259, AT(toler_display), 1},   {260, AT(toler_display), 9},   {261, AT(toler_display), 10},
    {269, AT(center_mark), 0},     {270, AT(center_mark), 14},    {271, AT(center_mark), 15},
    {280, AT(suppress_extens), 13}, {281, AT(suppress_extens), 12}, {282, AT(suppress_extens), 11},
    {283, AT(suppress_extens), 0}, {350, AT(use_fix_ext), 0},     {351, AT(use_fix_ext), 1},
    {353, AT(use_subscr_mm), -1},  {354, AT(one_ext_diml), -1},
};
#undef AT

// Gives the raw address of a field. The helpers below copy through memcpy, so neither alignment
// nor the field's declared type matters, but nothing checks that the width fits: a 4-byte put on a
// 2-byte field would overwrite its neighbour.
char* field_at(uint16_t offset) { return reinterpret_cast<char*>(&setup()) + offset; }
int16_t get16(uint16_t offset) {
    int16_t v;
    std::memcpy(&v, field_at(offset), 2);
    return v;
}
void put16(uint16_t offset, int16_t v) { std::memcpy(field_at(offset), &v, 2); }
int32_t get32(uint16_t offset) {
    int32_t v;
    std::memcpy(&v, field_at(offset), 4);
    return v;
}
void put32(uint16_t offset, int32_t v) { std::memcpy(field_at(offset), &v, 4); }
double get_double(uint16_t offset) {
    double v;
    std::memcpy(&v, field_at(offset), 8);
    return v;
}
void put_double(uint16_t offset, double v) { std::memcpy(field_at(offset), &v, 8); }

// Paper lengths of associative dimensions are shown and read in paper space.
struct paper_scope {
    bool active = false;
    int16_t saved = 0;
    // Does nothing unless the field is a paper length, a drawing is open and associative mode is
    // 1. Otherwise it switches the drawing to paper space until the scope ends.
    explicit paper_scope(bool paper) {
        if (!paper || cur_krd == nullptr || KroGetAssocMode() != 1) return;
        active = true;
        saved = cur_krd->paper_space;
        cur_krd->paper_space = 1;
    }
    // Restoring here covers the early returns of a refused field as well. It writes to whatever
    // cur_krd is at that moment, so the current drawing must not change while a scope is alive.
    ~paper_scope() {
        if (active) cur_krd->paper_space = saved;
    }
};

// Needs a row with a label or a prompt. The Suffix, Prefix and Marker rows have neither, and a
// std::string cannot be built from a null pointer, so those kinds must not ask for a caption.
std::string caption_of(const edit_field& f) { return f.label ? std::string(get_string(f.label)) : std::string(f.prompt); }

// Selects the whole text, so that the next key typed replaces the refused value.
void refocus(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    SetFocus(control);
    SendMessage(control, EM_SETSEL, 0, -1);
}

// The box has no owner window; MB_TASKMODAL is what keeps the dialog disabled while it is up. The
// focus goes back afterwards, since it would otherwise stay on the control the user had moved to.
void range_refusal(HWND dialog, int id, const std::string& caption, long low, long high) {
    char text[160];
    std::snprintf(text, sizeof text, "%s, %ld - %ld", get_string(9060), low, high);
    MessageBox(HWND(), text, caption.c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    refocus(dialog, id);
}

bool fraction_mode() { return KroGetScaledUnits() == KRO_FRACTIONAL; }

// An accuracy is a pair of 32-bit numbers: the decimals at the offset and the denominator 4 bytes
// on. With fractional units a stored 64 shows as "1 / 64", otherwise 3 decimals show as "3", both
// padded with blanks that read_whole accepts again.
void show_accuracy(HWND dialog, int id, uint16_t offset) {
    char text[40];
    if (fraction_mode())
        std::snprintf(text, sizeof text, "1 / %-11ld", static_cast<long>(get32(offset + 4)));
    else
        std::snprintf(text, sizeof text, "%-3ld", static_cast<long>(get32(offset)));
    SetDlgItemText(dialog, id, text);
}

// Accepts a whole number with blanks around it and nothing else: "12 " gives 12, while an empty
// text, "12a" and "1.5" are refused and leave *value as it was. A number too long for a long comes
// back from strtol as the largest or smallest long, so the caller's range check has to deal with
// it.
bool read_whole(const char* text, long* value) {
    while (*text == ' ') ++text;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return false;
    while (*end == ' ') ++end;
    if (*end != 0) return false;
    *value = v;
    return true;
}

int check_accuracy(HWND dialog, const edit_field& f) {
    char text[81] = "";
    GetDlgItemText(dialog, f.id, text, sizeof text);
    const bool fractions = fraction_mode();
    const char* number = text;
    if (fractions) {
        // Takes what follows the last slash, so "1 / 64", "1/64" and a plain "64" are all read as
        // 64.
        if (const char* slash = std::strrchr(text, '/')) number = slash + 1;
    }
    const long low = fractions ? 1 : 0;
    // The finest accuracy depends on the drawing's points per unit: with 1000 of them, the
    // denominator may go up to 1000 and the decimals up to 3.
    const long high = fractions ? KroGetPntsPerUnit() : dim_decimals_allowed();
    long v = 0;
    if (!read_whole(number, &v) || v < low || v > high) {
        range_refusal(dialog, f.id, caption_of(f), low, high);
        return -99;
    }
    // Writes the half of the pair that belongs to the present unit mode; the other half keeps its
    // value for when the units change.
    put32(fractions ? f.offset + 4 : f.offset, static_cast<int32_t>(v));
    return 0;
}

// Clears the field first and copies at most size - 1 characters, so the text stays terminated and
// no remains of a longer one follow it. That matters because setups are compared byte by byte with
// memcmp. The text must not lie inside the field itself.
void put_text(uint16_t offset, int size, const char* text) {
    std::memset(field_at(offset), 0, size);
    std::memcpy(field_at(offset), text, strnlen(text, size - 1));
}

int check_marker(HWND dialog, const edit_field& f) {
    char text[81] = "";
    GetDlgItemText(dialog, f.id, text, sizeof text);
    char name[13];
    dim_marker_name_clean(text, name);
    // Works on the cleaned name, so typing "arrow" looks for "ARROW.SYM" and shows that name in
    // the control. "NULL" stands for no marker and is stored without a search; a symbol that does
    // not load leaves the old marker in the setup.
    if (std::strcmp(name, "NULL") != 0 && dim_symbol_master_load(name) <= 0) {
        KroPutErrorMsg(get_string(kMsgSymbolNotFound));
        refocus(dialog, f.id);
        return -99;
    }
    put_text(f.offset, 13, name);
    SetDlgItemText(dialog, f.id, name);
    // The next dimension finds the marker again by its new name.
    if (cur_krd != nullptr) {
        cur_krd->dim_marker_master = 0;
        cur_krd->dim_marker_width = 0;
    }
    return 0;
}

// The dimension layer: a locked one is refused; what the layer assigns (colour, style,
// weight) becomes the setup's and the current setting; the layer is shown.
int check_layer(HWND dialog, const edit_field& f) {
    // The highest layer is one less than the drawing's layer count, so a count of 256 allows 1 to
    // 255. Without a drawing, or with a count of 1 or less, the limit is 255. Layer 0 is refused
    // in either case.
    const int16_t top = cur_krd != nullptr && cur_krd->layer_count > 1 ? static_cast<int16_t>(cur_krd->layer_count - 1) : 255;
    int16_t layer = 0;
    if (!dlg_get_short(dialog, f.id, 1, top, &layer, caption_of(f).c_str())) return -99;
    // Without a layer table there is nothing to look up, so just the number is stored.
    if (cur_krd == nullptr || cur_krd->layers == nullptr) {
        setup().dimens_layer = layer;
        return 0;
    }
    layer_entry& l = cur_krd->layers[layer];
    // Tested before anything is stored, so a refused layer leaves the setup on its former one.
    if (l.locked) {
        MessageBox(dialog, get_string(kMsgLayerLocked), "", MB_OK | MB_ICONERROR);
        refocus(dialog, f.id);
        return -99;
    }
    setup().dimens_layer = layer;
    // A colour of 0 means that the layer assigns none. For style and weight 0 is a real value, so
    // there a negative number says the same.
    if (l.color != 0) {
        setup().dimens_color = l.color;
        if (cur_settings) cur_settings->current_color = l.color;
        // Puts the layer's colour into the page's own control too. On OK the layer row is checked
        // before rows 301 to 303, which then read these new texts and find them equal to what the
        // layer assigns, so no warning appears.
        dlg_set_long(dialog, 301, l.color);
    }
    if (l.style >= 0) {
        setup().dim_line_style = l.style;
        if (cur_settings) cur_settings->current_style = l.style;
        dlg_set_long(dialog, 302, l.style);
    }
    if (l.weight >= 0) {
        setup().dim_line_width = l.weight;
        if (cur_settings) cur_settings->current_weight = l.weight;
        dlg_set_long(dialog, 303, l.weight);
    }
    l.visible = 1;
    return 0;
}

// Colour, style and weight: stored as typed, with a warning when the dimension layer
// assigns another.
int check_assigned(HWND dialog, const edit_field& f) {
    int16_t v = 0;
    if (!dlg_get_short(dialog, f.id, static_cast<int16_t>(f.low), static_cast<int16_t>(f.high), &v, caption_of(f).c_str()))
        return -99;
    // Stored before the comparison with the layer: the message further down is a warning, and the
    // typed value stays in force whatever the layer says.
    put16(f.offset, v);
    if (cur_krd == nullptr || cur_krd->layers == nullptr) return 0;
    const int16_t layer = setup().dimens_layer;
    // The layer number may have come from a setup file or from a block kept in the drawing, so it
    // is tested before it indexes the table.
    if (layer < 0 || layer >= kLayerCount) return 0;
    const layer_entry& l = cur_krd->layers[layer];
    int message = 0;
    if (f.kind == F::Colour && l.color != 0 && l.color != v) message = kMsgColourAssigned;
    if (f.kind == F::Style && l.style >= 0 && l.style != v) message = kMsgStyleAssigned;
    if (f.kind == F::Weight && l.weight >= 0 && l.weight != v) message = kMsgWeightAssigned;
    if (message) MessageBox(dialog, get_string(message), "", MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

// Reads one control, checks it and stores it in the setup: 0 when stored, -99 when refused. A
// refused field keeps its old value in the record.
int check_field(HWND dialog, const edit_field& f) {
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    // Fetched before paper_scope can switch the drawing, so the limits are those of the space the
    // drawing is really in.
    ctx_world_limits(&min_x, &min_y, &max_x, &max_y);
    const paper_scope paper(f.paper);
    switch (f.kind) {
        case F::Short: {
            int16_t v = 0;
            if (!dlg_get_short(dialog, f.id, static_cast<int16_t>(f.low), static_cast<int16_t>(f.high), &v,
                               caption_of(f).c_str()))
                return -99;
            put16(f.offset, v);
            return 0;
        }
        case F::Double: {
            double v = 0;
            if (!dlg_get_double(dialog, f.id, f.low, f.high, f.range_decimals, &v, caption_of(f).c_str())) return -99;
            put_double(f.offset, v);
            return 0;
        }
        case F::Length:
        case F::LengthFix: {
            int32_t v = 0;
            // An ordinary length may be negative, down to the world's minimum x; the fixed
            // extension line length starts at 0.
            if (!dlg_get_length(dialog, f.id, f.kind == F::LengthFix ? 0 : min_x, max_x, &v, caption_of(f).c_str()))
                return -99;
            put32(f.offset, v);
            return 0;
        }
        case F::Accuracy: return check_accuracy(dialog, f);
        case F::Suffix: {
            char text[21] = "";
            GetDlgItemText(dialog, f.id, text, sizeof text);
            // The angle suffix takes a single blank for no suffix.
            if (f.low == 1 && std::strcmp(text, " ") == 0) text[0] = 0;
            put_text(f.offset, 21, text);
            return 0;
        }
        // An empty control stores a zero byte, which means no prefix.
        case F::Prefix: {
            char text[2] = "";
            GetDlgItemText(dialog, f.id, text, sizeof text);
            *field_at(f.offset) = text[0];
            return 0;
        }
        case F::Marker: return check_marker(dialog, f);
        case F::Layer: return check_layer(dialog, f);
        case F::Colour:
        case F::Style:
        case F::Weight: return check_assigned(dialog, f);
    }
    return 0;
}

// The texts the fields showed when the page was filled: OK checks only what the user
// changed, so a stored value the page cannot take (an accuracy made for other units, a
// switched-off alternate unit) neither blocks OK nor hides the user's own mistakes.
std::map<int, std::string> g_shown;

std::string item_text(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// A control that fill_fields never recorded counts as changed, so it is checked rather than passed
// over.
bool untouched(HWND dialog, int id) {
    const auto it = g_shown.find(id);
    return it != g_shown.end() && it->second == item_text(dialog, id);
}

// With an id it checks that one field, changed or not; with 0 it runs through the table for OK.
// The fields before a refused one are already stored by then, and just Cancel takes them back.
template <size_t N>
int check_fields(HWND dialog, const edit_field (&fields)[N], int id, bool skip_locked) {
    for (const edit_field& f : fields) {
        if (id != 0 && f.id != id) continue;
        // These four controls are disabled during an associative edit. Checking them could still
        // refuse a locked layer or warn about a colour that the user has no way to change.
        if (id == 0 && skip_locked && f.id >= 300 && f.id <= 303) continue;
        if (id == 0 && untouched(dialog, f.id)) continue;
        if (check_field(dialog, f) != 0) return -99;
    }
    return 0;
}

// Shows the record in the controls and starts the memory of shown texts afresh. It has to run
// again after anything else changes the setup while a page is open, or the controls and the
// comparison on OK would be out of date.
template <size_t N>
void fill_fields(HWND dialog, const edit_field (&fields)[N]) {
    g_shown.clear();
    for (const edit_field& f : fields) {
        const paper_scope paper(f.paper);
        switch (f.kind) {
            case F::Short:
            case F::Layer:
            case F::Colour:
            case F::Style:
            case F::Weight: dlg_set_long(dialog, f.id, get16(f.offset)); break;
            case F::Double: dlg_set_double(dialog, f.id, get_double(f.offset), f.shown_decimals); break;
            case F::Length:
            case F::LengthFix: dlg_set_length_text(dialog, f.id, get32(f.offset)); break;
            case F::Accuracy: show_accuracy(dialog, f.id, f.offset); break;
            case F::Suffix: {
                char text[21] = "";
                // Copies 20 of the field's 21 bytes into a zeroed buffer, so the text ends
                // properly even if the stored one lacks its terminator.
                std::memcpy(text, field_at(f.offset), 20);
                SetDlgItemText(dialog, f.id, text);
                SendDlgItemMessage(dialog, f.id, EM_LIMITTEXT, 20, 0);
                break;
            }
            case F::Prefix: {
                const char text[2] = {*field_at(f.offset), 0};
                SetDlgItemText(dialog, f.id, text);
                SendDlgItemMessage(dialog, f.id, EM_LIMITTEXT, 1, 0);
                break;
            }
            case F::Marker: {
                char text[13] = "";
                std::memcpy(text, field_at(f.offset), 12);
                SetDlgItemText(dialog, f.id, text);
                SendDlgItemMessage(dialog, f.id, EM_LIMITTEXT, 12, 0);
                break;
            }
        }
        // Remembers what the control gives back and not the text sent to it, since item_text later
        // compares with the control's own version.
        g_shown[f.id] = item_text(dialog, f.id);
    }
}

// A radio group whose field holds none of its values shows no button set; the
// selection mode and the text type show their second button for any value but 0.
template <size_t N>
void fill_choices(HWND dialog, const choice (&choices)[N]) {
    for (const choice& c : choices) {
        const int16_t v = get16(c.offset);
        bool on = c.value < 0 ? v != 0 : v == c.value;
        if ((c.id == 201 || c.id == 348) && v != 0) on = true;
        CheckDlgButton(dialog, c.id, on ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Returns false for an id that is not in the table, which lets the dialog procedure go on to its
// push buttons.
template <size_t N>
bool click_choice(HWND dialog, const choice (&choices)[N], int id) {
    for (const choice& c : choices) {
        if (c.id != id) continue;
        // Stores first and then redraws the choices from the record, which clears the other
        // buttons of the group. Clicking 224 puts 4 into external_pos, and the refill leaves 223
        // and 225 unchecked.
        put16(c.offset, c.value < 0 ? static_cast<int16_t>(IsDlgButtonChecked(dialog, id) == BST_CHECKED) : c.value);
        fill_choices(dialog, choices);
        return true;
    }
    return false;
}

// False as well when no window of this thread has the focus, as when the user switches to another
// program; the callers test GetFocus() themselves for that case.
bool focus_went_to(std::initializer_list<int> ids) {
    HWND to = GetFocus();
    if (!to) return false;
    const int id = GetDlgCtrlID(to);
    for (int i : ids)
        if (i == id) return true;
    return false;
}

// The option needs decimal metre units with the unit display switched off; in other settings its
// check box is greyed, but the stored value stays.
bool subscript_possible() {
    return !fraction_mode() && KroGetUnitDisplay() == KRO_OFF && KroGetUnitType() == KRO_METER;
}

// The result says whether the dialog could be shown, not how it ended: Cancel gives 1 too, and
// dim_setup_cancelled tells the two apart.
int32_t run(int number, int message) {
    const int32_t result = KroLaunchDialogBox(number);
    if (result == KRO_ERROR) {
        MessageBox(app != nullptr ? app->frame_window : HWND(), get_string(message), nullptr, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

}  // namespace

// Counts the decimals needed to write one drawing point in units. With 1000 points per unit,
// 1/1000 prints as 0.0010000000, and dropping the trailing zeros leaves 3; with 25400 it prints as
// 0.0000393701 and gives 10; with 1 nothing is left and the answer is 0.
long dim_decimals_allowed() {
    const int32_t per_unit = KroGetPntsPerUnit();
    if (per_unit <= 0) return 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.10lf", 1.0 / per_unit);
    const char* point = std::strchr(text, '.');
    if (point == nullptr) return 0;
    long places = static_cast<long>(std::strlen(point + 1));
    while (places > 0 && point[places] == '0') --places;
    return places > 10 ? 10 : places;
}

void dlg_set_length_text(HWND dialog, int id, int32_t length) {
    char text[80] = "";
    format_length(length, text);
    SetDlgItemText(dialog, id, text);
}

void dim_setup_assoc_edit(bool on) { assoc_edit = on; }

// Does nothing while a backup is held, so the opening state cannot be overwritten by later edits.
// A page drops its backup on closing and the next one takes its own, so Cancel on the second page
// does not undo what was accepted on the first.
void dim_setup_backup() {
    if (kept) return;
    kept_copy = setup();
    kept = true;
}

void dim_setup_restore() {
    if (kept) setup() = kept_copy;
}

void dim_setup_backup_drop() { kept = false; }

// Passes assoc_edit on as the switch that leaves out fields 300 to 303. The second page has no
// such ids and passes false.
int dim_setup_dlg_check(HWND dialog, int id) { return check_fields(dialog, kDimtFields, id, assoc_edit); }
int dim_setup2_dlg_check(HWND dialog, int id) { return check_fields(dialog, kDimFields, id, false); }

void dim_setup_dlg_fill(HWND dialog) {
    fill_fields(dialog, kDimtFields);
    fill_choices(dialog, kDimtChoices);
    // The edit text option cannot be chosen while dimensions are associative.
    EnableWindow(GetDlgItem(dialog, 204), KroGetAssocMode() != 1);
}

void dim_setup2_dlg_fill(HWND dialog) {
    fill_fields(dialog, kDimFields);
    fill_choices(dialog, kDimChoices);
    // Follows the stored choice, so it must come after the setup is in place; a click on 350 or
    // 351 later repeats it.
    dim_setup2_fixext_enable(dialog, setup().use_fix_ext != 0);
    EnableWindow(GetDlgItem(dialog, 353), subscript_possible());
}

// Clicking one of these buttons first takes the focus from an edit field. A check at that moment
// could put up a message and pull the focus back, losing the click. OK, 316 and 317 check the
// fields themselves, and Cancel and 315 do not need them.
bool dim_setup_dlg_leaving(HWND) { return focus_went_to({IDOK, IDCANCEL, 315, 316, 317}); }
bool dim_setup2_dlg_leaving(HWND) { return focus_went_to({IDOK, IDCANCEL, 337}); }

// The extension lines have either a fixed length (352) or an offset (321), so exactly one of the
// two fields is open for typing.
void dim_setup2_fixext_enable(HWND dialog, bool on) {
    EnableWindow(GetDlgItem(dialog, 352), on);
    EnableWindow(GetDlgItem(dialog, 321), !on);
}

namespace {
// Cleared whenever a page opens, so it tells about the page opened last.
bool g_cancelled = false;
}  // namespace

bool dim_setup_cancelled() { return g_cancelled; }

INT_PTR CALLBACK dim_setup_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            g_cancelled = false;
            last_page = 1;
            then_dimt = Then::Nothing;
            // Comes before the fill and before the user can click, because choices are written to
            // the record at once.
            dim_setup_backup();
            dim_setup_dlg_fill(dialog);
            if (assoc_edit) {
                for (int id : {300, 301, 302, 303, 304, 226, 227, 228, 229}) EnableWindow(GetDlgItem(dialog, id), FALSE);
                ShowWindow(GetDlgItem(dialog, 315), SW_HIDE);
                ShowWindow(GetDlgItem(dialog, 316), SW_HIDE);
            }
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (code == EN_KILLFOCUS) {
                // Field 309 lies outside this range and is read on OK. GetFocus() is null when the
                // user goes to another program, and no message should appear then; the field is
                // still checked on OK.
                if (id >= 300 && id <= 308 && !dim_setup_dlg_leaving(dialog) && GetFocus())
                    dim_setup_dlg_check(dialog, id);
                return TRUE;
            }
            if (code != BN_CLICKED) return FALSE;
            if (click_choice(dialog, kDimtChoices, id)) return TRUE;
            switch (id) {
                case 349:
                    choose_text_style(dialog, 1074);
                    // Shows what the style dialog left in the setup and renews the remembered
                    // texts, so OK does not take the new values for typed ones.
                    dim_setup_dlg_fill(dialog);
                    SetFocus(GetDlgItem(dialog, IDOK));
                    return TRUE;
                case 315:
                    // Typed values are not checked here, since the file to be read replaces them.
                    // With the backup gone, fields already stored stay as they are if the user
                    // then cancels the file dialog.
                    dim_setup_backup_drop();
                    then_dimt = Then::Load;
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDOK:
                case 316:
                case 317:
                    // A refusal keeps the page open and the backup in place, so Cancel can still
                    // bring back the opening state.
                    if (dim_setup_dlg_check(dialog, 0) != 0) return TRUE;
                    dim_setup_backup_drop();
                    then_dimt = id == 316 ? Then::Save : id == 317 ? Then::OtherPage : Then::Nothing;
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL:
                    // Must come before the drop, because restoring works only while the backup is
                    // held.
                    dim_setup_restore();
                    dim_setup_backup_drop();
                    g_cancelled = true;
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                default: return FALSE;
            }
        }
        default: return FALSE;
    }
}

INT_PTR CALLBACK dim_setup2_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            g_cancelled = false;
            last_page = 2;
            then_dim = Then::Nothing;
            dim_setup_backup();
            dim_setup2_dlg_fill(dialog);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (code == EN_KILLFOCUS) {
                // The gaps leave out the suffixes 324 and 340, the prefixes 330 and 331, the fixed
                // length 352 and the maximum stagger 355, which are read on OK.
                const bool checked = (id >= 318 && id <= 323) || (id >= 326 && id <= 329) || (id >= 333 && id <= 336);
                if (checked && !dim_setup2_dlg_leaving(dialog) && GetFocus()) dim_setup2_dlg_check(dialog, id);
                return TRUE;
            }
            if (code != BN_CLICKED) return FALSE;
            if (click_choice(dialog, kDimChoices, id)) {
                if (id == 350 || id == 351) dim_setup2_fixext_enable(dialog, id == 351);
                return TRUE;
            }
            switch (id) {
                case IDOK:
                case 337:
                    if (dim_setup2_dlg_check(dialog, 0) != 0) return TRUE;
                    dim_setup_backup_drop();
                    then_dim = id == 337 ? Then::OtherPage : Then::Nothing;
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL:
                    dim_setup_restore();
                    dim_setup_backup_drop();
                    g_cancelled = true;
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                default: return FALSE;
            }
        }
        default: return FALSE;
    }
}

// Returns 0 only when the dialog could not be launched; a cancelled page or a failed load still
// gives 1.
int32_t dim_setup_dialog() {
    then_dimt = Then::Nothing;
    if (!run(kDialogDimt, kMsgDimtHandle)) return 0;
    // Copied and cleared before it is acted on, because the other page can lead back into this
    // function. Each change of page nests one call deeper, and they all return once a page closes
    // without asking for the other.
    const Then then = then_dimt;
    then_dimt = Then::Nothing;
    if (then == Then::Load) dimfile_choose_and_load();
    if (then == Then::Save) dimfile_choose_and_save();
    if (then == Then::OtherPage) dim_setup2_dialog();
    return 1;
}

int32_t dim_setup2_dialog() {
    then_dim = Then::Nothing;
    if (!run(kDialogDim, kMsgDimHandle)) return 0;
    const Then then = then_dim;
    then_dim = Then::Nothing;
    if (then == Then::OtherPage) dim_setup_dialog();
    return 1;
}

int32_t dim_setup_command() {
    const int32_t result = last_page == 2 ? dim_setup2_dialog() : dim_setup_dialog();
    // The next dimension loads its marker afresh, as after any dimension command.
    if (cur_krd != nullptr) {
        cur_krd->dim_marker_master = 0;
        cur_krd->dim_marker_width = 0;
    }
    return result;
}

extern "C" int32_t CDlgDimensionSetup(void* setup, HWND parent);

// The sheet is given the drawing's own record, so the copy taken beforehand is the only means of
// seeing whether something changed. It always returns 0, whatever the user did.
int32_t dim_setup_sheet_command(int16_t) {
    if (cur_krd == nullptr) return 0;
    dim_setup_record& s = setup();
    const dim_setup_record before = s;
    // The sheet belongs to the current view's window, or to the program's frame when there is no
    // view window.
    HWND owner = cur_krv != nullptr && cur_krv->window ? cur_krv->window : app->frame_window;
    const int32_t result = CDlgDimensionSetup(&s, owner) & 0xFFFF;
    // The setup is kept with the drawing: only a real change asks to save it.
    if (result == 1 && std::memcmp(&before, &s, sizeof s) != 0) cur_krd->modified = 1;
    // The next dimension loads its marker afresh.
    cur_krd->dim_marker_master = 0;
    cur_krd->dim_marker_width = 0;
    return 0;
}

// ---- Services of the dialog library's setup sheet ---------------------------------------

extern "C" int16_t dim_layer_assigned_colour(int16_t layer) {
    // Returns -1 for a layer that cannot be looked up, which differs from 0, the colour of a layer
    // that assigns none.
    if (cur_krd == nullptr || cur_krd->layers == nullptr || layer < 0 || layer >= kLayerCount) return -1;
    return cur_krd->layers[layer].color;
}

extern "C" int16_t dim_marker_symbol_found(const char* folder, const char* name) {
    if (name == nullptr || name[0] == '\0') return 0;
    symlib_file f;
    // A given folder is the only place searched. Without one the search goes through the symbols
    // already in the drawing, the active symbol folder and the marker folder under the program's
    // own, and stops at the first find.
    if (folder != nullptr && folder[0] != '\0') return symlib_open(folder, name, 2, &f) == 0 ? 1 : 0;
    // The drawing's masters are looked up in upper case, cut to kSymNameMax characters; the extra
    // zeroed byte ends the name. The file searches use the name as it was given.
    char upper[kSymNameMax + 1] = {};
    for (int i = 0; i < kSymNameMax && name[i]; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    object_header* h = nullptr;
    if (sym_find_master(PAGE_SYMBOLS, 0, upper, &h) == 0) return 1;
    if (symlib_open(sym_active_folder(), name, 2, &f) == 0) return 1;
    // The 16 extra bytes make room for the separator and the marker folder's name; snprintf cuts a
    // longer path instead of running past the buffer.
    char own[sizeof app->program_folder + 16];
    std::snprintf(own, sizeof own, "%s\\%s", app->program_folder, kDimMarkerFolder);
    return symlib_open(own, name, 2, &f) == 0 ? 1 : 0;
}

extern "C" int16_t dim_marker_symbol_load(const char* folder, const char* name) {
    // Turned away here, so the symbol loader is never called without a name.
    if (name == nullptr || name[0] == '\0') return 0;
    return KroLoadSymFile(KRO_2D_SYMBOL, folder, name, static_cast<int16_t>(KRO_FALSE)) != KRO_ERROR ? 1 : 0;
}

namespace {
// Ties each dialog number to its procedure. The numbers are the ones run() launches, so the
// constants must stay shared between the two places.
const dialog_number_fill dialog_20_fill{kDialogDimt, dim_setup_dlg_proc};
const dialog_number_fill dialog_24_fill{kDialogDim, dim_setup2_dlg_proc};
}  // namespace
