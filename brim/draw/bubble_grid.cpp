// Bubble grids: building grid lines inside a rectangle, spaced by a repeating pattern,
// and numbered bubbles at one end of every line.
#include "draw/bubble_grid.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_builders.h"
#include "api/api_create.h"
#include "api/api_settings.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "core/recording.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "display/draw_interface.h"
#include "display/primitives.h"
#include "input/idle_select.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "strings_lib.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/undo.h"
#include "text/text_settings.h"
#include "win32.h"

// Draws building grid lines inside a rectangle and numbered bubbles at the ends of those lines.
// cmd_bubble_grid is the way in for the user: it collects a rectangle, then a pattern or a label
// from a dialog, and stores them in the drawing's KRO_BGRIDS record. KroGenerateGrids works from
// such a record, also one a macro supplies, and records the run when a macro is being recorded.
// Lines must come before bubbles, because the bubble step reads the positions and count that the
// line step left in the record. The rectangle's outline, the object ids of lines on its edges and
// the bubble offset are kept outside the record, in file-level variables.
extern "C" int32_t KroLaunchDialogBox(int32_t number);

namespace {

// Written by bgrid_line, bubble_circle and bubble_label when an object is refused. A later refusal
// overwrites an earlier one, so one message at the end names the last kind that failed.
int32_t refused_label = 0;  // the kind of a grid part that could not be made (its label), 0 none
// Holds object ids, not coordinates. bgrid_make_lines fills an entry when a line falls exactly on
// that edge; -1 means there is none, and a refused line leaves 0, so users of the array test for
// ids above 0.
int32_t boundary[4] = {-1, -1, -1, -1};  // edge lines: left, right, bottom, top
bool outline_shown = false;
int32_t outline[4] = {0, 0, 0, 0};
// Distance from the rectangle's edge to the near side of the bubble, which is also the leader's
// length. It is not part of KRO_BGRIDS, so a macro has to set it through bgrid_set_bubble_offset.
int32_t bubble_offset = 0;
int16_t label_kind = 0;  // 0 stroke-font text, 1 TrueType text
// The pattern as last typed and accepted, shown again by the next dialog. X and y lines share it.
char pattern_text[128] = "";

constexpr int16_t kTrue = static_cast<int16_t>(KRO_TRUE);
constexpr int16_t kObjectColour = static_cast<int16_t>(KRO_OBJECT_COLOR);
constexpr int kMaxLines = 128;
constexpr int kLabelMax = 9;

// Points into the drawing's own settings, so writes through the result change the drawing
// directly. It is null when there is no current drawing or it has no grid settings, and callers
// have to test for that.
KRO_BGRIDS* drawing_grids() {
    return cur_krd != nullptr && cur_krd->grid_settings != nullptr
               ? reinterpret_cast<KRO_BGRIDS*>(cur_krd->grid_settings)
               : nullptr;
}

// Leaves rectangle_defined, the line counts and pattern_count at zero. A record in this state
// therefore asks for a new rectangle and is refused by both the line and the bubble step until it
// is filled in.
void fresh(KRO_BGRIDS* g) {
    std::memset(g, 0, sizeof *g);
    g->repeat_count = 1;
    std::strcpy(g->annotation, "A");
    g->annotation_length = 1;
}

KRO_BGRIDS before_copy{};

void draw_outline(int16_t colour) {
    draw_rect_all_views(outline[0], outline[1], outline[2], outline[3], colour, 0, 0);
}

// Callers pass ids without checking them: a refused object and a bubble without a leader both give
// 0, which is dropped here.
void add_to_selection(int32_t id) {
    if (id <= 0 || cur_krd == nullptr) return;
    const KRO_OSL_OBJECT item{id, 0, 0};
    KroOslAdd(cur_krd->selection, &item, static_cast<int16_t>(KRO_FALSE));
}

// Packs the undo data as 32-bit words: word 0 the variant, words 1 to 4 the edge line ids, and the
// rest by variant. Variant 1 (lines) carries the whole earlier record from word 5; variants 2 and
// 3 (x and y bubbles) carry the starting label's length in word 5 and its characters from word 6.
// Only the record that the variant uses may be non-null, as the bubble step passes null for
// before. Whatever reads UNDO_BUBBLE_GRID depends on this layout.
void settings_undo(int variant, const KRO_BGRIDS* before, const KRO_BGRIDS* now) {
    // The record's size is rounded up to whole words, so a size that is not a multiple of 4 still
    // fits: 10 bytes would take (10 + 3) / 4 = 3 words.
    std::vector<int32_t> words(5 + (sizeof(KRO_BGRIDS) + 3) / 4, 0);
    words[0] = variant;
    for (int i = 0; i < 4; ++i) words[1 + i] = boundary[i];
    if (variant == 1) {
        std::memcpy(words.data() + 5, before, sizeof(KRO_BGRIDS));
    } else {
        words[5] = now->old_annotation_length;
        std::memcpy(words.data() + 6, now->old_annotation, sizeof now->old_annotation);
    }
    undo_log_settings(UNDO_BUBBLE_GRID, words.data(), nullptr);
}

// A centred label: stroke-font text in the current text settings.
int32_t bubble_label(int32_t x, int32_t y, const char* text, int16_t length) {
    KRO_TEXT_INFO info{};
    KroGetTextInfo(&info);
    KRO_TEXT_DEFN d{};
    d.position = {x, y};
    d.layer = KroGetActLayer();
    d.color = KroGetCurColor();
    d.height = info.height;
    d.char_sp = info.char_sp;
    d.rotation = 0;
    d.width_factor = info.width_factor;
    d.hjus = 2;
    d.vjus = 2;
    d.font = info.font;
    d.slant = info.slant;
    d.length = length;
    str_copy_n(d.string, text, sizeof d.string);
    const int32_t id = KroObjCreate(static_cast<int16_t>(KRO_2D_TEXT), &d, kTrue);
    if (id <= 0) refused_label = kLabelText;
    return id > 0 ? id : 0;
}

int32_t bubble_circle(int32_t x, int32_t y, int32_t radius) {
    KRO_CIRCLE_DEFN d{};
    d.position = {x, y};
    d.layer = KroGetActLayer();
    d.style = KroGetStyle();
    d.weight = KroGetWeight();
    d.color = KroGetCurColor();
    d.radius = radius;
    const int32_t id = KroObjCreate(static_cast<int16_t>(KRO_2D_CIRCLE), &d, kTrue);
    if (id <= 0) refused_label = kLabelCircle;
    return id > 0 ? id : 0;
}

bool macro_running() { return app->macro_running != 0; }

// The format attribute lets the compiler check the arguments against the format, which is why the
// counts use %hd and the coordinates are cast to long for %ld.
void line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void line(const char* format, ...) {
    // vsnprintf cuts a longer line at 319 characters instead of overrunning the buffer.
    char text[320];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    macro_write_line(text);
}

const char* type_constant(int16_t type) {
    switch (type) {
        case 1: return "KRO_X_GRID";
        case 2: return "KRO_Y_GRID";
        case 3: return "KRO_X_BUBBLES";
        default: return "KRO_Y_BUBBLES";
    }
}

// The macro lines that make the same grids again.
void record_grids(const KRO_BGRIDS* r) {
    if (macro_rec.verbose) {
        macro_write_comment(get_string(12333));
        macro_write_comment(get_string(12334));
    }
    int32_t start[3] = {0, 0, 0};
    if (macro_record_relative(start)) {
        if (macro_rec.verbose) macro_write_comment("   Generating Relative Coordinates");
        line("   building_grids.corner_1.x = %ld + starting_coords.x\n", static_cast<long>(macro_offset(r->corner_1.x, start[0])));
        line("   building_grids.corner_1.y = %ld + starting_coords.y\n", static_cast<long>(macro_offset(r->corner_1.y, start[1])));
        line("   building_grids.corner_2.x = %ld + starting_coords.x\n", static_cast<long>(macro_offset(r->corner_2.x, start[0])));
        line("   building_grids.corner_2.y = %ld + starting_coords.y\n", static_cast<long>(macro_offset(r->corner_2.y, start[1])));
    } else {
        if (macro_rec.verbose) macro_write_comment("   Generating Absolute Coordinates");
        line("   building_grids.corner_1.x = %ld\n", static_cast<long>(r->corner_1.x));
        line("   building_grids.corner_1.y = %ld\n", static_cast<long>(r->corner_1.y));
        line("   building_grids.corner_2.x = %ld\n", static_cast<long>(r->corner_2.x));
        line("   building_grids.corner_2.y = %ld\n", static_cast<long>(r->corner_2.y));
    }
    // The starting offset is written rather than offset, because bgrid_make_lines has by now moved
    // offset on to where the run ended. A macro given that value would begin its lines at the
    // wrong place.
    line("   building_grids.offset = %ld\n", static_cast<long>(r->old_starting_offset));
    line("   building_grids.repeat_count = %hd\n", r->repeat_count);
    line("   building_grids.type_to_create = %s\n", type_constant(r->type_to_create));
    if (r->type_to_create == 1 || r->type_to_create == 2) {
        line("   building_grids.rectangle_defined = %s\n", "KRO_FALSE");
        line("   building_grids.pattern_count = %hd\n", r->pattern_count);
        for (int16_t i = 0; i < r->pattern_count && i < 40; ++i)
            line("   building_grids.spacing_pattern.field%hd = %ld\n", i, static_cast<long>(r->spacing_pattern.field[i]));
    } else {
        // The label the run started from: what the macro must give to make the same bubbles.
        const KRO_BGRIDS* own = drawing_grids();
        const KRO_BGRIDS* from = own != nullptr ? own : r;
        char label[11] = {};
        std::memcpy(label, from->old_annotation, sizeof from->old_annotation);
        char text[128];
        if (kr::format_macro_line(text, sizeof text, get_macro_string(587), {static_cast<const char*>(label)}) > 0)
            macro_write_line(text);
        line("   building_grids.annotation_length = %hd\n", from->old_annotation_length);
        line("   building_grids.bubble_index = %hd\n", r->bubble_index);
    }
    macro_write_line(get_macro_string(570));
}

}  // namespace

