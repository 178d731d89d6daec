// KroObjCreate and KroObj3DCreate: nodes, stroke texts, circles and arcs written as object
// records; rectangles, ellipses and polygons built as line sets with recording paused, so
// that only the creation call itself is recorded.
#include "api/api_create.h"

#include <cmath>
#include <memory>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_builders.h"
#include "api/api_edit.h"
#include "api/api_settings.h"
#include "core/api_address.h"
#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "core/layer_assignments.h"
#include "core/message_boxes.h"
#include "core/recording.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "display/draw_interface.h"
#include "geometry/curve_gen.h"
#include "geometry/data_records.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/store.h"
#include "store/undo.h"
#include "strings_lib.h"

// Creates one object from a caller's definition record on a temporary pen and can record the
// creation as macro text. KroObjCreate saves the pen, copies the record and passes it to a
// function that checks it, applies its pen and sets the last point. Nodes, texts, circles and arcs
// then go through write_object, rectangles, ellipses and polygons become points for build_lineset,
// and the two remaining kinds are put to a question. Recording and drawing follow success, and the
// saved pen goes back last. KroObj3DCreate is a shorter path for the 3D node that leaves its layer
// current.
kro_pen kro_pen_current() { return {KroGetActLayer(), KroGetStyle(), KroGetWeight(), KroGetCurColor()}; }

// The pen is written straight into the settings with the setters' ranges and their effects
// on the settings (a layer made current brings its assignments and is made visible and
// selectable), but without showing it: a creation call or a builder gives it back before
// the user can look, and refreshing the status bar twice per object cost more than the
// object. A pen left different is shown when the program next waits for the user.
void kro_pen_apply(int16_t layer, int16_t style, int16_t weight, int16_t colour) {
    settings_record* st = cur_settings;
    // Without settings or a drawing there is no record to write into and no layer count to test
    // against, so the setters are called instead.
    if (st == nullptr || cur_krd == nullptr) {
        KroSetActLayer(layer);
        KroSetStyle(style);
        KroSetWeight(weight);
        KroSetCurColor(colour);
        return;
    }
    // A value outside its range leaves that part of the pen alone, which is how callers pass -1
    // for what should not change. The layer comes first because its assignments go into the same
    // settings, and the explicit style, weight and colour have to be written over them.
    if (layer >= 1 && layer < cur_krd->layer_count) {
        st->active_layer = layer;
        layer_assignments_apply(st);
    }
    if (style >= 0 && style <= 15) st->current_style = style;
    if (weight >= 0 && weight <= 127) st->current_weight = weight;
    if (colour >= 1 && colour <= 255) st->current_color = colour;
    status_pen_touched();
}

void kro_pen_restore(const kro_pen& p) { kro_pen_apply(p.layer, p.style, p.weight, p.colour); }

void kro_report_not_created(int32_t label) {
    std::string text = get_string(3000);  // the table hands out one buffer: copied first
    text += get_string(label);
    KroPutErrorMsg(text.c_str());
}

// KroObjCreate does not build KRO_2D_TRUETYPE or KRO_2D_ASSOCDIMENSION itself: it asks the
// matching one of these two and takes the answer as the new id, with KRO_ERROR for failure.
question<int32_t, KRO_TRUETYPE_DEFN*> api_truetype_create{};
question<int32_t, const KRO_ASSOCDIMENSION_DEFN*> api_assoc_dimension_create{};

