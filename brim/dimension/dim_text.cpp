// Dimension text: the measured value formatted with the setup's prefix, accuracy, suffix,
// tolerances and alternate units; the layout of the text block; its emission as text
// objects (or associative primitives) centred on a point; and the clearance functions
// the dimension types use to keep lines off the text.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "core/dim_setup_record.h"
#include "kro_constants.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "core/message_boxes.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "dimension/dimension.h"
#include "display/screen_font.h"
#include "core/drawing_records.h"
#include "fonts/stroke_font.h"
#include "geometry/geo2d.h"
#include "input/coord_entry.h"
#include "core/number_entry.h"
#include "kra.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/object_header.h"
#include "store/store.h"
#include "store/undo.h"
#include "symbols/symbol_interface.h"
#include "text/text_settings.h"
#include "text/truetype.h"
#include "api/api_create.h"
#include "dimension/dim_setup.h"

namespace {

constexpr int kMsgCannotUpdate = 5157;  // "Cannot update text with current options"
constexpr int kMsgInputText = 5158;     // "Input dimension text:"
constexpr int kMsgCannotCreate = 3000;  // "Error, cannot create-"
constexpr int kMsgText = 308;           // "TEXT"
// Longest line text handled here: set_str cuts at this length, the prompt accepts no more, and the
// local buffers for split lines are sized from it.
constexpr int kStrMax = 60;
constexpr int16_t kJustLeftCode = 4, kJustBottomCode = 2;
constexpr char kGrave = 96;  // the symmetric tolerance sign of the text fonts
constexpr unsigned char kDegree = 176;

// Falls back to the settings template while no current settings exist, so the helpers below can
// use the result without a null test.
settings_record* dim_settings() { return cur_settings ? cur_settings : &settings_template; }

bool decimal_display() { return lengths_decimal(dim_settings()); }

// The drawing's line-spacing factor of texts (0 to 9 tenths added to single spacing).
double line_spacing() {
    // Stored as tenths to add to single spacing and held to 0..9: a stored 3 gives 1.3, a stored
    // 12 gives 1.9.
    int32_t v = dim_settings()->text_line_spacing[0];
    if (v < 0) v = 0;
    if (v > 9) v = 9;
    return 1.0 + v / 10.0;
}

void set_str(KRO_DIM_LIN_TEXT* line, const char* text) {
    // The whole field is cleared first, so nothing of a longer earlier text remains behind a
    // shorter new one.
    std::memset(line->str, 0, sizeof line->str);
    std::memcpy(line->str, text, strnlen(text, kStrMax));
}

// Text attributes in the integer form that the text objects and the extent calls take. A width
// factor of 0.8 is held as 80 and a slant of 0 as 45.
struct text_pen {
    int16_t width, slant, font, spacing;
};
text_pen pen_of(const dim_setup_record* s) {
    return {static_cast<int16_t>(std::lround(s->text_width * 100)), static_cast<int16_t>(s->text_slant + 45),
            s->text_font, static_cast<int16_t>(s->spacing_factor)};
}

// The world box of a text whose lower left corner is at (x, y).
void text_box(const char* text, int32_t x, int32_t y, int32_t height, double angle, int32_t box[4]) {
    const text_pen p = pen_of(dim_setup_current());
    // The angle is passed in tenths of a degree, so 30.5 degrees goes in as 305. Justification is
    // left and bottom, which is what makes (x, y) the lower left corner.
    text_extents_world(x, y, text, height, p.width, p.slant, p.font, kJustLeftCode, kJustBottomCode,
                       static_cast<int16_t>(std::lround(angle * 10)), p.spacing, &box[0], &box[1], &box[2], &box[3]);
}

// Grows `box` to take in `b`. While `*any` is false the contents of `box` count as unset and are
// overwritten, since a union with a zeroed box would wrongly pull in the origin.
void box_union(int32_t box[4], const int32_t b[4], bool* any) {
    if (!*any) {
        std::memcpy(box, b, 4 * sizeof(int32_t));
        *any = true;
        return;
    }
    box[0] = std::min(box[0], b[0]);
    box[1] = std::min(box[1], b[1]);
    box[2] = std::max(box[2], b[2]);
    box[3] = std::max(box[3], b[3]);
}

// Declared ahead because the measuring code here needs them, while their bodies stand near the end
// of the file beside the code that draws with the same fonts.
KRO_TRUETYPE_INFO truetype_font(int32_t height);
KRO_TRUETYPE_INFO truetype_half(const KRO_TRUETYPE_INFO& f);

// A TrueType line as dim_truetype_text draws it, measured by the face itself: the main
// part at the line's size, then the raised part at half that size, three quarters of the
// main part's height up. False when the face cannot measure it.
bool truetype_extent(const char* main, const char* second, int32_t height, double* w, double* h) {
    const KRO_TRUETYPE_INFO f = truetype_font(height);
    int32_t mw = 0, mh = 0;
    // An empty main part is not measured and counts as zero size. On a false return `*w` and `*h`
    // may be unset or hold only the main part, so the caller must then discard them.
    if (main[0] != '\0' && ttext_measure(main, &f, &mw, &mh) != 0) return false;
    *w = mw;
    *h = mh;
    if (second[0] == '\0') return true;
    // With a main part 100 high and a raised part 50 high, the top lies at 0.75 * 100 + 50 = 125,
    // so the height becomes 125 rather than 100.
    const KRO_TRUETYPE_INFO half = truetype_half(f);
    int32_t sw = 0, sh = 0;
    if (ttext_measure(second, &half, &sw, &sh) != 0) return false;
    *w += sw;
    *h = std::max(*h, 0.75 * mh + sh);
    return true;
}

// The world box of a w by h rectangle whose lower left corner is at (x, y), turned by
// `angle` about that corner.
void turned_box(int32_t x, int32_t y, double w, double h, double angle, int32_t box[4]) {
    const double c = cos_deg(angle), s = sin_deg(angle);
    const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // The corners are turned one by one and the first seeds the box. A 100 by 20 rectangle turned
    // 90 degrees about (0, 0) gives the box -20, 0, 0, 100.
    for (int i = 0; i < 4; ++i) {
        const auto cx = static_cast<int32_t>(std::lround(x + corners[i][0] * c - corners[i][1] * s));
        const auto cy = static_cast<int32_t>(std::lround(y + corners[i][0] * s + corners[i][1] * c));
        box[0] = i == 0 ? cx : std::min(box[0], cx);
        box[1] = i == 0 ? cy : std::min(box[1], cy);
        box[2] = i == 0 ? cx : std::max(box[2], cx);
        box[3] = i == 0 ? cy : std::max(box[3], cy);
    }
}

// The box of one line at its position and the angle, widened by its raised second part
// (measured at half height and at `second_angle`). A TrueType line is measured in its
// face, so that the gap cut for it fits the text drawn.
void line_box(const KRO_DIM_LIN_TEXT* line, double angle, double second_angle, int32_t box[4]) {
    char main[kStrMax + 4], second[kStrMax + 4];
    std::snprintf(main, sizeof main, "%s", line->str);
    // Splitting cuts the string at its tab, so it works on a copy and the line in the block keeps
    // both parts.
    dim_text_split(main, second);
    double w = 0, h = 0;
    // When the face cannot be measured, control falls through to the stroke-font measure, so the
    // caller still gets a filled box.
    if (dim_setup_current()->text_type != 0 && truetype_extent(main, second, line->height, &w, &h)) {
        turned_box(line->position.x, line->position.y, w, h, angle, box);
        return;
    }
    text_box(main, line->position.x, line->position.y, line->height, angle, box);
    if (second[0]) {
        // Only the width of the raised part matters here, so it is measured at the origin and
        // added to the right edge of the main part's box.
        int32_t b[4];
        text_box(second, 0, 0, line->height / 2, second_angle, b);
        box[2] += b[2] - b[0];
    }
}

// Asks for the user's text of a one-line block: 1 replaced or kept, 0 emptied.
int16_t user_text(KRO_DIM_LTEXT* block) {
    // A block with tolerances or other extra lines cannot be edited as one string. Returning 1
    // lets the builder carry on and lay out the text it generated.
    if (dim_text_lines(block) > 1) {
        KroPutErrorMsg(get_string(kMsgCannotUpdate));
        return 1;
    }
    char answer[kStrMax + 4] = "";
    std::memcpy(answer, block->text.str, strnlen(block->text.str, kStrMax));
    // A failed prompt or an answer of a single space empties the block. The builders then return 0
    // without a layout, leaving the extents at the zeros set by dim_text_clear.
    if (gr_getstring(get_string(kMsgInputText), kStrMax, nullptr, answer) != 0 || std::strcmp(answer, " ") == 0) {
        dim_text_clear(block);
        return 0;
    }
    set_str(&block->text, answer);
    return 1;
}

void append(KRO_DIM_LIN_TEXT* line, const char* text) {
    // Joined in a buffer with room for both texts, then cut by set_str: 50 characters plus 20 keep
    // the first 60.
    char joined[2 * kStrMax + 2] = "";
    const size_t head = strnlen(line->str, kStrMax);
    std::memcpy(joined, line->str, head);
    std::memcpy(joined + head, text, strnlen(text, kStrMax));
    set_str(line, joined);
}

// Truncates toward zero instead of rounding: 1000.7 at scale 1 becomes 1000.
int32_t scaled(double value, double scale) { return static_cast<int32_t>(value * scale); }

}  // namespace