// Builds a one-segment line in the current layer, style, weight and colour. The line is ended only
// if both the start and the added point were accepted; otherwise the id stays 0 and the refusal is
// noted for generate_and_report.
int32_t bgrid_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const KRO_DD_POINT a{x1, y1}, b{x2, y2};
    int32_t id = 0;
    if (KroObjStartline(&a, KroGetActLayer(), KroGetStyle(), KroGetWeight(), KroGetCurColor()) == KRO_OK &&
        KroObjAddtoline(&b, KRO_DRAWTO) != KRO_ERROR)
        id = KroObjEndline(kTrue, kTrue, kObjectColour);
    if (id <= 0) refused_label = kLabelLine;
    return id > 0 ? id : 0;
}

// Sorts in place and returns how many distinct positions stand at the front: {30, 10, 30} becomes
// 10, 30 with a result of 2. Entries after that count must not be read. Duplicates arise when a
// negative spacing leads back to a line already made.
int16_t sort_unique_positions(int32_t* positions, int16_t count) {
    if (count <= 0) return 0;
    std::sort(positions, positions + count);
    return static_cast<int16_t>(std::unique(positions, positions + count) - positions);
}

// Counts a label up from its last character with a carry to the left: "A8" gives "A9", then "B0";
// "Az" gives "Ba"; "99" gives "100" and "Z" gives "AA". Each place keeps its kind, digit, upper or
// lower case. A space stops the carry, so "A 9" becomes "A 0". The text field needs room for nine
// characters and the terminator; a length outside 1 to 9 leaves the label alone.
void label_increment(int16_t* length, char* text) {
    int n = *length;
    if (n <= 0 || n > kLabelMax) return;
    for (int i = n - 1; i >= 0; --i) {
        char& c = text[i];
        if (c == ' ') return;
        if (c == '9') {
            c = '0';
        } else if (c == 'Z') {
            c = 'A';
        } else if (c == 'z') {
            c = 'a';
        } else {
            ++c;
            return;
        }
    }
    // The carry went past the first character: the label grows by one, within its field.
    if (n >= kLabelMax) {
        text[n] = '\0';
        return;
    }
    std::memmove(text + 1, text, static_cast<size_t>(n));
    // After the shift, text[1] is the old first character, already wrapped to '0', 'a' or 'A'. It
    // decides the kind of the new leading one: "99" is "00" by now and gets '1' in front, while
    // "zz" is "aa" and gets another 'a'.
    const unsigned char next = static_cast<unsigned char>(text[1]);
    text[0] = std::isdigit(next) ? '1' : std::islower(next) ? 'a' : 'A';
    ++n;
    text[n] = '\0';
    *length = static_cast<int16_t>(n);
}

