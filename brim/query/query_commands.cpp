// Query Object and Query Object Size: one text per object, shown in a box over the
// selection or handed to the interface's caller.
#include "query/query_commands.h"

#include <cmath>
#include <cstdarg>
#include <vector>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/scale_text.h"
#include "core/settings_record.h"
#include "display/drawers.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "lumerk.h"
#include "query/query_format.h"
#include "store/object_header.h"
#include "store/osl.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/vertex_layout.h"
#include "win32.h"

namespace {

// A growing text, printf-style.
struct text_out {
    // The text collects here without a limit of its own; only the single pieces are bounded by the
    // buffer in add.
    std::string s;
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // One call adds at most 1023 characters, since vsnprintf cuts a longer piece at the
        // buffer's end. Long texts are therefore built from several calls.
        char piece[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(piece, sizeof piece, format, args);
        va_end(args);
        s += piece;
    }
};

// The message table answers into one buffer: each text used in a line gets a slot of
// its own here.
const char* msg(int32_t id) {
    // A returned pointer holds its text until 24 further calls have come round to the same slot,
    // and a message is cut at 255 characters. A line that uses more than 24 messages, or code that
    // keeps a pointer for later, would read another message's text.
    static char ring[24][256];
    static int next = 0;
    char* slot = ring[next];
    next = (next + 1) % 24;
    std::snprintf(slot, 256, "%s", get_string(id));
    return slot;
}

// The text comes back by value, so several lengths can stand in one add call: the temporaries
// behind c_str() live until that whole statement ends.
std::string length_text(int32_t v) {
    char t[96];
    KroDbutoString(v, t);
    return t;
}

// The setting counts as on as soon as it has any character at all, so a value of 0 turns the debug
// block on too.
bool debug_on() {
    if (app == nullptr || app->ini_path[0] == '\0') return false;
    char value[64] = "";
    GetPrivateProfileString("System", "Test", "", value, sizeof value, app->ini_path);
    return value[0] != '\0';
}

// Copies the eight bytes instead of casting the pointer, because object data is a plain byte run
// and need not be aligned for a double.
double f64_at(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

// The angle in degrees of the ray from a centre to a point, used for the ends of arcs and ellipses
// and for a line set's first segment.
double direction(int32_t cx, int32_t cy, int32_t x, int32_t y) { return seg_angle_deg(cx, cy, x, y); }

// Null marks a kind that has no 2D text, and both text makers turn that into false. Apart from the
// ellipse's fixed word, the result points into the ring of msg and must be copied soon.
const char* kind_name(const object_header* h) {
    switch (h->type) {
        case KIND_LINESET: return msg(12097);
        case KIND_CIRCLE: return msg(12082);
        case KIND_ARC: return msg(12081);
        case KIND_TEXT: return msg(12084);
        case KIND_SYMBOL: return msg(3451);
        case KIND_GROUP: return msg(8226);
        case KIND_NODE: return msg(12083);
        case KIND_AUX: return msg(3149);
        case KIND_ASSOC: return msg(8262);
        case KIND_ELLIPSE: return "Ellipse";
        default: return nullptr;
    }
}

// Only these four kinds can count as filled; a nonzero spare2 on another kind is ignored here.
bool area_filled(const object_header* h) {
    return (h->type == KIND_LINESET || h->type == KIND_CIRCLE || h->type == KIND_ELLIPSE || h->type == KIND_ARC) &&
           h->spare2 != 0;
}

// The result sits in one static buffer that the next call overwrites, so a statement can use only
// one style name at a time.
const char* style_name(int16_t style) {
    if (cur_settings == nullptr) return "";
    static char name[33];
    // The double remainder folds any style into 0 to 15, negative ones too: -1 gives -1, then 15,
    // then 15, and 18 gives 2. The number printed beside the name stays the raw style.
    std::memcpy(name, cur_settings->line_style_names[((style % 16) + 16) % 16], 32);
    // The table's names are fixed fields of 32 bytes that need not end in a zero, hence the extra
    // byte.
    name[32] = '\0';
    return name;
}

// A filled object shows a fixed message in place of its line style number and name. No newline is
// added at the end, so the caller decides what follows.
void style_line(text_out& t, const object_header* h) {
    if (area_filled(h))
        t.add("%s\t\t\t%s\n%s\t\t%d", msg(2203), msg(2219), msg(2205), h->weight);
    else
        t.add("%s\t\t%d:%s\n%s\t\t%d", msg(2203), h->style, style_name(h->style), msg(2205), h->weight);
}

// Closes the texts that show lengths with the units message and the drawing scale, so the reader
// knows what the figures refer to.
void units_tail(text_out& t) {
    char units[64], scale[64];
    query_units_lines(units, scale);
    t.add("\n\n%s\n%s %s", units, msg(12103), scale);
}

// Prints the header fields as stored, without unit conversion. The size flag changes nothing but
// the spacing before the weight.
void debug_block(text_out& t, const object_header* h, bool size) {
    t.add("\n\n ---DEBUG INFORMATION---\n segid:%ld\ttype:%d", static_cast<long>(h->segid), h->type);
    t.add("\n Position \tx =%ld\t y =%ld", static_cast<long>(h->pos_x), static_cast<long>(h->pos_y));
    t.add("\n Extents \tx1=%ld\t y1=%ld\n \tx2=%ld\t y2=%ld", static_cast<long>(h->x1), static_cast<long>(h->y1),
          static_cast<long>(h->x2), static_cast<long>(h->y2));
    t.add("\n Attr_Segid:%ld \t Bytecn:%d", static_cast<long>(h->attr_segid), h->bytecn);
    t.add("\n App_flags:%d\t Flags:%d", h->app_flags, h->flags);
    t.add(size ? "\n  weight:%d\t Style:%d\n" : "\n weight:%d\t Style:%d\n", h->weight, h->style);
    const uint8_t* d = obj_data(h);
    // The length check comes before the reads at offsets 48 and 52, so a record too short for
    // instance data just goes without this line.
    if ((h->type == KIND_SYMBOL || h->type == KIND_GROUP || h->type == KIND_AUX) &&
        h->bytecn >= kObjHeaderBytes + kSymInstanceBytes)
        t.add("\n Master segid:%ld\t attr_ptr:%ld\t name_len:%d\n", static_cast<long>(read_i32(d + 48)),
              static_cast<long>(read_i32(d + 52)), static_cast<int>(std::strlen(sym_instance_name(h))));
    if (h->type == KIND_ASSOC && h->bytecn >= kObjHeaderBytes + 14)
        t.add("\n Master segid:%ld\t Object size:%ld\n", static_cast<long>(read_i32(d)), 14L);
}

// The key occupies the last db_key_length bytes of the object: with 200 bytes in all and a key
// length of 20 it starts at byte 180. The length must fit behind the header, or the pointer would
// reach back into the header fields. An empty result makes the callers leave the key line out.
std::string db_key(const object_header* h) {
    if (!(h->app_flags & APP_DB_KEY) || cur_settings == nullptr || cur_settings->db_key_length <= 0 ||
        cur_settings->db_key_length > h->bytecn - kObjHeaderBytes)
        return "";
    const char* k = reinterpret_cast<const char*>(h) + h->bytecn - cur_settings->db_key_length;
    // A key that fills its field has no terminating zero, so the search for the end stops at the
    // field length.
    return std::string(k, strnlen(k, static_cast<size_t>(cur_settings->db_key_length)));
}

// These two map the stored justification codes to words; a code without a word of its own reads as
// Left or Top.
const char* hjus_name(int16_t v) { return v == 3 ? "Center" : v == 5 ? "Right" : "Left"; }
const char* vjus_name(int16_t v) { return v == 2 ? "Bottom" : v == 3 ? "Center" : "Top"; }

// Reads doubles at offsets 0, 8 and 24 without a check of its own, so the caller must first make
// sure that the object holds a full instance record.
void instance_lines(text_out& t, const object_header* h) {
    const uint8_t* d = obj_data(h);
    t.add("%s\t\t%.3f\n%s X\t\t\t%.3f\n%s Y\t\t\t%.3f\n", msg(5022), f64_at(d + 24), msg(3375), f64_at(d), msg(3375),
          f64_at(d + 8));
}

// Serves both commands: the size form adds the two end points and the area, the other form the
// angle range and the style. A record shorter than ellipse_data adds nothing.
void ellipse_lines(text_out& t, const object_header* h, bool size) {
    if (h->bytecn < kObjHeaderBytes + static_cast<int>(sizeof(ellipse_data))) return;
    const ellipse_data e = ellipse_data_read(obj_data(h));
    const int32_t cx = h->pos_x, cy = h->pos_y;
    int32_t major = 0, minor = 0;
    // Both lengths run from the centre to the stored axis point, which is why pi times their
    // product below is the area without a further division.
    geo_distance_int(cx, cy, e.axis1[0], e.axis1[1], &major);
    geo_distance_int(cx, cy, e.axis2[0], e.axis2[1], &minor);
    if (!size) {
        // Equal start and end points mean a whole ellipse, for which an angle range would say
        // nothing.
        if (e.start[0] != e.end[0] || e.start[1] != e.end[1])
            t.add("%s\t\t\t%.2lf-%.2lf\n", msg(2235), direction(cx, cy, e.start[0], e.start[1]),
                  direction(cx, cy, e.end[0], e.end[1]));
        style_line(t, h);
        t.add("\n");
    } else {
        t.add("%s\tx :%s\t y :%s\t %s\t%.2lf\n", msg(8246), length_text(e.start[0]).c_str(),
              length_text(e.start[1]).c_str(), msg(8256), direction(cx, cy, e.start[0], e.start[1]));
        t.add("%s\tx :%s\t y :%s\t %s\t%.2lf\n", msg(8247), length_text(e.end[0]).c_str(),
              length_text(e.end[1]).c_str(), msg(8256), direction(cx, cy, e.end[0], e.end[1]));
    }
    t.add("%s\t\t%.2lf\n", "Angle of major axis", direction(cx, cy, e.axis1[0], e.axis1[1]));
    t.add("%s\t\t%s\n", "Length of major axis", length_text(major).c_str());
    t.add("%s\t\t%s", "Length of minor axis", length_text(minor).c_str());
    if (size) {
        char v[96];
        // The cast makes the product a double before it can overflow 32 bits. With lengths 200 and
        // 100 the value is about 62831.85, formatted as a square measure.
        query_format_value(static_cast<double>(major) * minor * 3.14159265, 2, v);
        t.add("\n\n%s\t\t%s\n", "Area of Ellipse", v);
    }
}

// The information text of one object; false for a kind without one.
bool object_text(const object_header* h, std::string* caption, std::string* out, bool debug) {
    // The name usually lies in the message ring, so it is joined into the caption at once, before
    // the lines below use up further slots.
    const char* name = kind_name(h);
    if (name == nullptr) return false;
    *caption = std::string(msg(12096)) + name;
    text_out t;
    // A layer number outside the table still prints as a number, with an empty name, instead of
    // indexing past the array.
    const char* layer_name = cur_krd != nullptr && cur_krd->layer_names && h->layer >= 0 && h->layer < cur_krd->layer_count ? cur_krd->layer_names[h->layer] : "";
    t.add("%s\t\t%d:%s\n%s\t\t%d", msg(2202), h->layer, layer_name, msg(2208), h->color);
    // Both branches end in a blank line, so the part that depends on the kind starts the same way
    // with or without this entry.
    if (h->spare1 != 0)
        t.add("\n%s\t\t%d\n\n", msg(2209), h->spare1);
    else
        t.add("\n\n");
    const uint8_t* d = obj_data(h);
    switch (h->type) {
        case KIND_LINESET: style_line(t, h); break;
        case KIND_CIRCLE:
            style_line(t, h);
            t.add("\n%s\t\t\t%s", msg(3010), length_text(read_i32(d)).c_str());
            units_tail(t);
            break;
        // An arc's data is five 32-bit integers: the radius, then x and y of the start point, then
        // x and y of the end point. The centre is the object's position, and the printed angles
        // are measured from there.
        case KIND_ARC: {
            const int32_t r = read_i32(d);
            t.add("%s\t\t\t%.2lf-%.2lf\n", msg(2235), direction(h->pos_x, h->pos_y, read_i32(d + 4), read_i32(d + 8)),
                  direction(h->pos_x, h->pos_y, read_i32(d + 12), read_i32(d + 16)));
            style_line(t, h);
            t.add("\n%s\t\t\t%s", msg(3010), length_text(r).c_str());
            units_tail(t);
            break;
        }
        case KIND_TEXT: {
            // The stored integers are scaled for display: an angle of 450 prints as 45.0, a
            // spacing of 12500 as 1.2500, a width of 100 as 1.00. The slant is kept with 45 added,
            // so a stored 45 prints as 0.
            const int16_t angle = read_i16(d + 6), width = read_i16(d + 8), hj = read_i16(d + 10),
                          vj = read_i16(d + 12), slant = read_i16(d + 16), spacing = read_i16(d + 4);
            int16_t font = read_i16(d + 14);
            // The number indexes font_names below, so anything outside 0 to 4 falls back to font
            // 0, and the text then shows 0 as well.
            if (font < 0 || font > 4) font = 0;
            char file[64] = "";
            if (cur_settings != nullptr) {
                std::snprintf(file, sizeof file, "%s", cur_settings->font_names[font]);
                // The name is cut at its first dot, which drops the file extension.
                if (char* dot = std::strchr(file, '.')) *dot = '\0';
            }
            t.add("%s\t\t%s-%s\n%s\t\t%3.1f\n", msg(2206), hjus_name(hj), vjus_name(vj), msg(5022), angle / 10.0);
            t.add("%s\t\t%d:%s\n%s\t\t%s\n", msg(5086), font, file, msg(5085), length_text(read_i32(d)).c_str());
            t.add("%s\t\t%d\n%s\t%.4lf\n%s\t\t%4.2f", msg(5087), slant - 45, msg(3779), spacing / 10000.0, msg(5088),
                  width / 100.0);
            units_tail(t);
            break;
        }
        case KIND_SYMBOL:
        case KIND_GROUP:
            t.add("%s\t\t%d\n", msg(8875), sym_nesting_depth(h));
            if (h->bytecn >= kObjHeaderBytes + kSymInstanceBytes) instance_lines(t, h);
            if (h->type == KIND_SYMBOL) {
                master_view m;
                object_header* master = nullptr;
                const char* sname = "";
                // A master that cannot be fetched or read leaves the name empty, but the text is
                // still made; the 3D text refuses an instance whose master cannot be fetched.
                if (obj_get(instance_master(h), &master) == 0 && master_of(master, &m)) sname = m.name;
                t.add("%s\t\t%.37s\n", msg(8205), sname);
            }
            t.add("%s\t%s\n", msg(1244), msg((h->flags & 0x80) ? 501 : 500));
            break;
        case KIND_NODE: break;
        case KIND_AUX: {
            if (h->bytecn >= kObjHeaderBytes + kSymInstanceBytes) instance_lines(t, h);
            const char* iname = sym_instance_name(h);
            // An instance name is shown only when it has 1 to 39 characters; an empty or longer
            // one leaves the line out.
            if (std::strlen(iname) >= 1 && std::strlen(iname) <= 39) t.add("%s\t\t%s\n", msg(8234), iname);
            break;
        }
        case KIND_ASSOC: {
            const int16_t type = h->bytecn >= kObjHeaderBytes + 6 ? read_i16(d + 4) : 0;
            t.add("%s\t\t%s\n", msg(8506), msg(2039 + type));
            break;
        }
        case KIND_ELLIPSE:
            ellipse_lines(t, h, false);
            units_tail(t);
            break;
        default: return false;
    }
    const std::string key = db_key(h);
    if (!key.empty()) t.add("\n%s\t:%s\n", msg(8263), key.c_str());
    if (h->app_flags & APP_ATTRIBUTES) t.add("\n%s\n", msg(8264));
    if (debug) debug_block(t, h, false);
    *out = t.s;
    return true;
}

// The label is the message number for the first point, as start, centre or position depending on
// the kind. The two_tabs flag only moves the second corner's row one tab further in.
void start_and_extents(text_out& t, int32_t label, int32_t x, int32_t y, const object_header* h, bool two_tabs) {
    t.add(two_tabs ? "%s\tx :%s\t y :%s\n%s\tx1:%s\t y1:%s\n\t\tx2:%s\t y2:%s\n"
                   : "%s\tx :%s\t y :%s\n%s\tx1:%s\t y1:%s\n\tx2:%s\t y2:%s\n",
          msg(label), length_text(x).c_str(), length_text(y).c_str(), msg(8248), length_text(h->x1).c_str(),
          length_text(h->y1).c_str(), length_text(h->x2).c_str(), length_text(h->y2).c_str());
}

std::string value_text(double v, int16_t power) {
    char t[96];
    query_format_value(v, power, t);
    return t;
}

// The area a line set encloses: each run between moves a loop of its own.
double lineset_area(const object_header* h) {
    // Vertices are numbered from 1 and the first failing read ends the walk. The first vertex is
    // never marked as a move, since it opens the first loop anyway.
    std::vector<outline_vertex> outline;
    int32_t x, y;
    int16_t pen;
    for (int i = 1; lineset_get_vertex(h, i, &x, &y, &pen) == 0; ++i) {
        outline_vertex v;
        v.x = x;
        v.y = y;
        v.move = i > 1 && pen == kPenMove;
        outline.push_back(v);
    }
    return outline_area(outline);
}

bool size_text(const object_header* h, std::string* caption, std::string* out, bool debug) {
    const char* name = kind_name(h);
    if (name == nullptr) return false;
    *caption = std::string(msg(8244)) + name;
    text_out t;
    const uint8_t* d = obj_data(h);
    switch (h->type) {
        case KIND_LINESET: {
            int32_t x0 = 0, y0 = 0, px = 0, py = 0, x, y;
            int16_t pen;
            lineset_get_vertex(h, 1, &x0, &y0, &pen);
            start_and_extents(t, 8246, x0, y0, h, false);
            // The sum is kept in 64 bits because many long segments can exceed 32 bits; it is held
            // down to INT32_MAX only when it is turned into a text.
            int64_t total = 0;
            double first_angle = 0;
            px = x0;
            py = y0;
            for (int i = 2; lineset_get_vertex(h, i, &x, &y, &pen) == 0; ++i) {
                // Each segment loses its fraction before it is added: a step of 10 by 10 has
                // length 14.14 and counts as 14.
                total += static_cast<int64_t>(std::hypot(static_cast<double>(x - px), static_cast<double>(y - py)));
                // The angle shown is that of the first segment, from vertex 1 to vertex 2; with a
                // single vertex it stays 0.
                if (i == 2) first_angle = direction(x0, y0, x, y);
                px = x;
                py = y;
            }
            t.add("%s \t%s\n%s \t%s\n%s \t%4.2lf", msg(8249),
                  length_text(static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total)).c_str(), msg(8250),
                  value_text(lineset_area(h), 2).c_str(), msg(8251), first_angle);
            break;
        }
        case KIND_CIRCLE: {
            const int32_t r = read_i32(d);
            start_and_extents(t, 8252, h->pos_x, h->pos_y, h, false);
            // With a radius of 1000 the circumference is rounded to 6283 and the area is about
            // 3141592.65. The area is worked out in doubles, since the square of a radius above
            // 46340 no longer fits in 32 bits.
            t.add("%s \t%s\n%s \t%s\n%s \t%s", msg(8253), length_text(r).c_str(), msg(8254),
                  length_text(static_cast<int32_t>(std::lround(r * 6.2831853))).c_str(), msg(8255),
                  value_text(static_cast<double>(r) * r * 3.14159265, 2).c_str());
            break;
        }
        case KIND_ARC: {
            const int32_t r = read_i32(d), sx = read_i32(d + 4), sy = read_i32(d + 8), ex = read_i32(d + 12),
                          ey = read_i32(d + 16);
            const double a0 = direction(h->pos_x, h->pos_y, sx, sy), a1 = direction(h->pos_x, h->pos_y, ex, ey);
            double inc = a1 - a0;
            // An arc that passes through direction 0 has an end angle below its start: from 350 to
            // 10 the difference is -340, which becomes 20.
            if (inc < 0) inc += 360;
            start_and_extents(t, 8252, h->pos_x, h->pos_y, h, true);
            t.add("%s\tx :%s\t y :%s\t %s\t%.2lf\n", msg(8246), length_text(sx).c_str(), length_text(sy).c_str(),
                  msg(8256), a0);
            t.add("%s\tx :%s\t y :%s\t %s\t%.2lf\n", msg(8247), length_text(ex).c_str(), length_text(ey).c_str(),
                  msg(8256), a1);
            t.add("%s\t :%s\t %s\t%.2lf\n", msg(8253), length_text(r).c_str(), msg(8257), inc);
            // Arc length is radius times angle in radians, cut to a whole number: radius 1000 over
            // 90 degrees gives 1570. The sector area then follows as half of radius times arc
            // length, here 785000.
            const int32_t sector = static_cast<int32_t>(r * inc * 0.0174532925);
            t.add("%s\t\t%s\n%s\t\t%s\n", msg(8258), length_text(sector).c_str(), msg(8259),
                  value_text(static_cast<double>(r) * sector * 0.5, 2).c_str());
            const int32_t chord = static_cast<int32_t>(std::hypot(static_cast<double>(ex - sx), static_cast<double>(ey - sy)));
            const double rad = inc * 0.0174532925;
            // The area between chord and arc is half the squared radius times the angle less its
            // sine: radius 1000 over 90 degrees gives about 285398.
            t.add("%s\t\t%s\n%s\t\t%s\n", msg(8260), length_text(chord).c_str(), msg(8261),
                  value_text(static_cast<double>(r) * (rad - std::sin(rad)) * r * 0.5, 2).c_str());
            break;
        }
        case KIND_TEXT:
            start_and_extents(t, 8246, h->pos_x, h->pos_y, h, false);
            t.add("%s\t\t%s\n%s\t\t%3.1lf\n", msg(5085), length_text(read_i32(d)).c_str(), msg(5022),
                  read_i16(d + 6) / 10.0);
            break;
        case KIND_SYMBOL:
        case KIND_GROUP:
        case KIND_AUX:
        case KIND_ASSOC: start_and_extents(t, 8245, h->pos_x, h->pos_y, h, false); break;
        case KIND_NODE:
            t.add("%s\tx :%s\t y :%s\n", msg(8245), length_text(h->pos_x).c_str(), length_text(h->pos_y).c_str());
            break;
        case KIND_ELLIPSE:
            start_and_extents(t, 8252, h->pos_x, h->pos_y, h, true);
            ellipse_lines(t, h, true);
            break;
        default: return false;
    }
    if (debug) debug_block(t, h, true);
    *out = t.s;
    return true;
}

using text_maker = bool (*)(const object_header*, std::string*, std::string*, bool);

// One below the highlight colour, or 2 when that is 1 or less, so the marked object always differs
// from the rest of the selection: 12 gives 11, 2 gives 1, and 1 gives 2.
int16_t mark_colour() {
    const int16_t c = app->highlight_color;
    return static_cast<int16_t>(c <= 1 ? 2 : c - 1);
}

// An id other than 0 means a caller wants that object's text in the buffer and no box appears; 0
// walks the selection with a box per object. The maker decides which of the two texts is built.
int32_t run_over(int32_t id, char* buffer, int16_t length, text_maker make) {
    const bool debug = debug_on();
    // Must stay alive while the texts are made: it changes the shared display settings in paper
    // space and its destructor puts them back on whichever return is taken.
    query_paper_lengths raised;
    if (id != 0) {
        object_header* h = nullptr;
        std::string caption, text;
        if (obj_get(id, &h) != 0 || h == nullptr || (h->flags & OBJ_DELETED) || !make(h, &caption, &text, debug))
            return 0;
        if (buffer != nullptr && length > 0) {
            // strncpy writes no terminating zero when the text fills the buffer, so the last byte
            // is set afterwards. A length of 10 keeps at most 9 characters.
            std::strncpy(buffer, text.c_str(), static_cast<size_t>(length));
            buffer[length - 1] = '\0';
        }
        return 1;
    }
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return 1;
    // The ids are copied out first, so the loop does not depend on the selection list while boxes
    // are open. Slots that are free or hold 0 are left out.
    std::vector<int32_t> ids;
    osl* list = cur_krd->selection;
    for (int32_t i = 0; i < list->capacity; ++i)
        if (list->entries[i].id != kOslFree && list->entries[i].id != 0) ids.push_back(list->entries[i].id);
    for (int32_t oid : ids) {
        object_header* h = nullptr;
        if (obj_get(oid, &h) != 0 || h == nullptr) continue;
        std::string caption, text;
        if (!make(h, &caption, &text, debug)) {
            // An object without a text gets no box; it is drawn in the highlight colour and the
            // walk goes on.
            draw_obj_2d_by_id(oid, app->highlight_color);
            continue;
        }
        draw_obj_2d_by_id(oid, mark_colour());
        // There is no owner window, so the task-modal flag is what keeps the thread's other
        // top-level windows disabled while the box is open.
        const int answer = MessageBox(HWND(), text.c_str(), caption.c_str(),
                                      MB_OKCANCEL | MB_ICONINFORMATION | MB_TASKMODAL);
        // The highlight comes back before the answer is tested, so Cancel does not leave the
        // object in the marking colour.
        draw_obj_2d_by_id(oid, app->highlight_color);
        if (answer == IDCANCEL) return 0;
    }
    return 1;
}

}  // namespace