// When this holds, the text is added as primitives, no object ids result, and the user is not
// asked to edit the text.
bool dim_assoc_mode() { return dim_settings()->assoc_mode == 1; }

// Moves `p` by distance `d` in direction `a` degrees. The result is truncated toward zero: 10
// units at 45 degrees from (0, 0) gives (7, 7). The angle is wrapped by repeated turns, so it must
// be finite.
KRO_DD_POINT point_at_angle(KRO_DD_POINT p, double a, double d) {
    while (a < 0) a += 360;
    while (a >= 360) a -= 360;
    return {static_cast<int32_t>(p.x + d * cos_deg(a)), static_cast<int32_t>(p.y + d * sin_deg(a))};
}

// Perpendicular foot of `m` on the line through `through` at angle `a`: the offset to `m` is
// projected on the unit direction, then laid off from `through`. For a line through (0, 0) at 0
// degrees and m = (30, 40) the foot is (30, 0).
KRO_DD_POINT dim_foot_at_angle(KRO_DD_POINT through, double a, KRO_DD_POINT m) {
    const double c = cos_deg(dim_norm360(a)), s = sin_deg(dim_norm360(a));
    // The subtraction is done in double because the difference of two 32-bit coordinates can
    // exceed the 32-bit range.
    const double along = (static_cast<double>(m.x) - through.x) * c + (static_cast<double>(m.y) - through.y) * s;
    const double x = std::round(through.x + along * c), y = std::round(through.y + along * s);
    // A foot beyond the coordinate range stays at its edge.
    const auto clamp = [](double v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); };
    return {clamp(x), clamp(y)};
}