// Makes one line at low + offset, then one after each spacing of the pattern, repeated up to
// repeat times, until a step would leave low..high. With low 0, high 100, offset 10, pattern 20,
// 30 and repeat 2 the lines stand at 10, 30, 60 and 80; the next, at 110, ends the run. Both
// positions and count are written for the bubble step. The result is false only for an empty
// pattern; a line that was refused still has its position stored and shows up through
// refused_label alone.
int16_t bgrid_make_lines(KRO_BGRIDS* g, int16_t* count, int32_t low, int32_t high, int32_t other_start,
                         int32_t other_end, int32_t* positions, int16_t repeat, bool vertical) {
    if (g->pattern_count <= 0) {
        if (!macro_running()) error_box("No pattern defined!");
        return static_cast<int16_t>(KRO_FALSE);
    }
    // Has to be copied before the count is cleared: count and positions point into this same
    // record, and undo needs their earlier contents.
    const KRO_BGRIDS before = *g;
    *count = 0;
    const int low_edge = vertical ? 0 : 2;
    boundary[low_edge] = boundary[low_edge + 1] = -1;
    int32_t p = low + g->offset;
    // An offset outside the rectangle counts as success with no lines. The count is already 0 and
    // the edge ids are forgotten, but no undo group is opened and offset stays as it was.
    if (p < low || p > high) return kTrue;
    undo_begin_group();
    auto make = [&](int32_t at) {
        const int32_t id = vertical ? bgrid_line(at, other_start, at, other_end) : bgrid_line(other_start, at, other_end, at);
        positions[(*count)++] = at;
        add_to_selection(id);
        // A line exactly on an edge coincides with the outline. Its id is kept so that
        // bgrid_boundary_erase can redraw it after wiping the outline.
        if (at == low) boundary[low_edge] = id;
        if (at == high) boundary[low_edge + 1] = id;
    };
    make(p);
    bool stop = false;
    for (int r = 0; r < repeat && !stop; ++r) {
        for (int k = 0; k < g->pattern_count && k < 40; ++k) {
            // Added in 64 bits, since a position near the top of the int32_t range plus a spacing
            // could overflow. The test against low is needed as well, because a negative spacing
            // steps backwards.
            const int64_t next = static_cast<int64_t>(p) + g->spacing_pattern.field[k];
            if (next < low || next > high) {
                stop = true;
                break;
            }
            // Limits the positions stored to 128. The position that no longer fitted is still
            // taken into p, so offset ends at the first line not drawn.
            if (*count >= kMaxLines) {
                error_box("Too many grid lines!");
                p = static_cast<int32_t>(next);
                stop = true;
                break;
            }
            p = static_cast<int32_t>(next);
            make(p);
        }
    }
    // Logged inside the group, so that undoing the lines and restoring the record belong to one
    // step.
    settings_undo(1, &before, g);
    undo_end_group();
    if (cur_krd != nullptr) osl_unhighlight_clear(cur_krd->selection, 0);
    // Offset now tells where the run ended, 80 in the example above, and no longer where it began.
    // The dialog and the macro recorder use old_starting_offset for the beginning.
    g->offset = p - low;
    return kTrue;
}