namespace {

constexpr int16_t kTrue = static_cast<int16_t>(KRO_TRUE);
constexpr int16_t kFalse = static_cast<int16_t>(KRO_FALSE);
constexpr int16_t kObjectColour = static_cast<int16_t>(KRO_OBJECT_COLOR);

bool in_range(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Tests the ids as they stand, where any_open first drops those the drawing no longer builds. An
// id of -1000 means none.
bool builder_busy() { return obj_build.line_id != -1000 || obj_build.face_id != -1000; }

struct world_box {
    int32_t min_x, min_y, max_x, max_y;
};
world_box world() {
    world_box w{};
    ctx_world_limits(&w.min_x, &w.min_y, &w.max_x, &w.max_y);
    return w;
}
// Takes 64-bit coordinates so that a caller can test centre plus radius without overflow:
// 2,000,000,000 + 500,000,000 does not fit in 32 bits. The edges of the world count as inside.
bool inside(const world_box& w, int64_t x, int64_t y) {
    return x >= w.min_x && x <= w.max_x && y >= w.min_y && y <= w.max_y;
}

// The create functions call this before the object is begun. write_object is given no position, so
// the order has to stay: point first, object second.
void set_last_point(int32_t x, int32_t y, int32_t z = 0) {
    if (app == nullptr) return;
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = z;
}

// ---- Recording -------------------------------------------------------------------------

void record(int32_t templ, std::initializer_list<kr::MacroArg> args) {
    char line[320];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

const char* flag_word(int16_t display) { return display == kTrue ? "KRO_TRUE" : "KRO_FALSE"; }

// The kind's comment lines and whether coordinates go relative to the starting point.
bool record_head(int32_t kind_comment) {
    if (macro_rec.verbose) {
        macro_write_comment(get_string(kind_comment));
        macro_write_comment(get_string(12305));
        macro_write_comment(get_macro_string(macro_rec.relative ? 69 : 70));
    }
    return macro_rec.relative != 0;
}

// A point member: templates rel_x, rel_x + 1 (relative) or abs_x, abs_x + 1.
void record_point(bool rel, int32_t rel_x, int32_t abs_x, const KRO_DD_POINT& p) {
    if (rel) {
        record(rel_x, {macro_offset(p.x, macro_rec.start_x)});
        record(rel_x + 1, {macro_offset(p.y, macro_rec.start_y)});
    } else {
        record(abs_x, {p.x});
        record(abs_x + 1, {p.y});
    }
}

// Uses four consecutive templates in the order layer, style, weight, colour; a circle passes 189
// and so fills 189 to 192 before its own 193.
void record_pen(int32_t first, int16_t layer, int16_t style, int16_t weight, int16_t colour) {
    record(first, {layer});
    record(first + 1, {style});
    record(first + 2, {weight});
    record(first + 3, {colour});
}

void record_node(const KRO_NODE_DEFN& d, int16_t display) {
    const bool rel = record_head(12308);
    record_point(rel, 160, 162, d.position);
    record(164, {d.layer});
    record(165, {d.color});
    record(166, {flag_word(display)});
}

// A value that is neither left nor right is written as centre, the same fallback create_text uses
// for hjus.
const char* hjus_word(int16_t h) { return h == KRO_LEFT ? "KRO_LEFT" : (h == KRO_RIGHT ? "KRO_RIGHT" : "KRO_CENTER"); }
const char* vjus_word(int16_t v) { return v == KRO_TOP ? "KRO_TOP" : (v == KRO_BOTTOM ? "KRO_BOTTOM" : "KRO_CENTER"); }

void record_text(const KRO_TEXT_DEFN& d, const char* text, int16_t display) {
    const bool rel = record_head(12309);
    record_point(rel, 167, 169, d.position);
    record(171, {d.layer});
    record(172, {d.color});
    // The height is written whole: a text of more than 32767 units must replay as made.
    char line[96];
    std::snprintf(line, sizeof line, "   text_defn.height = %ld\n", static_cast<long>(d.height));
    macro_write_line(line);
    record(174, {});
    record(175, {d.rotation});
    record(176, {d.width_factor});
    record(177, {hjus_word(d.hjus)});
    record(178, {vjus_word(d.vjus)});
    record(179, {d.font});
    record(180, {d.slant});
    // The length counts the closing zero: "ABC" is written as 4.
    record(181, {static_cast<int16_t>(std::strlen(text) + 1)});
    // A quote or control character typed into the text must not end the literal.
    char quoted[1100];
    record(182, {macro_record_text(text, quoted, sizeof quoted)});
    record(183, {flag_word(display)});
}

// A TrueType text is recorded with its text inline (a macro cannot carry the caller's
// memory block): what the definition's block or inline text holds, as RTF or plain
// text. A text too long for the inline member is recorded as a comment, not cut, as a
// cut rich text would not read back.
void record_truetype(const KRO_TRUETYPE_DEFN& d, int16_t display) {
    std::string text;
    // A non-zero strhdl wins over the inline text. The reads are bounded by the block's or the
    // member's size, so a missing closing zero does not carry them past the end. A block that
    // cannot be locked leaves the text empty.
    if (d.strhdl != 0) {
        HGLOBAL h(static_cast<uint32_t>(d.strhdl));
        if (const char* p = static_cast<const char*>(GlobalLock(h)); p != nullptr) {
            text.assign(p, strnlen(p, GlobalSize(h)));
            GlobalUnlock(h);
        }
    } else {
        text.assign(d.string, strnlen(d.string, sizeof d.string));
    }
    const bool rel = record_head(8814);
    // The inline member needs room for the closing zero, so a text exactly as long as the member
    // is already too long. record_head has run by now, so in verbose mode this comment stands
    // under the kind's heading.
    if (text.size() >= sizeof d.string) {
        macro_write_comment(get_string(8815));
        return;
    }
    char line[160];
    auto write = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        macro_write_line(line);
    };
    if (rel) {
        write("   ttext_defn.position.x = %ld + starting_coords.x\n", static_cast<long>(macro_offset(d.position.x, macro_rec.start_x)));
        write("   ttext_defn.position.y = %ld + starting_coords.y\n", static_cast<long>(macro_offset(d.position.y, macro_rec.start_y)));
    } else {
        write("   ttext_defn.position.x = %ld\n", static_cast<long>(d.position.x));
        write("   ttext_defn.position.y = %ld\n", static_cast<long>(d.position.y));
    }
    write("   ttext_defn.layer = %hd\n", static_cast<short>(d.layer));
    write("   ttext_defn.color = %hd\n", static_cast<short>(d.color));
    write("   ttext_defn.scale_x = %.6f\n", static_cast<double>(d.scale_x));
    write("   ttext_defn.scale_y = %.6f\n", static_cast<double>(d.scale_y));
    write("   ttext_defn.rotation = %.6f\n", static_cast<double>(d.rotation));
    write("   ttext_defn.hjus = %s\n", hjus_word(d.hjus));
    write("   ttext_defn.vjus = %s\n", vjus_word(d.vjus));
    write("   ttext_defn.texttype = %s\n", d.texttype == KRO_TRUETYPE_TEXT ? "KRO_TRUETYPE_TEXT" : "KRO_TRUETYPE_RTF");
    char face[sizeof d.fontname + 1] = {};
    // The name may fill its field to the last byte without a closing zero; the extra byte of face,
    // already zero, ends the string.
    std::memcpy(face, d.fontname, sizeof d.fontname);
    char quoted_face[256];
    write("   ttext_defn.fontname = \"%s\"\n", macro_record_text(face, quoted_face, sizeof quoted_face));
    write("   ttext_defn.fontsize = %hd\n", static_cast<short>(d.fontsize));
    write("   ttext_defn.fontstyle = %hd\n", static_cast<short>(d.fontstyle));
    // The macro carries the text in the string member, so the handle is written as 0, the value
    // this function too reads as inline text.
    write("   ttext_defn.strhdl = 0\n");
    // Quoting can lengthen the text, so the buffer gives twelve characters for each one plus
    // sixteen: 100 characters get 1216. The finished line goes straight to macro_write_line
    // because the 160 characters of line would cut it.
    std::vector<char> quoted(text.size() * 12 + 16);
    const std::string body = std::string("   ttext_defn.string = \"") +
                             macro_record_text(text.c_str(), quoted.data(), static_cast<int>(quoted.size())) + "\"\n";
    macro_write_line(body.c_str());
    write("   ttext_defn.size.x = 0\n");
    write("   ttext_defn.size.y = 0\n");
    write("   l_ret = KroObjCreate(KRO_2D_TRUETYPE, ttext_defn, %s)\n", flag_word(display));
}

void record_circle(const KRO_CIRCLE_DEFN& d, int16_t display) {
    const bool rel = record_head(12310);
    record_point(rel, 184, 186, d.position);
    record(188, {d.radius});
    record_pen(189, d.layer, d.style, d.weight, d.color);
    record(193, {flag_word(display)});
}

void record_arc(const KRO_ARC_DEFN& d, int16_t display) {
    const bool rel = record_head(12311);
    record_point(rel, 194, 196, d.position);
    record(198, {d.radius});
    record(199, {d.start_x});
    record(200, {d.start_y});
    record(201, {d.end_x});
    record(202, {d.end_y});
    record_pen(203, d.layer, d.style, d.weight, d.color);
    record(207, {flag_word(display)});
}

void record_rectangle(const KRO_RECTANGLE_DEFN& d, int16_t display) {
    const bool rel = record_head(12307);
    if (rel) {
        record(147, {macro_offset(d.corner_1.x, macro_rec.start_x)});
        record(148, {macro_offset(d.corner_1.y, macro_rec.start_y)});
        record(149, {macro_offset(d.corner_2.x, macro_rec.start_x)});
        record(150, {macro_offset(d.corner_2.y, macro_rec.start_y)});
    } else {
        record(151, {d.corner_1.x});
        record(152, {d.corner_1.y});
        record(153, {d.corner_2.x});
        record(154, {d.corner_2.y});
    }
    record_pen(155, d.layer, d.style, d.weight, d.color);
    record(159, {flag_word(display)});
}

void record_ellipse(const KRO_ELLIPSE_DEFN& d, int16_t display) {
    static const char* const words[] = {"KRO_ELLIPSE_CTRMAJ", "KRO_ELLIPSE_MAJMAJ", "KRO_ELLIPSE_F1F2"};
    const bool rel = record_head(12306);
    const KRO_DD_POINT pts[3] = {d.point_1, d.point_2, d.point_3};
    // The points take consecutive pairs of templates: point_3, with i = 2, uses 134 and 135 in
    // relative mode and 140 and 141 otherwise.
    for (int i = 0; i < 3; ++i) record_point(rel, 130 + 2 * i, 136 + 2 * i, pts[i]);
    // build_via counts from 1 and the table from 0. The index holds because create_ellipse has
    // refused values outside 1..3 and recording follows a successful creation.
    record(128, {words[d.build_via - 1]});
    record(129, {d.segment_number});
    record_pen(142, d.layer, d.style, d.weight, d.color);
    record(146, {flag_word(display)});
}

void record_polygon(const KRO_POLYGON_DEFN& d, int16_t display) {
    static const char* const words[] = {"KRO_POLYGON_CNTR_VTX", "KRO_POLYGON_CNTR_EDGE", "KRO_POLYGON_EDGE_EDGE",
                                        "KRO_POLYGON_VTX_VTX"};
    const bool rel = record_head(12304);
    record_point(rel, 105, 109, d.point_1);
    record_point(rel, 107, 111, d.point_2);
    // create_polygon has already limited build_via to 1..4, so the index stays within the four
    // words.
    record(103, {words[d.build_via - 1]});
    record(104, {d.segment_number});
    record_pen(113, d.layer, d.style, d.weight, d.color);
    // The call answers a 32-bit id: it goes into the long result variable.
    char line[96];
    std::snprintf(line, sizeof line, "   l_ret = KroObjCreate(KRO_2D_POLYGON, polygon_defn, %s)\n", flag_word(display));
    macro_write_line(line);
}

// ---- Directly written objects ----------------------------------------------------------

// Begins, fills and commits one object record on the current pen; the creation is logged
// for undo. label names the kind in the messages. The new id, or KRO_ERROR.
int32_t write_object(int kind, int16_t layer, int page_kind, const void* data, int bytes, int32_t label) {
    char text[160];
    int32_t t = 0;
    if (obj_begin_checked(kind, layer, page_kind, &t) != 0) {
        // Each text is copied into its own std::string because get_string hands out one buffer;
        // two bare calls in one argument list could show the same text twice.
        std::snprintf(text, sizeof text, "%s%s\n", std::string(get_string(3000)).c_str(), std::string(get_string(label)).c_str());
        status_msg(text);
        return KRO_ERROR;
    }
    // A node passes 0 bytes, as nothing is stored for it beyond the object record itself, and
    // skips this step.
    if (bytes > 0 && obj_append_data(t, data, bytes) != 0) {
        // Nothing half-made is kept: the slot goes back empty and the call fails.
        std::snprintf(text, sizeof text, "%s%s\n", std::string(get_string(3001)).c_str(), std::string(get_string(label)).c_str());
        status_msg(text);
        obj_end(t, 0, 0, 0);
        return KRO_ERROR;
    }
    object_id id = 0;
    if (obj_end_and_draw(t, &id, 1, 0) != 0 || id <= 0) {
        std::snprintf(text, sizeof text, "%s%s\n", std::string(get_string(3002)).c_str(), std::string(get_string(label)).c_str());
        status_msg(text);
        return KRO_ERROR;
    }
    // Logged once the commit has succeeded, so an object that could not be begun, filled or
    // committed leaves no undo entry.
    undo_log_create(id);
    return id;
}

// Degrees brought into 0 (inclusive) .. 360 (exclusive).
double turn(double degrees) {
    // fmod keeps the sign, so -90 becomes 270 by adding a turn, and 720 gives 0. A tiny negative
    // angle plus 360 can round to exactly 360, which the last test turns into 0.
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    return d >= 360.0 ? 0.0 : d;
}

// Halves go up, toward positive infinity: 2.5 gives 3 and -2.5 gives -2. The result must fit 16
// bits, which the callers see to: an angle in tenths reaches 3600 at most and a width factor in
// hundredths 300.
int16_t round_half_up(double v) { return static_cast<int16_t>(std::floor(v + 0.5)); }

// Layer and colour come from the record, while style and weight are set to 0 for the moment;
// KroObjCreate gives the earlier pen back afterwards.
int32_t create_node(const KRO_NODE_DEFN& d) {
    if (!in_range(d.layer, 1, 255) || !in_range(d.color, 1, 255)) return KRO_ERROR;
    kro_pen_apply(d.layer, 0, 0, d.color);
    set_last_point(d.position.x, d.position.y);
    return write_object(KIND_NODE, d.layer, PAGE_LAYER, nullptr, 0, 310);
}

int32_t create_text(const KRO_TEXT_DEFN& d, char* text_out) {
    const int len = static_cast<int>(strnlen(d.string, sizeof d.string));
    // strnlen gives the member's full size when there is no closing zero, so that case is refused
    // along with an empty text. Past this test, copying len + 1 bytes takes the zero along.
    if (len == 0 || len >= static_cast<int>(sizeof d.string)) return KRO_ERROR;
    const world_box w = world();
    if (d.height < 2 || d.height > w.max_x / 5) return KRO_ERROR;
    if (!in_range(d.char_sp, 0, 30000) || !in_range(d.hjus, 0, 2) || !in_range(d.vjus, 2, 4)) return KRO_ERROR;
    if (!in_range(d.color, 1, 255) || !in_range(d.layer, 1, 255) || !in_range(d.font, 0, 4)) return KRO_ERROR;
    // The width test is a negated range so that a value that is not a number is refused: both
    // comparisons are false for it.
    if (!in_range(d.slant, -45, 45) || !(d.width_factor >= 0.5 && d.width_factor <= 3.0)) return KRO_ERROR;
    if (d.length > 255) return KRO_ERROR;
    std::memcpy(text_out, d.string, len + 1);
    // The data is the height in 4 bytes, seven 16-bit fields in 14, then the text with its zero.
    // "ABC" gives 18 + 3 + 1 = 22 bytes.
    uint8_t data[18 + 256];
    // The definition's codes differ from the stored ones: across, left is stored as 4, right as 5
    // and centre as 3; down, centre is 3, bottom 2 and top 1.
    const int16_t hjus = d.hjus == KRO_LEFT ? 4 : (d.hjus == KRO_RIGHT ? 5 : 3);
    const int16_t vjus = d.vjus == KRO_CENTER ? 3 : (d.vjus == KRO_BOTTOM ? 2 : 1);
    int16_t tenths = round_half_up(turn(d.rotation) * 10.0);
    // Rounding can reach a full turn again: 359.97 degrees becomes 3599.7 tenths and then 3600,
    // which is stored as 0.
    if (tenths >= 3600) tenths = 0;
    // The width factor is stored in hundredths, 1.0 as 100, and the slant is shifted by 45 so that
    // -45..45 becomes 0..90.
    const int16_t fields[7] = {d.char_sp, tenths, round_half_up(d.width_factor * 100.0), hjus, vjus, d.font,
                               static_cast<int16_t>(d.slant + 45)};
    put_le32(data, d.height);
    for (int i = 0; i < 7; ++i) put_le16(data + 4 + 2 * i, fields[i]);
    std::memcpy(data + 18, text_out, len + 1);
    kro_pen_apply(d.layer, KroGetStyle(), KroGetWeight(), d.color);
    set_last_point(d.position.x, d.position.y);
    return write_object(KIND_TEXT, d.layer, PAGE_LAYER, data, 18 + len + 1, 308);
}

int32_t create_circle(const KRO_CIRCLE_DEFN& d) {
    if (!in_range(d.layer, 1, 255) || !in_range(d.color, 1, 255) || !in_range(d.weight, 0, 127) || d.radius < 0)
        return KRO_ERROR;
    const world_box w = world();
    const int64_t cx = d.position.x, cy = d.position.y, r = d.radius;
    // Two opposite corners of the bounding square decide it: if both lie in the world, so does the
    // whole circle. The sums are done in 64 bits, so a large radius cannot wrap round.
    if (!inside(w, cx - r, cy - r) || !inside(w, cx + r, cy + r)) return KRO_ERROR;
    kro_pen_apply(d.layer, d.style, d.weight, d.color);
    set_last_point(d.position.x, d.position.y);
    uint8_t data[4];
    put_le32(data, d.radius);
    return write_object(KIND_CIRCLE, d.layer, PAGE_LAYER, data, 4, 303);
}

int32_t create_arc(const KRO_ARC_DEFN& d) {
    if (!in_range(d.color, 1, 255) || !in_range(d.layer, 1, 255) || !in_range(d.weight, 0, 127) || d.radius < 0)
        return KRO_ERROR;
    const world_box w = world();
    // The ends and the centre are tested before anything is written; how far the curve itself
    // reaches is tested after the commit, from the box in the object's header.
    if (d.radius > w.max_x || !inside(w, d.start_x, d.start_y) || !inside(w, d.end_x, d.end_y) ||
        !inside(w, d.position.x, d.position.y))
        return KRO_ERROR;
    kro_pen_apply(d.layer, d.style, d.weight, d.color);
    set_last_point(d.position.x, d.position.y);
    uint8_t data[20];
    const int32_t values[5] = {d.radius, d.start_x, d.start_y, d.end_x, d.end_y};
    for (int i = 0; i < 5; ++i) put_le32(data + 4 * i, values[i]);
    const int32_t id = write_object(KIND_ARC, d.layer, PAGE_LAYER, data, 20, 304);
    if (id == KRO_ERROR) return id;
    // The whole arc must lie in the world, not only its ends and centre.
    object_header* h = nullptr;
    if (obj_get(id, &h) == 0 && (!inside(w, h->x1, h->y1) || !inside(w, h->x2, h->y2))) {
        obj_remove(id);
        status_msg((std::string(get_string(3002)) + std::string(get_string(304)).c_str() + "\n").c_str());
        return KRO_ERROR;
    }
    return id;
}

// ---- Line-set kinds --------------------------------------------------------------------

// Builds one line set through the points with recording paused; a part the builder
// completes on its own is drawn at once when displaying. The last line set's id, or
// KRO_ERROR.
int32_t build_lineset(const std::vector<KRO_DD_POINT>& pts, int16_t display) {
    if (pts.size() < 2) return KRO_ERROR;
    int16_t paused = 0;
    // The builder calls below would write macro lines of their own, so recording is paused until
    // the resume at the end. No path returns between the two, and a new early exit would have to
    // resume first.
    macro_record_pause(&paused);
    int32_t id = KRO_ERROR;
    // Starts on the pen the create function has just made current. The builder saves and gives
    // back that same pen; the caller's own is put back later by KroObjCreate.
    if (KroObjStartline(&pts[0], KroGetActLayer(), KroGetStyle(), KroGetWeight(), KroGetCurColor()) == KRO_OK) {
        bool ok = true;
        for (size_t i = 1; i < pts.size() && ok; ++i) {
            const int32_t got = KroObjAddtoline(&pts[i], KRO_DRAWTO);
            // After KRO_ERROR the line set is already discarded, so the loop stops and no end call
            // follows. A positive result is a part finished by a split; KroObjCreate gets to see
            // the last id alone, so this part has to be drawn here.
            if (got == KRO_ERROR) ok = false;
            else if (got > 0 && display == kTrue) KroEditDraw(got, kObjectColour);
        }
        // Ends without drawing, since KroObjCreate draws the id returned. An end that yields no
        // object becomes KRO_ERROR.
        id = ok ? KroObjEndline(kTrue, kFalse, kObjectColour) : KRO_ERROR;
        if (id <= 0) id = KRO_ERROR;
    }
    macro_record_resume(paused);
    return id;
}

// Takes colour before weight, unlike kro_pen_apply. The style is not tested here.
bool pen_ok(int16_t layer, int16_t colour, int16_t weight) {
    return in_range(layer, 1, 255) && in_range(colour, 1, 255) && in_range(weight, 0, 127);
}

int32_t create_rectangle(const KRO_RECTANGLE_DEFN& d, int16_t display) {
    if (!pen_ok(d.layer, d.color, d.weight)) return KRO_ERROR;
    kro_pen_apply(d.layer, d.style, d.weight, d.color);
    set_last_point(d.corner_1.x, d.corner_1.y);
    const int32_t x1 = d.corner_1.x, y1 = d.corner_1.y, x2 = d.corner_2.x, y2 = d.corner_2.y;
    // Five points, the first repeated to close the outline. Corners (0, 0) and (10, 5) give (0,
    // 0), (0, 5), (10, 5), (10, 0), (0, 0).
    return build_lineset({{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}}, display);
}

int32_t create_polygon(const KRO_POLYGON_DEFN& d, int16_t display) {
    if (!pen_ok(d.layer, d.color, d.weight) || !in_range(d.segment_number, 3, 2048) || !in_range(d.build_via, 1, 4))
        return KRO_ERROR;
    // There is one more point than segments: 6 segments take 7 points, which is why the copying
    // loop below runs up to and including segment_number.
    std::vector<int32_t> xs(d.segment_number + 1), ys(d.segment_number + 1);
    // The method goes in counted from 0, so 1..4 becomes 0..3. A failure here returns before the
    // pen and the last point are changed.
    if (polygon_vertices(d.point_1.x, d.point_1.y, d.point_2.x, d.point_2.y, d.segment_number,
                         static_cast<int16_t>(d.build_via - 1), xs.data(), ys.data()) != 0)
        return KRO_ERROR;
    kro_pen_apply(d.layer, d.style, d.weight, d.color);
    set_last_point(d.point_1.x, d.point_1.y);
    std::vector<KRO_DD_POINT> pts;
    for (int i = 0; i <= d.segment_number; ++i) pts.push_back({xs[i], ys[i]});
    return build_lineset(pts, display);
}

}  // namespace

// The vertex indices an ellipse from start to end (degrees) takes of n points spaced
// 360 / (n - 1) apart: one pass, or two when it passes 0 degrees. False when the angles
// give no segment.
bool ellipse_span(int32_t n, double start, double end, std::vector<int32_t>* order) {
    order->clear();
    if (n < 2 || !std::isfinite(start) || !std::isfinite(end)) return false;
    // A negative start moves both angles up one turn, so -10 to 20 is treated as 350 to 380.
    if (start < 0) {
        start += 360.0;
        end += 360.0;
    }
    // n points leave n - 1 steps: 37 points lie 10 degrees apart. For 350 to 380 the end wraps to
    // 20, first is 35 and last is 2, and the order becomes 35, 36, 1, 2.
    const double step = 360.0 / (n - 1);
    bool wraps = false;
    if (end > 360.0001) {
        wraps = true;
        end -= 360.0;
    }
    // The small addition keeps an angle meant to lie on a point from dropping to the one before
    // through rounding. An angle between two points goes to the lower one: 25 degrees at a step of
    // 10 gives index 2.
    const int32_t first = static_cast<int32_t>(std::floor((start + 0.0001) / step));
    const int32_t last = static_cast<int32_t>(std::floor((end + 0.0001) / step));
    if (first < 0 || first > n - 1 || last < 0 || last > n - 1) return false;
    if (!wraps) {
        for (int32_t i = first; i <= last; ++i) order->push_back(i);
    } else {
        for (int32_t i = first; i <= n - 1; ++i) order->push_back(i);
        for (int32_t i = 1; i <= last; ++i) order->push_back(i);  // point 0 is point n - 1 again
    }
    // An end before the start leaves the list empty, and a single index makes no segment; both are
    // refused here.
    return order->size() >= 2;
}

namespace {

int32_t create_ellipse(const KRO_ELLIPSE_DEFN& d, int16_t display) {
    if (!pen_ok(d.layer, d.color, d.weight) || !in_range(d.segment_number, 6, 2049) || !in_range(d.build_via, 1, 3))
        return KRO_ERROR;
    const int32_t n = d.segment_number;
    std::vector<int32_t> order;
    if (!ellipse_span(n, d.start_angle, d.end_angle, &order)) return KRO_ERROR;
    std::vector<double> xs(n + 1), ys(n + 1);
    // build_via goes in as 1..3, where polygon_vertices takes its method counted from 0. Like the
    // angle check, this comes before the pen and the last point change, so a refusal leaves them
    // as they were.
    if (ellipse_vertices(n, d.point_1.x, d.point_1.y, d.point_2.x, d.point_2.y, d.point_3.x, d.point_3.y, xs.data(),
                         ys.data(), d.build_via) != 0)
        return KRO_ERROR;
    kro_pen_apply(d.layer, d.style, d.weight, d.color);
    set_last_point(d.point_1.x, d.point_1.y);
    std::vector<KRO_DD_POINT> pts;
    for (int32_t i : order) {
        // Coordinates are cut toward zero, 2.9 to 2 and -2.9 to -2. On a small ellipse
        // neighbouring points can then coincide; repeats are skipped so that no zero-length
        // segment is built, and if fewer than two points remain, build_lineset fails.
        const KRO_DD_POINT p{static_cast<int32_t>(std::trunc(xs[i])), static_cast<int32_t>(std::trunc(ys[i]))};
        if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
    }
    return build_lineset(pts, display);
}

}  // namespace

extern "C" int32_t KroObjCreate(int16_t kind, const void* definition, int16_t display) {
    // The line-set kinds need the builder for themselves, so an open line set or face refuses the
    // call before the pen is touched.
    if (builder_busy() || definition == nullptr || cur_krd == nullptr) return KRO_ERROR;
    // The cases leave by break and not by return, so that the pen saved here is given back at the
    // end on success and failure alike.
    const kro_pen before = kro_pen_current();
    int32_t id = KRO_ERROR;
    // Each kind copies its record first: the caller's memory is read once.
    switch (kind) {
        case KRO_2D_NODE: {
            KRO_NODE_DEFN d;
            if (!api_record_read(d, definition)) break;
            id = create_node(d);
            // Recording waits for a valid id, so a refused creation leaves no macro lines; the
            // other recorded kinds keep the same order.
            if (id != KRO_ERROR && macro_rec.recording) record_node(d, display);
            break;
        }
        case KRO_2D_TEXT: {
            KRO_TEXT_DEFN d;
            if (!api_record_read(d, definition)) break;
            // create_text fills this with the checked text and its closing zero for record_text.
            // It can be left unset on failure, when nothing is recorded.
            char text[256];
            id = create_text(d, text);
            if (id != KRO_ERROR && macro_rec.recording) record_text(d, text, display);
            break;
        }
        case KRO_2D_CIRCLE: {
            KRO_CIRCLE_DEFN d;
            if (!api_record_read(d, definition)) break;
            id = create_circle(d);
            if (id != KRO_ERROR && macro_rec.recording) record_circle(d, display);
            break;
        }
        case KRO_2D_ARC: {
            KRO_ARC_DEFN d;
            if (!api_record_read(d, definition)) break;
            id = create_arc(d);
            if (id != KRO_ERROR && macro_rec.recording) record_arc(d, display);
            break;
        }
        case KRO_2D_RECTANGLE: {
            KRO_RECTANGLE_DEFN d;
            if (!api_record_read(d, definition)) break;
            id = create_rectangle(d, display);
            if (id != KRO_ERROR && macro_rec.recording) record_rectangle(d, display);
            break;
        }
        case KRO_2D_ELLIPSE: {
            KRO_ELLIPSE_DEFN d;
            if (!api_record_read(d, definition)) break;
            id = create_ellipse(d, display);
            if (id != KRO_ERROR && macro_rec.recording) record_ellipse(d, display);
            break;
        }
        case KRO_2D_POLYGON: {
            KRO_POLYGON_DEFN d;
            if (!api_record_read(d, definition)) break;
            id = create_polygon(d, display);
            if (id != KRO_ERROR && macro_rec.recording) record_polygon(d, display);
            break;
        }
        case KRO_2D_TRUETYPE: {
            // A caller's text handle is never freed here, as only the host's own handles may be.
            auto d = std::make_unique<KRO_TRUETYPE_DEFN>();
            if (!api_record_read(*d, definition)) break;
            if (!in_range(d->layer, 1, 255)) break;
            // The -1 values leave style and weight as they are.
            kro_pen_apply(d->layer, -1, -1, d->color);
            id = api_truetype_create.ask(KRO_ERROR, d.get());
            if (id != KRO_ERROR && macro_rec.recording) record_truetype(*d, display);
            break;
        }
        case KRO_2D_ASSOCDIMENSION: {
            KRO_ASSOCDIMENSION_DEFN d;
            if (!api_record_read(d, definition)) break;
            if (!in_range(d.layer, 1, 255)) break;
            // For this kind no pen is applied and no macro line is written here.
            id = api_assoc_dimension_create.ask(KRO_ERROR, &d);
            break;
        }
        default:
            id = KRO_ERROR;
            break;
    }
    // Draws before the pen goes back. When a line set was split, this is its last part; the
    // earlier ones were drawn in build_lineset.
    if (id != KRO_ERROR && display == kTrue) KroEditDraw(id, kObjectColour);
    kro_pen_restore(before);
    return id;
}

extern "C" int32_t KroObj3DCreate(int16_t kind, const KRO_3DNODE_DEFN* definition, int16_t display) {
    if (builder_busy() || definition == nullptr || cur_krd == nullptr || kind != KRO_3D_NODE) return KRO_ERROR;
    KRO_3DNODE_DEFN d;
    if (!api_record_read(d, definition)) return KRO_ERROR;
    // This is the last check before the layer changes: a record refused up to here leaves the
    // current layer as it was, while a failure in write_object comes after the change.
    if (!in_range(d.layer, 1, 255)) return KRO_ERROR;
    KroSetActLayer(d.layer);  // stays current; the node takes the current colour
    set_last_point(d.position.x, d.position.y, d.position.z);
    const int32_t id = write_object(KIND_NODE_3D, d.layer, PAGE_LAYER_3D, nullptr, 0, 310);
    if (id == KRO_ERROR) return id;
    if (macro_rec.recording) {
        if (macro_rec.verbose) {
            macro_write_comment(get_string(12312));
            macro_write_comment(get_string(12305));
        }
        // z is also taken relative to the starting point here, while the builders' points record
        // it plain.
        if (macro_rec.relative) {
            record(472, {macro_offset(d.position.x, macro_rec.start_x)});
            record(473, {macro_offset(d.position.y, macro_rec.start_y)});
            record(474, {macro_offset(d.position.z, macro_rec.start_z)});
        } else {
            record(475, {d.position.x});
            record(476, {d.position.y});
            record(477, {d.position.z});
        }
        record(478, {d.layer});
        // Replaying the line must make the node again, through this same call.
        char line[96];
        std::snprintf(line, sizeof line, "   l_ret = KroObj3DCreate(KRO_3D_NODE, ddd_node_defn, %s)\n",
                      flag_word(display));
        macro_write_line(line);
    }
    if (display == kTrue) KroEditDraw(id, kObjectColour);
    return id;
}