// This command and the size command below share run_over entirely and differ only in the maker
// they pass.
int32_t query_object_cmd(int32_t id, char* text, int16_t length) { return run_over(id, text, length, object_text); }

int32_t query_size_cmd(int32_t id, char* text, int16_t length) { return run_over(id, text, length, size_text); }

namespace {

// Kinds that also exist in 2D use the same message numbers as there. Null means there is no 3D
// text, which the callers treat as nothing to show.
const char* kind3_name(const object_header* h) {
    switch (h->type) {
        case KIND_LINESET_3D: return msg(12097);
        case KIND_FACE_3D: return msg(12087);
        case KIND_SYMBOL_3D: return msg(3451);
        case KIND_GROUP_3D: return msg(8226);
        case KIND_AUX_3D: return msg(3149);
        case KIND_NODE_3D: return msg(12083);
        default: return nullptr;
    }
}

bool instance3(const object_header* h) {
    return h->type == KIND_SYMBOL_3D || h->type == KIND_GROUP_3D || h->type == KIND_AUX_3D;
}

// The 3D information text of one object; false for a kind without one (or an instance
// whose master is missing).
bool object3_text(const object_header* h, std::string* caption, std::string* out, bool debug) {
    const char* name = kind3_name(h);
    if (name == nullptr) return false;
    object_header* master = nullptr;
    // The order matters: the length is checked before instance_master reads the instance data. For
    // line sets, faces and nodes the test is skipped and master stays null.
    if (instance3(h) && (h->bytecn < kObjHeaderBytes + kSymInstanceBytes || obj_get(instance_master(h), &master) != 0))
        return false;
    *caption = std::string(msg(12096)) + name;
    text_out t;
    const char* layer_name =
        cur_krd != nullptr && cur_krd->layer_names && h->layer >= 0 && h->layer < cur_krd->layer_count
            ? cur_krd->layer_names[h->layer]
            : "";
    t.add("%s\t\t%d:%s\n%s\t\t%d", msg(2202), h->layer, layer_name, msg(2208), h->color);
    if (h->spare1 != 0)
        t.add("\n%s\t\t%d\n\n", msg(2209), h->spare1);
    else
        t.add("\n\n");
    const uint8_t* d = obj_data(h);
    switch (h->type) {
        case KIND_LINESET_3D:
            t.add("%s\t\t%d:%s\n%s\t\t%d", msg(2203), h->style, style_name(h->style), msg(2205), h->weight);
            break;
        case KIND_FACE_3D: {
            const int16_t face = h->bytecn >= kObjHeaderBytes + 4 ? read_i16(d + 2) : 0;
            // Face codes 0 and 1 have messages of their own and other codes share the third; a
            // record too short to hold the code counts as 0.
            t.add("%s\t\t%s\n", msg(6031), msg(face == 0 ? 6005 : face == 1 ? 6006 : 6007));
            t.add("%s\t\t%d:%s\n%s\t\t%d", msg(2203), h->style, style_name(h->style), msg(2205), h->weight);
            break;
        }
        case KIND_SYMBOL_3D:
        case KIND_GROUP_3D:
        case KIND_AUX_3D: {
            t.add("%s\t\t%d\n", msg(8875), sym3_nesting_depth(h));
            // A precision of just a dot means no decimals, so 44.6 prints as 45. The three angles
            // lie at offsets 24, 32 and 40, behind the three doubles printed next.
            t.add("%s X\t\t%.lf\n%s Y\t\t%.lf\n%s Z\t\t%.lf\n", msg(5022), f64_at(d + 24), msg(5022),
                  f64_at(d + 32), msg(5022), f64_at(d + 40));
            t.add("%s X\t\t\t%.3lf\n%s Y\t\t\t%.3lf\n%s Z\t\t\t%.3lf", msg(3375), f64_at(d), msg(3375),
                  f64_at(d + 8), msg(3375), f64_at(d + 16));
            if (h->type == KIND_SYMBOL_3D) {
                master_view m;
                t.add("\n%s\t\t%.37s\n", msg(8205), master != nullptr && master_of(master, &m) ? m.name : "");
            }
            t.add("%s\t%s\n", msg(1244), msg((h->flags & 0x80) ? 501 : 500));
            break;
        }
        default: break;
    }
    const std::string key = db_key(h);
    if (!key.empty()) t.add("\n%s\t%s\n", msg(8263), key.c_str());
    // Written out here and not through debug_block, because the 3D lines carry z values as well.
    if (debug) {
        t.add("\n\n ---DEBUG INFORMATION---\n segid:%ld\ttype:%d", static_cast<long>(h->segid), h->type);
        t.add("\n Position \tx =%ld\t y =%ld\t z =%ld", static_cast<long>(h->pos_x), static_cast<long>(h->pos_y),
              static_cast<long>(h->pos_z));
        t.add("\n Extents \tx1=%ld\t y1=%ld\t z1=%ld\n \tx2=%ld\t y2=%ld\t z2=%ld", static_cast<long>(h->x1),
              static_cast<long>(h->y1), static_cast<long>(h->z1), static_cast<long>(h->x2), static_cast<long>(h->y2),
              static_cast<long>(h->z2));
        t.add("\n Attr_Segid:%ld \t Bytecn:%d", static_cast<long>(h->attr_segid), h->bytecn);
        t.add("\n App_flags:%d\t Flags:%d", h->app_flags, h->flags);
        t.add("\n weight:%d\t Style:%d\n", h->weight, h->style);
    }
    *out = t.s;
    return true;
}

}  // namespace