// Numbers the lines along one side of the rectangle, one leader, circle and label for each. The
// index says where to start: 0 first line on the high side, 1 last line on the high side, 2 first
// line on the low side, 3 last line on the low side. Interactively the user's pick sets it; in a
// macro the caller's value is used as it stands. Returns -99, with nothing drawn, when there are
// no positions or the user gives up.
int16_t bgrid_make_bubbles(KRO_BGRIDS* g, int16_t count, int32_t low_edge, int32_t high_edge, int32_t* positions,
                           bool vertical, int16_t* index) {
    // Saved before label_increment changes the label, as undo needs the label the run started
    // from. Afterwards annotation holds the next free label: three bubbles from "A" leave "D",
    // which the dialog then offers.
    std::memcpy(g->old_annotation, g->annotation, sizeof g->annotation);
    g->old_annotation_length = g->annotation_length;
    count = sort_unique_positions(positions, count);
    if (count <= 0) return -99;
    const int32_t size = cur_settings != nullptr && cur_settings->bubble_size > 0 ? cur_settings->bubble_size : 1;
    const int32_t half = size / 2;
    if (!macro_running() && !bgrid_pick_start_bubble(count, low_edge, high_edge, positions, vertical, index))
        return -99;
    status_msg("Please stand by");
    undo_begin_group();
    const int d = *index == 0 || *index == 2 ? 1 : -1;
    const int s = *index == 0 || *index == 1 ? 1 : -1;
    const int32_t edge = s > 0 ? high_edge : low_edge;
    for (int k = 0; k < count; ++k) {
        const int32_t v = positions[d > 0 ? k : count - 1 - k];
        // The circle's near side meets the leader's end. With the edge at 0, s = -1, an offset of
        // 5 and a bubble size of 8, the leader runs to -5 and the centre lies at -9, one radius of
        // 4 beyond it.
        const int32_t leader_end = edge + s * bubble_offset;
        const int32_t centre = edge + s * (bubble_offset + half);
        int32_t ids[3];
        // Without an offset the bubble sits on the edge and there is no leader to draw.
        ids[0] = leader_end == edge ? 0
                 : vertical         ? bgrid_line(v, edge, v, leader_end)
                                    : bgrid_line(edge, v, leader_end, v);
        ids[1] = vertical ? bubble_circle(v, centre, half) : bubble_circle(centre, v, half);
        ids[2] = vertical ? bubble_label(v, centre, g->annotation, g->annotation_length)
                          : bubble_label(centre, v, g->annotation, g->annotation_length);
        for (int32_t id : ids) add_to_selection(id);
        label_increment(&g->annotation_length, g->annotation);
    }
    // Makes KroGenerateGrids and cmd_bubble_grid refuse a second set of bubbles on these lines
    // until bgrid_boundary_setup clears the flag.
    if (vertical)
        g->x_bubbles_present = 1;
    else
        g->y_bubbles_present = 1;
    settings_undo(vertical ? 2 : 3, nullptr, g);
    undo_end_group();
    if (cur_krd != nullptr) osl_unhighlight_clear(cur_krd->selection, 0);
    return 0;
}