double dim_norm360(double a) {
    // fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -90
    // becomes 270, and 720 becomes 0.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

// Sweep in the direction of increasing angle: from 350 to 10 is 20 degrees, from 10 to 350 is 340.
// Equal angles give 0, not a full turn.
double dim_sweep(double from, double to) { return dim_norm360(to - from); }

double dim_dist(KRO_DD_POINT a, KRO_DD_POINT b) {
    // Converted to double before subtracting, so that far apart points do not overflow.
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

double dim_dir(KRO_DD_POINT from, KRO_DD_POINT to) { return seg_angle_deg(from.x, from.y, to.x, to.y); }

// Counts up to the first empty line, at most four. A line stored after an empty one would be
// neither measured nor drawn, so the builders must fill the block from the front without gaps.
int dim_text_lines(const KRO_DIM_LTEXT* block) {
    int n = 0;
    while (n < 4 && dim_text_line(block, n)->str[0] != '\0') ++n;
    return n;
}

// Treats the line members starting at `text` as an array, with text_a at index 1 and text_b at
// index 2. The four members must therefore stay adjacent, in this order and of the same type, and
// `index` must lie in 0..3.
KRO_DIM_LIN_TEXT* dim_text_line(KRO_DIM_LTEXT* block, int index) { return &(&block->text)[index]; }
const KRO_DIM_LIN_TEXT* dim_text_line(const KRO_DIM_LTEXT* block, int index) { return &(&block->text)[index]; }

void dim_text_clear(KRO_DIM_LTEXT* block) {
    for (int i = 0; i < 4; ++i) {
        KRO_DIM_LIN_TEXT* line = dim_text_line(block, i);
        // Clearing the first character is enough, since lines are counted by it.
        line->str[0] = '\0';
        line->position = {0, 0};
        line->height = 0;
    }
    // The builders place their lines unturned, so the rotation must go back to 0; dim_text_layout
    // turns the positions by the difference from this value.
    block->rotation = 0;
    block->ext1 = block->ext2 = {0, 0};
}

// Cuts `line` in place at its first tab: "12.34", tab, "5" leaves "12.34" in `line` and "5" in
// `second`. `second` needs room for everything after the tab; callers give it a buffer as large as
// the line's.
void dim_text_split(char* line, char* second) {
    char* tab = std::strchr(line, '\t');
    if (tab == nullptr) {
        second[0] = '\0';
        return;
    }
    std::strcpy(second, tab + 1);
    *tab = '\0';
}

// The reverse of the split. An empty second part adds no tab, and `line` must have room for both
// parts and the tab.
void dim_text_join(char* line, const char* second) {
    if (second[0] == '\0') return;
    std::strcat(line, "\t");
    std::strcat(line, second);
}

// Rewrites a decimal number in place so that the digits after the second decimal become the raised
// part: "12.345" turns into "12.34", a tab and "5". The result can be longer than the input, so
// `text` needs spare room.
void dim_subscript_split(char* text) {
    if (text[0] == '\0') return;
    const double value = std::strtod(text, nullptr);
    double w;
    const double f = std::modf(value, &w);
    // Either separator is accepted, and whatever follows it is taken as decimals, so the string
    // must be a bare number without a unit.
    const char* sep = std::strpbrk(text, ".,");
    char decimals[64] = "";
    if (sep) std::snprintf(decimals, sizeof decimals, "%s", sep + 1);
    // Trailing zeros are dropped and the rest is padded to two digits: "3400" becomes "34", "5"
    // becomes "50".
    size_t n = std::strlen(decimals);
    while (n > 0 && decimals[n - 1] == '0') decimals[--n] = '\0';
    while (n < 2) decimals[n++] = '0', decimals[n] = '\0';
    char head[40] = "";
    // The whole part is written only when it is not zero. A value of zero keeps "0.", while a pure
    // fraction gets no head at all, so 0.5 shows as "50".
    if (std::fabs(w) > 1e-7)
        std::snprintf(head, sizeof head, "%li.", static_cast<long>(w));
    else if (std::fabs(f) < 1e-7)
        std::strcpy(head, "0.");
    const char* digits = decimals;
    int keep = 2;
    // Without a head a leading zero would be meaningless, so it is skipped and one digit is kept:
    // "0.055" becomes "5" with a raised "5".
    if (head[0] == '\0' && decimals[0] == '0') {
        ++digits;
        keep = 1;
    }
    char out[128];
    std::snprintf(out, sizeof out, "%s%.*s\t%s", head, keep, digits, digits + keep);
    std::strcpy(text, out);
}

void dim_format_value(int32_t value, int32_t accuracy, int16_t unit_type, char* out) {
    // format_length takes its accuracy and unit from the settings, so they are changed for the one
    // call and put back below. A return added in between would leave the dimension's values in the
    // shared settings.
    settings_record* s = dim_settings();
    const int32_t kept_precision = s->display_precision, kept_denominator = s->display_denominator;
    const int16_t kept_unit = s->unit_type;
    if (decimal_display())
        s->display_precision = accuracy;
    else
        s->display_denominator = accuracy;
    s->unit_type = unit_type;
    format_length(value, out);
    // The split happens only in decimal display with unit type 4 and with unit display off,
    // because dim_subscript_split would take a trailing unit for decimals.
    if (decimal_display() && dim_setup_current()->use_subscr_mm && !s->unit_display && unit_type == 4)
        dim_subscript_split(out);
    s->display_precision = kept_precision;
    s->display_denominator = kept_denominator;
    s->unit_type = kept_unit;
}

int32_t dim_text_width(const KRO_DIM_LTEXT* block, int index) {
    const KRO_DIM_LIN_TEXT* line = dim_text_line(block, index);
    int32_t box[4];
    // Measured on a copy moved to the origin and unturned, so the block is untouched. The line's
    // height must already be set, which is why dim_text_build fills in heights before it asks for
    // widths.
    KRO_DIM_LIN_TEXT at = *line;
    at.position = {0, 0};
    line_box(&at, 0, 0, box);
    return box[2] - box[0];
}

// Builds up to four lines in a local frame whose x axis runs through the middle of the main text,
// with pen_x as the running right end. dim_text_layout then shifts the lines into the block's box.
// Returns 0, also when no text results, or -99 when the layout fails.
int16_t dim_text_build(KRO_DD_POINT p1, KRO_DD_POINT p2, KRO_DIM_LTEXT* block, int16_t kind) {
    const dim_setup_record* s = dim_setup_current();
    dim_text_clear(block);
    // With this position code there is no text: the block stays cleared and the call still counts
    // as a success.
    if (s->internal_pos == 0) return 0;
    double value;
    char prefix[2] = "";
    // For both radial kinds p1.x carries the radius itself and p2 is not read; for other kinds the
    // value is the distance between the two points.
    if (kind == kMeasureDiameter) {
        value = 2.0 * p1.x;
        if (s->dia_prefix) prefix[0] = s->dia_prefix;
    } else if (kind == kMeasureRadius) {
        value = p1.x;
        if (s->rad_prefix) prefix[0] = s->rad_prefix;
    } else {
        value = std::hypot(static_cast<double>(p2.x) - p1.x, static_cast<double>(p2.y) - p1.y);
    }
    const int32_t accuracy = decimal_display() ? s->text_decimals : s->text_denominator;
    const int16_t units = dim_settings()->unit_type;
    const double spacing = line_spacing();
    const int32_t size = s->text_size;
    char number[96], text[160];
    int32_t pen_x = 0;
    // Code 9 replaces the value by its two limits. Otherwise the value is written, followed by a
    // symmetric tolerance for code 10, separate plus and minus for code 1, or nothing.
    if (s->toler_display != 9) {
        dim_format_value(scaled(value, s->text_scale), accuracy, units, number);
        std::snprintf(text, sizeof text, "%s%s%.20s", prefix, number, s->text_suffix);
        set_str(&block->text, text);
        block->text.height = size;
        // Lowered by half its height, so a text of size 100 spans -50 to 50 about the axis.
        block->text.position = {0, static_cast<int32_t>(-size * 0.5)};
        pen_x += dim_text_width(block, 0);
        if (s->toler_display == 10) {
            dim_format_value(scaled(s->tolerance_plus, s->text_scale), accuracy, units, number);
            std::snprintf(text, sizeof text, "%c%s", kGrave, number);
            set_str(&block->text_a, text);
            block->text_a.height = size;
            block->text_a.position = {pen_x, static_cast<int32_t>(-size * 0.5)};
            pen_x += dim_text_width(block, 1);
        } else if (s->toler_display == 1) {
            dim_format_value(scaled(s->tolerance_plus, s->text_scale), accuracy, units, number);
            std::snprintf(text, sizeof text, "+%s", number);
            set_str(&block->text_a, text);
            dim_format_value(scaled(s->tolerance_minus, s->text_scale), accuracy, units, number);
            std::snprintf(text, sizeof text, "-%s", number);
            set_str(&block->text_b, text);
            const int32_t h = static_cast<int32_t>(size * s->toler_text_size);
            block->text_a.height = block->text_b.height = h;
            // The two tolerances sit evenly about the axis. With size 100, spacing 1.0 and a
            // tolerance factor of 0.5 each is 50 high: the upper starts at 25 and ends at 75, the
            // lower starts at -75 and ends at -25, leaving a gap of one spacing.
            block->text_a.position = {pen_x, static_cast<int32_t>(size * spacing * s->toler_text_size * 0.5)};
            block->text_b.position = {pen_x, static_cast<int32_t>(-(spacing * 0.5 + 1) * size * s->toler_text_size)};
            pen_x += std::max(dim_text_width(block, 1), dim_text_width(block, 2));
        }
    } else {
        // Upper limit first, then lower: a value of 1000 with plus 5 and minus 3 at scale 1 gives
        // 1005 over 997. The tolerances are added before scaling, so they are in the units of the
        // measured value.
        dim_format_value(scaled(value + s->tolerance_plus, s->text_scale), accuracy, units, number);
        std::snprintf(text, sizeof text, "%s%s%.20s", prefix, number, s->text_suffix);
        set_str(&block->text, text);
        dim_format_value(scaled(value - s->tolerance_minus, s->text_scale), accuracy, units, number);
        std::snprintf(text, sizeof text, "%s%s%.20s", prefix, number, s->text_suffix);
        set_str(&block->text_a, text);
        block->text.height = block->text_a.height = size;
        // With size 100 and spacing 1.0 the upper limit starts at 50 and the lower at -150, so the
        // gap from -50 to 50 is centred on the axis.
        block->text.position = {0, static_cast<int32_t>(size * spacing * 0.5)};
        block->text_a.position = {0, static_cast<int32_t>(-(spacing * 0.5 + 1) * size)};
        pen_x += std::max(dim_text_width(block, 0), dim_text_width(block, 1));
    }
    if (s->au_display == 1) {
        const int32_t au_accuracy = decimal_display() ? s->au_decimals : s->au_denominator;
        dim_format_value(scaled(value * s->au_scale, s->text_scale), au_accuracy, s->au_units, number);
        std::snprintf(text, sizeof text, "[%s%.20s]", number, s->au_suffix);
        const int lines = dim_text_lines(block);
        // A lone value takes the alternate text on the same line, which keeps the block editable
        // by user_text. With stacked lines it becomes a line of its own, to the right of the stack
        // and centred on the axis.
        if (lines == 1) {
            append(&block->text, text);
        } else if (lines < 4) {
            KRO_DIM_LIN_TEXT* line = dim_text_line(block, lines);
            set_str(line, text);
            line->height = size;
            line->position = {pen_x, static_cast<int32_t>(-size * 0.5)};
        }
    }
    // Asked before the layout, so that the box fits the text the user typed.
    if (!dim_assoc_mode() && s->edit_text == 1 && user_text(block) == 0) return 0;
    return dim_text_layout(block, 0) == 0 ? 0 : -99;
}

int16_t dim_angle_text_build(double angle, KRO_DIM_LTEXT* block) {
    const dim_setup_record* s = dim_setup_current();
    dim_text_clear(block);
    if (s->internal_pos == 0) return 0;
    block->text.height = s->text_size;
    // The degrees are the truncated angle and `f` is the remaining fraction, which the first two
    // formats turn into minutes and seconds or a vulgar fraction.
    int16_t d = static_cast<int16_t>(angle);
    const double f = angle - d;
    char text[128];
    if (s->angular_format == 16) {
        // For 30.5125 degrees the fraction gives 30.75 minutes, so 30 minutes are taken out and
        // the remaining 0.75 becomes 45 seconds.
        const double minutes = f * 60;
        const int16_t m = static_cast<int16_t>(minutes);
        const int16_t sec = static_cast<int16_t>(std::floor((minutes - m) * 60 + 0.5));
        std::snprintf(text, sizeof text, "%hd%c%hd'%hd\"", d, static_cast<char>(kDegree), m, sec);
    } else if (!decimal_display()) {
        // A denominator below 1 is replaced by 1, which avoids a modulo by zero and rounds the
        // angle to whole degrees.
        int32_t den = s->text_denominator > 0 ? s->text_denominator : 1;
        int32_t num = static_cast<int32_t>(f * den + 0.5);
        // Rounding can fill the fraction: 45.99 with denominator 8 gives 8/8, which is carried to
        // 46 degrees with no fraction. 22.5 gives 4/8, shown as 22 1/2.
        if (num >= den) {
            num %= den;
            ++d;
        }
        fraction_reduce(&num, &den);
        if (num < 1)
            std::snprintf(text, sizeof text, "%hd%c", d, static_cast<char>(kDegree));
        else
            std::snprintf(text, sizeof text, "%hd %ld/%ld%c", d, static_cast<long>(num), static_cast<long>(den),
                          static_cast<char>(kDegree));
    } else {
        char format[32];
        // The accuracy and the degree sign go into a format string first: two decimals give
        // "%.2lf" followed by the sign.
        std::snprintf(format, sizeof format, "%%.%ldlf%c", static_cast<long>(s->text_decimals), static_cast<char>(kDegree));
        std::snprintf(text, sizeof text, format, angle);
    }
    const size_t used = std::strlen(text);
    std::snprintf(text + used, sizeof text - used, "%.*s", 20, s->angular_suffix);
    set_str(&block->text, text);
    if (!dim_assoc_mode() && s->edit_text == 1 && user_text(block) == 0) return 0;
    return dim_text_layout(block, 0) == 0 ? 0 : -99;
}

// Turns the block to `angle`, measures it again and shifts the lines so that the enlarged box
// starts at (0, 0), with its size in ext2. The margin is added to a freshly measured box, so
// repeated layouts do not pile it up.
int16_t dim_text_layout(KRO_DIM_LTEXT* block, double angle) {
    const int n = dim_text_lines(block);
    const double old = block->rotation;
    int32_t box[4] = {0, 0, 0, 0};
    bool any = false;
    // When the angle changes, the lines are first moved so that the old box starts at the origin,
    // then their positions are turned about it by the difference only.
    if (angle != old) {
        for (int i = 0; i < n; ++i) {
            int32_t b[4];
            line_box(dim_text_line(block, i), old, old, b);
            box_union(box, b, &any);
        }
        block->ext1 = {0, 0};
        block->ext2 = {box[2] - box[0], box[3] - box[1]};
        for (int i = 0; i < n; ++i) {
            KRO_DIM_LIN_TEXT* line = dim_text_line(block, i);
            line->position.x -= box[0];
            line->position.y -= box[1];
            // The record is packed: its fields are turned through aligned copies.
            int32_t x = line->position.x, y = line->position.y;
            // A failure here leaves the block partly moved and its rotation still the old one, so
            // a caller getting -99 must not use the positions.
            if (geo_rotate_point(&x, &y, 0, 0, angle - old) != 0) return -99;
            line->position.x = x;
            line->position.y = y;
        }
    }
    // Makes the next union start afresh; otherwise the box measured before turning would be merged
    // in.
    any = false;
    int32_t tallest = 0;
    for (int i = 0; i < n; ++i) {
        const KRO_DIM_LIN_TEXT* line = dim_text_line(block, i);
        int32_t b[4];
        line_box(line, angle, old, b);
        box_union(box, b, &any);
        // The unary plus makes a plain value of the packed field, since std::max takes references.
        tallest = std::max(tallest, +line->height);
    }
    // An empty block still takes the new angle, with zero extents, and succeeds.
    if (!any) {
        block->ext1 = block->ext2 = {0, 0};
        block->rotation = angle;
        return 0;
    }
    // The margin is half the tallest line on each side. One line with a box 300 by 100 and height
    // 100 ends up at (50, 50) in a box 400 by 200.
    box[0] -= tallest / 2;
    box[1] -= tallest / 2;
    box[2] += tallest / 2;
    box[3] += tallest / 2;
    block->ext1 = {0, 0};
    block->ext2 = {box[2] - box[0], box[3] - box[1]};
    for (int i = 0; i < n; ++i) {
        KRO_DIM_LIN_TEXT* line = dim_text_line(block, i);
        line->position.x -= box[0];
        line->position.y -= box[1];
    }
    block->rotation = angle;
    return 0;
}

namespace {

// One stroke-font text object: its id, or 0 when it cannot be made.
int32_t text_object(const char* text, KRO_DD_POINT at, int32_t height, int16_t angle_tenths) {
    const dim_setup_record* s = dim_setup_current();
    const text_pen p = pen_of(s);
    const size_t n = std::strlen(text);
    // The data is 18 bytes of attributes, 4 for the height and 14 for seven 16-bit words, then the
    // string and its terminator. The copy below has no length check, so `text` must be no longer
    // than a line part.
    uint8_t data[18 + kStrMax + 2] = {};
    std::memcpy(data, &height, 4);
    const int16_t words[7] = {p.spacing, angle_tenths, p.width, kJustLeftCode, kJustBottomCode, p.font, p.slant};
    std::memcpy(data + 4, words, sizeof words);
    std::memcpy(data + 18, text, n);
    // The data holds no position, so the current point is moved to `at` before the object is
    // begun. It is not put back afterwards.
    app->current_point[0] = at.x;
    app->current_point[1] = at.y;
    app->current_point[2] = 0;
    int32_t temp = 0;
    if (obj_begin_checked(KIND_TEXT, s->dimens_layer, 0, &temp) != 0) return 0;
    object_header* h = nullptr;
    if (obj_get(temp, &h) == 0 && h != nullptr) {
        h->color = s->dimens_color;
        h->style = 0;
        h->weight = s->dim_line_width;
        // The object's box is computed with the same pen and justification as the data, so the two
        // must be changed together.
        text_extents_world(at.x, at.y, text, height, p.width, p.slant, p.font, kJustLeftCode, kJustBottomCode,
                           angle_tenths, p.spacing, &h->x1, &h->y1, &h->x2, &h->y2);
    }
    object_id id = 0;
    // The count includes the terminator, and a short write is a failure just like an invalid id.
    // The begun object is then ended with a zero flag, and only a successful one is logged for
    // undo.
    if (obj_add_data(temp, data, static_cast<int>(18 + n + 1)) != static_cast<int>(18 + n + 1) ||
        obj_end_and_draw(temp, &id, 1, 0) != 0 || id <= 0) {
        obj_end_and_draw(temp, &id, 0, 0);
        return 0;
    }
    undo_log_create(id);
    return id;
}

}  // namespace

// The ids may lie in a packed output record: each is stored byte by byte.
static void put_id(int32_t* ids, int i, int32_t id) { std::memcpy(reinterpret_cast<char*>(ids) + 4 * i, &id, 4); }

// Lays the block out at `angle`, centres its box on `centre` and creates the lines one at a time.
// Only the entries of `ids` for existing lines are written, and associative lines get 0. On
// failure it stops with -99, with earlier lines already made.
int16_t dim_text_emit(KRO_DIM_LTEXT* block, double angle, KRO_DD_POINT centre, int32_t ids[4]) {
    if (dim_text_layout(block, angle) != 0) return -99;
    const dim_setup_record* s = dim_setup_current();
    const text_pen p = pen_of(s);
    // After the layout ext1 is (0, 0), so ext2 is the size. For a centre of (1000, 500) and a size
    // of 400 by 200 the corner is (800, 400).
    const KRO_DD_POINT corner = {centre.x - block->ext2.x / 2, centre.y - block->ext2.y / 2};
    const int16_t tenths = static_cast<int16_t>(static_cast<int32_t>(angle) * 10);
    const int n = dim_text_lines(block);
    for (int i = 0; i < n; ++i) {
        KRO_DIM_LIN_TEXT* line = dim_text_line(block, i);
        char main[kStrMax + 4], second[kStrMax + 4];
        std::snprintf(main, sizeof main, "%s", line->str);
        dim_text_split(main, second);
        const KRO_DD_POINT origin = {corner.x + line->position.x, corner.y + line->position.y};
        KRO_DD_POINT raised = origin;
        if (second[0]) {
            int32_t b[4];
            // The main part is measured unturned to get its true length. The raised part starts
            // that far along the text and three quarters of the height across it: for length 300,
            // height 100 and angle 0 the offset is (300, 75).
            text_box(main, 0, 0, line->height, 0, b);
            raised = point_at_angle(point_at_angle(origin, angle, b[2] - b[0]), angle + 90, 0.75 * line->height);
        }
        if (s->text_type != 0) {
            int32_t made = 0;
            if (dim_truetype_text(main, second, origin, raised, line->height, angle, &made) != 0) {
                KroPutErrorMsg(get_string(kMsgCannotCreate));
                return -99;
            }
            put_id(ids, i, made);
            continue;
        }
        if (dim_assoc_mode()) {
            KRO_DD_POINT at = origin;
            // The last argument ties the two parts together: 4 for a main part that has a raised
            // part, 8 for the raised part, 0 for a line on its own.
            KraAddTextPrimitive(&at, main, line->height, p.width, p.slant, p.font, 0, 0, tenths, p.spacing, 0, 0, 0,
                                static_cast<int16_t>(second[0] ? 4 : 0));
            if (second[0])
                KraAddTextPrimitive(&raised, second, line->height / 2, p.width, p.slant, p.font, 0, 0, tenths,
                                    p.spacing, 0, 0, 0, 8);
            put_id(ids, i, 0);
            continue;
        }
        const int32_t id = text_object(main, origin, line->height, tenths);
        if (id == 0) {
            char message[160];
            std::snprintf(message, sizeof message, "%s%s", std::string(get_string(kMsgCannotCreate)).c_str(), std::string(get_string(kMsgText)).c_str());
            KroPutErrorMsg(message);
            return -99;
        }
        // The id reported for the line is that of its main part; the raised part's id is only
        // tested for failure.
        put_id(ids, i, id);
        if (second[0] && text_object(second, raised, line->height / 2, tenths) == 0) {
            char message[160];
            std::snprintf(message, sizeof message, "%s%s", std::string(get_string(kMsgCannotCreate)).c_str(), std::string(get_string(kMsgText)).c_str());
            KroPutErrorMsg(message);
            return -99;
        }
    }
    // From here on the extents are world corners, while the line positions stay relative to the
    // corner. The clearance functions use only differences of the extents, so they work before and
    // after this step.
    block->ext1 = {block->ext1.x + corner.x, block->ext1.y + corner.y};
    block->ext2 = {block->ext2.x + corner.x, block->ext2.y + corner.y};
    return 0;
}

// Folds a direction to its acute angle with the x axis, in 0..90: 120 gives 60, 200 gives 20, 300
// gives 60. This suffices for the clearances because the text box is symmetric about both axes.
double angle_fold_90(double a) {
    while (a < 0) a += 360;
    while (a >= 360) a -= 360;
    if (a > 90 && a <= 180) return 180 - a;
    if (a > 180 && a <= 270) return a - 180;
    if (a > 270) return 360 - a;
    return a;
}

namespace {
// Describes the box by its width, height, diagonal angle `b` in degrees and half diagonal `r`. An
// empty box gets angle 0.
void diagonal(const KRO_DIM_LTEXT* block, double* b, double* r, double* w, double* h) {
    *w = static_cast<double>(block->ext2.x) - block->ext1.x;
    *h = static_cast<double>(block->ext2.y) - block->ext1.y;
    *b = (*w == 0 && *h == 0) ? 0 : std::atan2(*h, *w) * 180.0 / M_PI;
    *r = std::hypot(*w, *h) / 2;
}
}  // namespace

// Half the box's extent measured across direction `a`. A box of 400 by 300 has half diagonal 250
// at about 36.87 degrees, which gives 150 for a = 0 and 200 for a = 90.
double dim_text_half_extent(double a, const KRO_DIM_LTEXT* block) {
    double b, r, w, h;
    diagonal(block, &b, &r, &w, &h);
    return std::fabs(sin_deg(b + angle_fold_90(a))) * r;
}

// Length of the chord through the box centre at right angles to `a`. Code 7 asks for the plain
// width whatever the angle, and a setup without text needs no room.
double dim_text_span(const KRO_DIM_LTEXT* block, double a, int16_t code) {
    if (dim_setup_current()->internal_pos == 0) return 0;
    double b, r, w, h;
    diagonal(block, &b, &r, &w, &h);
    if (code == 7) return w;
    const double f = angle_fold_90(a + 90);
    // A chord flatter than the diagonal leaves through the left and right sides, a steeper one
    // through top and bottom. For 400 by 300 and a = 0 the chord is vertical and 300 long.
    return b >= f ? w / cos_deg(f) : h / sin_deg(f);
}

double dim_leader_text_offset(const KRO_DIM_LTEXT* block, double text_angle, double segment_angle) {
    double b, r, w, h;
    diagonal(block, &b, &r, &w, &h);
    const double f = angle_fold_90(text_angle - segment_angle);
    // Distance from the box centre to its edge along the segment, by the same comparison with the
    // diagonal as the span. A box of 400 by 300 gives 200 when the segment runs with the text and
    // 150 when it is square to it.
    if (b > f) return (w / 2) / cos_deg(f);
    // Reached with a zero sine when the box has no height and the segment runs along the text;
    // returning 0 avoids the division.
    if (sin_deg(f) == 0) return 0;
    return (h / 2) / sin_deg(f);
}

namespace {

// The setup's TrueType face, style and the size in points of a line height.
KRO_TRUETYPE_INFO truetype_font(int32_t height) {
    const dim_setup_record* s = dim_setup_current();
    KRO_TRUETYPE_INFO f{};
    char face[33];
    dim_truetype_name(s, face);
    // The face fits the font record's 31 characters as the setup keeps it.
    std::memcpy(f.fontname, face, strnlen(face, sizeof f.fontname - 1));
    int32_t world = height;
    int16_t points = 0;
    // Converts the world height to points. Very small heights can come out as 0, so the size is
    // held to at least 1 below.
    text_size_to_world(0, &world, &points);
    f.fontsize = points > 0 ? points : 1;
    f.fontstyle = s->truetype_style;
    return f;
}

// The font of a raised second part: half the main part's size.
KRO_TRUETYPE_INFO truetype_half(const KRO_TRUETYPE_INFO& f) {
    KRO_TRUETYPE_INFO half = f;
    // Integer halving, held to at least 1: size 9 gives 4 and size 1 stays 1.
    half.fontsize = static_cast<int16_t>(f.fontsize / 2 > 0 ? f.fontsize / 2 : 1);
    return half;
}

// The raised second part starts after the main part, three quarters of its height up.
KRO_DD_POINT after_main(const char* main, const KRO_TRUETYPE_INFO& f, KRO_DD_POINT origin, double angle) {
    double size[2] = {0, 0};
    // If the face cannot lay out the main part, the raised part is placed at the line's origin.
    if (ttext_layout(static_cast<int16_t>(KRO_TRUETYPE_TEXT), main, std::strlen(main), &f, size) != 0) return origin;
    return point_at_angle(point_at_angle(origin, angle, size[0]), angle + 90, 0.75 * size[1]);
}

// A TrueType text object of the dimension's pen at `at`, left and bottom justified as
// the stroke-font lines are: its id, or KRO_ERROR.
int32_t truetype_object(const char* text, KRO_DD_POINT at, const KRO_TRUETYPE_INFO& f, double angle) {
    const dim_setup_record* s = dim_setup_current();
    auto d = std::make_unique<KRO_TRUETYPE_DEFN>();
    // Zeroed so that fields not set below are 0 and the font name, copied one byte short of its
    // field, stays terminated.
    std::memset(d.get(), 0, sizeof *d);
    d->position = at;
    d->layer = s->dimens_layer;
    d->color = s->dimens_color;
    d->scale_x = d->scale_y = 1.0;
    d->rotation = angle;
    d->hjus = 0;
    d->vjus = 3;
    d->texttype = KRO_TRUETYPE_TEXT;
    std::memcpy(d->fontname, f.fontname, sizeof d->fontname - 1);
    d->fontsize = f.fontsize;
    d->fontstyle = f.fontstyle;
    std::snprintf(d->string, sizeof d->string, "%s", text);
    return KroObjCreate(static_cast<int16_t>(KRO_2D_TRUETYPE), d.get(), static_cast<int16_t>(KRO_TRUE));
}

}  // namespace

// Draws one line in the setup's face. The unnamed point is ignored: emission works it out from
// stroke-font widths, while here the raised part must follow the main part as measured in the
// face. `*id` stays 0 in associative mode and on failure.
int16_t dim_truetype_text(const char* main, const char* second, KRO_DD_POINT origin, KRO_DD_POINT, int32_t height,
                          double angle, int32_t* id) {
    *id = 0;
    const KRO_TRUETYPE_INFO f = truetype_font(height);
    const bool raised = second != nullptr && second[0] != '\0';
    const KRO_TRUETYPE_INFO half = truetype_half(f);
    const KRO_DD_POINT at = raised ? after_main(main, f, origin, angle) : origin;
    if (dim_assoc_mode()) {
        KRO_DD_POINT p = origin;
        KraAddTTTextPrimitive(&p, main, angle, f.fontname, f.fontsize, f.fontstyle, static_cast<int16_t>(raised ? 4 : 0));
        if (raised) {
            KRO_DD_POINT q = at;
            KraAddTTTextPrimitive(&q, second, angle, half.fontname, half.fontsize, half.fontstyle, 8);
        }
        return 0;
    }
    const int32_t first = truetype_object(main, origin, f, angle);
    if (first == KRO_ERROR) return -99;
    if (!raised) {
        *id = first;
        return 0;
    }
    const int32_t other = truetype_object(second, at, half, angle);
    if (other == KRO_ERROR) return -99;
    // The two parts are one group, whose instance stands for the line.
    osl* parts = KroCreateLocalOsl(0, nullptr, 0);
    const KRO_OSL_OBJECT a{first, 0, 0}, b{other, 0, 0};
    KroOslAdd(parts, &a, 0);
    KroOslAdd(parts, &b, 0);
    // The group's base and the instance's insertion point are the same, and with unit scales and
    // no rotation the instance lands where the parts were drawn.
    const KRO_DDD_POINT base{origin.x, origin.y, 0};
    const int32_t group = KroMakeGroup(parts, static_cast<int16_t>(KRO_2D_GROUP), &base);
    // Freed before the result is tested, so the list is released on failure too.
    KroFreeLocalOsl(parts);
    if (group == KRO_ERROR) return -99;
    // The instance gives a line with two parts a single id, as dim_text_emit stores one id per
    // line.
    const int32_t instance = KroPutInstance(group, &base, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, static_cast<int16_t>(KRO_TRUE));
    if (instance == KRO_ERROR) return -99;
    *id = instance;
    return 0;
}