// Works on the one object given and shows no box. On a 0 result the caller's buffer is left
// untouched.
int32_t query3_object_text(int32_t id, char* text, int16_t length) {
    object_header* h = nullptr;
    std::string caption, out;
    if (obj_get(id, &h) != 0 || h == nullptr || !object3_text(h, &caption, &out, debug_on())) return 0;
    if (text != nullptr && length > 0) {
        std::strncpy(text, out.c_str(), static_cast<size_t>(length));
        text[length - 1] = '\0';
    }
    return 1;
}

int32_t query3_object_cmd(int16_t) {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return 1;
    const bool debug = debug_on();
    std::vector<int32_t> ids;
    osl* list = cur_krd->selection;
    for (int32_t i = 0; i < list->capacity; ++i)
        if (list->entries[i].id != kOslFree && list->entries[i].id != 0) ids.push_back(list->entries[i].id);
    for (int32_t oid : ids) {
        object_header* h = nullptr;
        if (obj_get(oid, &h) != 0 || h == nullptr) continue;
        std::string caption, text;
        // Unlike the 2D walk, an object without a text is passed over without being drawn again.
        if (!object3_text(h, &caption, &text, debug)) continue;
        draw_obj_3d_by_id(oid, mark_colour());
        const int answer =
            MessageBox(HWND(), text.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONINFORMATION | MB_TASKMODAL);
        // As in the 2D walk, the highlight is restored before Cancel can end the command with 0.
        draw_obj_3d_by_id(oid, app->highlight_color);
        if (answer == IDCANCEL) return 0;
    }
    return 1;
}