// The four candidates shown; the user picks the one to start from.
bool bgrid_pick_start_bubble(int16_t count, int32_t low_edge, int32_t high_edge, const int32_t* positions, bool vertical,
                             int16_t* index) {
    const int32_t size = cur_settings != nullptr && cur_settings->bubble_size > 0 ? cur_settings->bubble_size : 1;
    const int32_t half = size / 2;
    int32_t cx[4], cy[4];
    for (int i = 0; i < 4; ++i) {
        // The order of the candidates must agree with how bgrid_make_bubbles reads the index: even
        // numbers start at the first line, odd ones at the last, and 0 and 1 lie on the high side.
        // The positions must already be sorted and hold at least one entry.
        const int32_t along = i == 0 || i == 2 ? positions[0] : positions[count - 1];
        const int32_t across = i < 2 ? high_edge + bubble_offset + half : low_edge - bubble_offset - half;
        cx[i] = vertical ? along : across;
        cy[i] = vertical ? across : along;
        draw_circle_all_views(cx[i], cy[i], half, static_cast<int16_t>(1024 + app->highlight_color), 0, 0);
    }
    bool picked = false;
    for (;;) {
        int32_t x = 0, y = 0;
        int16_t response = 0;
        // Anything but a pick ends the choice without a result. A pick outside all four circles
        // only asks again.
        if (gr_getpoint("Select start bubble", &x, &y, &response) != 0 || response != kResponsePick) break;
        for (int i = 0; i < 4 && !picked; ++i) {
            const double dx = x - cx[i], dy = y - cy[i];
            // The squares are formed in double, since those of large coordinate differences would
            // not fit an int32_t. Where circles overlap, the lowest index wins.
            if (dx * dx + dy * dy <= static_cast<double>(half) * half) {
                *index = static_cast<int16_t>(i);
                picked = true;
            }
        }
        if (picked) break;
    }
    // Runs after a pick and after giving up alike, with the same centres, radius and colour as the
    // first drawing, so the two loops have to stay in step.
    for (int i = 0; i < 4; ++i)
        draw_circle_all_views(cx[i], cy[i], half, static_cast<int16_t>(1024 + app->highlight_color), 0, 0);
    return picked;
}

// Drawing the outline in colour 0 also goes over grid lines lying on the edges, so those are
// redrawn in their own colour afterwards; the order matters. The ids are then forgotten, and a
// second call does nothing.
void bgrid_boundary_erase() {
    if (outline_shown) draw_outline(0);
    outline_shown = false;
    for (int i = 0; i < 4; ++i)
        if (boundary[i] > 0) KroEditDraw(boundary[i], kObjectColour);
    boundary[0] = boundary[1] = boundary[2] = boundary[3] = -1;
}

// A non-zero flag puts the four ids back in the order left, right, bottom, top. With zero the edge
// arguments are ignored and the outline is taken off the screen.
void bgrid_set_boundary(int flag, int32_t edge1, int32_t edge2, int32_t edge3, int32_t edge4) {
    if (flag) {
        boundary[0] = edge1;
        boundary[1] = edge2;
        boundary[2] = edge3;
        boundary[3] = edge4;
    } else {
        bgrid_boundary_erase();
    }
}

void bgrid_set_bubble_offset(int32_t offset) { bubble_offset = offset; }
int32_t bgrid_bubble_offset() { return bubble_offset; }

extern "C" int16_t KroGenerateGrids(KRO_BGRIDS* r) {
    if (r == nullptr) return static_cast<int16_t>(KRO_ERROR);
    KRO_BGRIDS* own = drawing_grids();
    KRO_BGRIDS kept{};
    // A macro that brings its own record must not disturb the drawing's settings, so these are
    // copied here and put back at the end. When the macro works on the drawing's record itself,
    // the changes are meant to stay.
    const bool keep = macro_running() && own != nullptr && own != r;
    if (keep) kept = *own;
    int16_t result = static_cast<int16_t>(KRO_OK);
    switch (r->type_to_create) {
        case 1:
            if (bgrid_make_lines(r, &r->x_grid_count, r->corner_1.x, r->corner_2.x, r->corner_1.y, r->corner_2.y,
                                 r->x_grids.field, r->repeat_count, true) != kTrue)
                result = static_cast<int16_t>(KRO_ERROR);
            break;
        case 2:
            if (bgrid_make_lines(r, &r->y_grid_count, r->corner_1.y, r->corner_2.y, r->corner_1.x, r->corner_2.x,
                                 r->y_grids.field, r->repeat_count, false) != kTrue)
                result = static_cast<int16_t>(KRO_ERROR);
            break;
        case 3:
            // The bubble step needs lines that have no bubbles yet and an index from 0 to 3. The
            // index is tested here because a macro's value goes straight to bgrid_make_bubbles
            // without a pick.
            if (r->x_grid_count == 0 || r->x_bubbles_present != 0 || r->bubble_index < 0 || r->bubble_index > 3 ||
                bgrid_make_bubbles(r, r->x_grid_count, r->corner_1.y, r->corner_2.y, r->x_grids.field, true,
                                   &r->bubble_index) == -99)
                result = static_cast<int16_t>(KRO_ERROR);
            break;
        case 4:
            if (r->y_grid_count == 0 || r->y_bubbles_present != 0 || r->bubble_index < 0 || r->bubble_index > 3 ||
                bgrid_make_bubbles(r, r->y_grid_count, r->corner_1.x, r->corner_2.x, r->y_grids.field, false,
                                   &r->bubble_index) == -99)
                result = static_cast<int16_t>(KRO_ERROR);
            break;
        default: break;
    }
    // Recorded after the run, since only then does bubble_index hold the start bubble the user
    // picked.
    if (result == KRO_OK && macro_rec.recording) record_grids(r);
    if (keep) *own = kept;
    if (result == KRO_OK && cur_krd != nullptr) osl_unhighlight_clear(cur_krd->selection, 0);
    return result;
}

// ---- The commands and their dialogs ----------------------------------------------------------

namespace {

// 0 with a rectangle, -99 when the user gave up.
int16_t bgrid_boundary_setup() {
    KRO_BGRIDS* g = drawing_grids();
    if (g == nullptr) return -99;
    before_copy = *g;
    if (g->rectangle_defined == kTrue) {
        const int answer = yes_no_cancel_box("Use existing boundary rectangle:", IDYES);
        if (answer == IDCANCEL) return -99;
        if (answer == IDYES) {
            // Lines that already have bubbles are dropped before the flags are cleared. Otherwise
            // the cleared flag would let the same lines be numbered again; lines still without
            // bubbles stay available.
            if (g->x_bubbles_present) g->x_grid_count = 0;
            if (g->y_bubbles_present) g->y_grid_count = 0;
            g->x_bubbles_present = g->y_bubbles_present = 0;
            outline[0] = g->corner_1.x;
            outline[1] = g->corner_1.y;
            outline[2] = g->corner_2.x;
            outline[3] = g->corner_2.y;
            draw_outline(app->highlight_color);
            outline_shown = true;
            return 0;
        }
    } else {
        // Only a record without a rectangle is reset. After the answer No the pattern, repeat
        // count and label are kept for the new rectangle.
        fresh(g);
    }
    for (;;) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int16_t response = 0;
        rband_clear();
        if (gr_getpoint("Corner 1", &x1, &y1, &response) != 0 || response != kResponsePick) return -99;
        rband_add(kBandRect, x1, y1, 0, 0, 0, 1);
        const int16_t got = gr_getpoint("Corner 2", &x2, &y2, &response);
        rband_clear();
        // A failed second corner starts again from corner 1, whereas a failed first corner gives
        // up.
        if (got != 0) continue;
        if (response != kResponsePick) return -99;
        if (x1 == x2 || y1 == y2) {
            error_box("Illegal Rectangle -- Try Again");
            continue;
        }
        // Whichever corners were picked, corner_1 becomes the lower left and corner_2 the upper
        // right: picks (50, 10) and (20, 40) give (20, 10) and (50, 40). The line and bubble steps
        // rely on this when they take low and high from the corners.
        g->corner_1 = {std::min(x1, x2), std::min(y1, y2)};
        g->corner_2 = {std::max(x1, x2), std::max(y1, y2)};
        g->rectangle_defined = kTrue;
        g->x_grid_count = g->y_grid_count = 0;
        g->x_bubbles_present = g->y_bubbles_present = 0;
        boundary[0] = boundary[1] = boundary[2] = boundary[3] = -1;
        outline[0] = g->corner_1.x;
        outline[1] = g->corner_1.y;
        outline[2] = g->corner_2.x;
        outline[3] = g->corner_2.y;
        draw_outline(app->highlight_color);
        outline_shown = true;
        return 0;
    }
}

// Tells bgrdlg which side of the rectangle limits the offset; it has to be set before the dialog
// is opened.
bool vertical_dialog = true;

}  // namespace

extern "C" INT_PTR CALLBACK bgrdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    KRO_BGRIDS* g = drawing_grids();
    switch (message) {
        case WM_INITDIALOG: {
            SetDlgItemText(dialog, 200, pattern_text);
            char text[80];
            format_length(g != nullptr ? g->old_starting_offset : 0, text);
            SetDlgItemText(dialog, 202, text);
            dlg_set_long(dialog, 201, g != nullptr ? g->repeat_count : 1);
            center_dialog(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK && g != nullptr) {
                char raw[128] = "", kept[128];
                GetDlgItemText(dialog, 200, raw, sizeof raw);
                std::string clean;
                // Other characters are removed and do not separate values, so "12a5" is read as
                // 125. Only spaces and commas separate, which means a single length must be typed
                // without spaces inside it.
                for (const char* p = raw; *p; ++p)
                    if (std::isdigit(static_cast<unsigned char>(*p)) || std::strchr(" ,-+./*'\"", *p)) clean += *p;
                std::vector<int32_t> values;
                std::string piece;
                // The added space closes the last piece, which would otherwise never be parsed.
                clean += ' ';
                for (char c : clean) {
                    if (c == ' ' || c == ',') {
                        // Pieces that do not parse or come to zero are skipped, and values after
                        // the 40th are ignored, 40 being as many as the line loop reads.
                        if (!piece.empty() && values.size() < 40) {
                            int32_t v = 0;
                            if (parse_length(piece.c_str(), &v) == 0 && v != 0) values.push_back(v);
                        }
                        piece.clear();
                    } else {
                        piece += c;
                    }
                }
                if (values.empty()) {
                    error_box("Invalid Pattern - try again");
                    SetDlgItemText(dialog, 200, pattern_text);
                    return TRUE;
                }
                int16_t repeat = 1;
                if (!dlg_get_short(dialog, 201, 1, 127, &repeat, "Pattern repeat count:")) return TRUE;
                int32_t offset = 0;
                const int32_t lim = cur_krd != nullptr ? cur_krd->max_x : 2147483647;
                if (!dlg_get_length(dialog, 202, -lim, lim, &offset, "Starting offset:")) return TRUE;
                // The offset may equal the span, which puts the first line on the far edge: for x
                // from 100 to 500, 400 is accepted and 401 refused. Every check comes before the
                // first write to the record, so a refused entry leaves the dialog open and the
                // settings unchanged.
                const int32_t span = vertical_dialog ? g->corner_2.x - g->corner_1.x : g->corner_2.y - g->corner_1.y;
                if (offset < 0 || offset > span) {
                    error_box("Offset exceeds rectangle!");
                    return TRUE;
                }
                std::snprintf(kept, sizeof kept, "%s", raw);
                std::snprintf(pattern_text, sizeof pattern_text, "%s", kept);
                g->pattern_count = static_cast<int16_t>(values.size());
                for (size_t i = 0; i < values.size(); ++i) g->spacing_pattern.field[i] = values[i];
                g->repeat_count = repeat;
                g->offset = offset;
                g->old_starting_offset = offset;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            break;
        default: break;
    }
    return FALSE;
}

extern "C" INT_PTR CALLBACK bubdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    KRO_BGRIDS* g = drawing_grids();
    switch (message) {
        case WM_INITDIALOG: {
            SetDlgItemText(dialog, 1154, g != nullptr ? g->annotation : "A");
            char text[80];
            format_length(cur_settings != nullptr ? cur_settings->bubble_size : 0, text);
            SetDlgItemText(dialog, 1152, text);
            format_length(bubble_offset, text);
            SetDlgItemText(dialog, 1153, text);
            CheckRadioButton(dialog, 1056, 1057, label_kind == 1 ? 1057 : 1056);
            center_dialog(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case 1056: label_kind = 0; return TRUE;
                case 1057: label_kind = 1; return TRUE;
                case IDOK: {
                    if (g == nullptr || cur_settings == nullptr) return TRUE;
                    char raw[32] = "";
                    GetDlgItemText(dialog, 1154, raw, sizeof raw);
                    std::string label;
                    for (const char* p = raw; *p && label.size() < kLabelMax; ++p)
                        if (std::isalnum(static_cast<unsigned char>(*p))) label += *p;
                    // A label with no letter or digit left falls back to "A", so label_increment
                    // has something to count.
                    if (label.empty()) label.push_back('A');
                    KRO_TEXT_INFO info{};
                    KroGetTextInfo(&info);
                    const int32_t lim = cur_krd != nullptr ? cur_krd->max_x : 2147483647;
                    int32_t size = 0, offset = 0;
                    // The bubble size is the circle's diameter and must be at least one and a half
                    // times the text height, so that the label has room: a height of 100 asks for
                    // 150 or more.
                    const int32_t smallest = static_cast<int32_t>(1.5 * info.height);
                    // The upper limit is worked out in double and capped before the cast, because
                    // 1.5 times a large drawing limit does not fit an int32_t.
                    if (!dlg_get_length(dialog, 1152, smallest, static_cast<int32_t>(std::min(1.5 * lim, 2147483647.0)),
                                        &size, ""))
                        return TRUE;
                    if (!dlg_get_length(dialog, 1153, 0, lim / 10, &offset, "Bubble offset:")) return TRUE;
                    // Cleared first so that a shorter label leaves no characters of the old one
                    // behind it and stays terminated.
                    std::memset(g->annotation, 0, sizeof g->annotation);
                    std::memcpy(g->annotation, label.data(), label.size());
                    g->annotation_length = static_cast<int16_t>(label.size());
                    cur_settings->bubble_size = size;
                    bubble_offset = offset;
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(dialog, 0); return TRUE;
                default: break;
            }
            break;
        default: break;
    }
    return FALSE;
}

namespace {
// Ties bubdlg to number 74, the number cmd_bubble_grid passes to KroLaunchDialogBox; the two must
// stay the same.
const dialog_number_fill dialog_74_fill{74, bubdlg};
}  // namespace

namespace {

// The grid made, or the user told what part of it could not be made.
int16_t generate_and_report(KRO_BGRIDS* g) {
    // Cleared before the run because bgrid_line can also be called from outside this file and may
    // have left a refusal behind. A refusal is reported even when the run itself counts as
    // successful.
    refused_label = 0;
    const int16_t r = KroGenerateGrids(g);
    if (refused_label != 0) kro_report_not_created(refused_label);
    refused_label = 0;
    return r;
}

}  // namespace

// Commands 1081 and 1082 make x and y lines, 1083 and any other id the x and y bubbles. A failed
// run goes back to the questions, and a cancelled dialog ends the command. After lines are made
// the outline stays on the screen; the bubble command takes it off once it has found lines without
// bubbles.
int32_t cmd_bubble_grid(int16_t id) {
    KRO_BGRIDS* g = drawing_grids();
    if (g == nullptr) return 0;
    const bool vertical = id == 1081 || id == 1083;
    if (id == 1081 || id == 1082) {
        for (;;) {
            if (bgrid_boundary_setup() != 0) return 0;
            vertical_dialog = vertical;
            if (DialogBox(app->host_instance, "BGRD", app->frame_window, bgrdlg) != IDOK) {
                bgrid_boundary_erase();
                return 0;
            }
            g->type_to_create = vertical ? 1 : 2;
            if (generate_and_report(g) == KRO_OK) return 0;
        }
    }
    // Without a rectangle the counts may be meaningless, so the record is reset and the next test
    // reports that there are no lines.
    if (g->rectangle_defined != kTrue) fresh(g);
    if ((vertical ? g->x_grid_count : g->y_grid_count) == 0) {
        error_box(vertical ? "No x-grids defined!" : "No y-grids defined!");
        return 0;
    }
    if (vertical ? g->x_bubbles_present : g->y_bubbles_present) {
        error_box(vertical ? "X-bubbles already drawn!" : "Y-bubbles already drawn!");
        return 0;
    }
    bgrid_boundary_erase();
    for (;;) {
        if (KroLaunchDialogBox(74) != IDOK) return 0;
        g->type_to_create = vertical ? 3 : 4;
        if (generate_and_report(g) == KRO_OK) return 0;
    }
}
