// The developer interface's builders of line sets, 3D line sets and 3D faces.
//
// The store builds one object at a time in a drawing, so a start call refuses while a
// line set or a face of this interface is still open: beginning another would silently
// drop the open one and leave its caller adding to something else.
#include "api/api_builders.h"

#include <cstdio>

#include "api/api_create.h"
#include "api/api_settings.h"
#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "store/vertex_layout.h"
#include "kro_constants.h"
#include "macro/recording.h"
#include "store/objid.h"
#include "store/store.h"
#include "strings_lib.h"
#include "lumerk.h"

// Lets a caller build one line set, 3D line set or 3D face vertex by vertex on a pen of its own,
// writing matching macro lines while recording is on. A start call saves the current pen, applies
// a clamped one and keeps the id of the object begun; adds put vertices into it, and the end call
// commits or discards it, gives the pen back and clears the id. obj_build carries this state
// between the calls, with kNoObject for nothing open. The 2D and 3D line calls share three
// helpers, while the face calls have bodies of their own.
obj_build_state obj_build{kNoObject, kNoObject, 0, 0, 0, 0, 0, 0, 0, 0};

namespace {

constexpr int16_t kOk16 = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError16 = static_cast<int16_t>(KRO_ERROR);

// An object of ours is open only while the drawing's builder still holds it.
bool still_building(int32_t id) {
    return id != kNoObject && cur_krd != nullptr && cur_krd->building_id != kNoObject;
}

// Clears ids first when the drawing has nothing under construction, so a line left behind by a
// closed drawing does not block the next start call. Asking the question can therefore change
// obj_build.
bool any_open() {
    if (!still_building(obj_build.line_id)) obj_build.line_id = kNoObject;
    if (!still_building(obj_build.face_id)) obj_build.face_id = kNoObject;
    return obj_build.line_id != kNoObject || obj_build.face_id != kNoObject;
}

int16_t clamp16(int16_t v, int16_t low, int16_t high) { return v < low ? low : (v > high ? high : v); }

struct pen {
    int16_t layer, style, weight, colour;
};

// Brings layer and colour into 1..255 and weight into 0..127, with a negative weight becoming 1
// and not 0; style passes unchanged. Layer 300, weight -5 and colour 0 come out as 255, 1 and 1.
pen clamped(int16_t layer, int16_t style, int16_t weight, int16_t colour) {
    const int16_t w = weight < 0 ? 1 : (weight > 127 ? 127 : weight);
    return {clamp16(layer, 1, 255), style, w, clamp16(colour, 1, 255)};
}

// Has to run before make_current, or the pen given back at the end would be the object's own.
void save_current_pen() {
    obj_build.saved_layer = KroGetActLayer();
    obj_build.saved_style = KroGetStyle();
    obj_build.saved_weight = KroGetWeight();
    obj_build.saved_color = KroGetCurColor();
}

// Straight into the settings: the pen is given back at the end call, so the status bar
// needs no refresh for it (a pen left different is shown when the program next waits).
void make_current(const pen& p) { kro_pen_apply(p.layer, p.style, p.weight, p.colour); }

void restore_saved_pen() {
    make_current({obj_build.saved_layer, obj_build.saved_style, obj_build.saved_weight, obj_build.saved_color});
}

// ---- Recording ----------------------------------------------------------------------------

bool recording() { return macro_rec.recording != 0; }

void record(int32_t templ, std::initializer_list<kr::MacroArg> args) {
    char line[320];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

void verbose(const char* text) {
    if (macro_rec.verbose) macro_write_comment(text);
}

void verbose_msg(int32_t id) { verbose(get_string(id)); }

void verbose_mode() { verbose(get_macro_string(macro_rec.relative ? 69 : 70)); }

// The coordinate lines of c1 (which 0) or c2 (which 1): x and y relative to the start of
// recording in relative mode, z always plain.
void record_point(int which, int32_t x, int32_t y, const int32_t* z) {
    // A point has three consecutive templates: c1 uses 71 to 73 plain and 80 to 82 relative, c2
    // uses 74 to 76 and 83 to 85. With which 1 in relative mode the base is 80 + 3 = 83.
    const int32_t base = macro_rec.relative ? 80 + which * 3 : 71 + which * 3;
    const int32_t rx = macro_rec.relative ? macro_offset(x, macro_rec.start_x) : x;
    const int32_t ry = macro_rec.relative ? macro_offset(y, macro_rec.start_y) : y;
    record(base, {rx});
    record(base + 1, {ry});
    if (z != nullptr) record(base + 2, {*z});
}

const char* pen_word(int16_t p) { return p == kPenMove ? "KRO_MOVETO" : "KRO_DRAWTO"; }
const char* flag_word(int16_t f) { return f == KRO_TRUE ? "KRO_TRUE" : "KRO_FALSE"; }

// ---- 2D and 3D line sets --------------------------------------------------------------------

// Puts the line's pen back where a nested command changed it, remembering the changed
// value as the one to restore.
void reassert_line_pen() {
    // The layer goes first because making it current also applies its assignments; the comparisons
    // after it then catch any pen value those changed. The -1 arguments lie outside the ranges
    // kro_pen_apply tests for, so the other values stay as they are.
    if (KroGetActLayer() != obj_build.line_layer) {
        obj_build.saved_layer = KroGetActLayer();
        kro_pen_apply(obj_build.line_layer, -1, -1, -1);
    }
    if (KroGetStyle() != obj_build.line_style) {
        obj_build.saved_style = KroGetStyle();
        kro_pen_apply(-1, obj_build.line_style, -1, -1);
    }
    if (KroGetWeight() != obj_build.line_weight) {
        obj_build.saved_weight = KroGetWeight();
        kro_pen_apply(-1, -1, obj_build.line_weight, -1);
    }
    if (KroGetCurColor() != obj_build.line_color) {
        obj_build.saved_color = KroGetCurColor();
        kro_pen_apply(-1, -1, -1, obj_build.line_color);
    }
}

// Begins the object, then records, then takes the id, so a refused start leaves neither a macro
// line nor an open id, and its pen is given back. The line_ fields keep the clamped pen because
// add_to_line compares the current pen with it before adding a vertex.
int16_t start_line(bool is_3d, const int32_t p[3], int16_t layer, int16_t style, int16_t weight, int16_t colour) {
    if (any_open() || cur_krd == nullptr) return kError16;
    const pen pn = clamped(layer, style, weight, colour);
    save_current_pen();
    obj_build.line_layer = pn.layer;
    obj_build.line_style = pn.style;
    obj_build.line_weight = pn.weight;
    obj_build.line_color = pn.colour;
    make_current(pn);
    const int begun = is_3d ? lineset3d_begin(p, pn.layer, pn.style, pn.weight, nullptr)
                            : lineset_begin(p[0], p[1], pn.layer, pn.style, pn.weight, nullptr);
    if (begun != 0) {
        restore_saved_pen();
        return kError16;
    }
    if (recording()) {
        if (is_3d) {
            verbose("KroObjStart3Dline(kroptr->coordinate data, layer, linestyle, weight, color)");
            verbose_mode();
        } else if (macro_rec.relative) {
            verbose_msg(12225);
            verbose_msg(12226);
            verbose_mode();
        } else {
            verbose_mode();
            verbose_msg(12225);
            verbose_msg(12226);
        }
        record_point(0, p[0], p[1], is_3d ? &p[2] : nullptr);
        if (is_3d)
            record(220, {pn.layer, pn.style, pn.weight});
        else
            record(216, {pn.layer, pn.style, pn.weight, pn.colour});
    }
    obj_build.line_id = cur_krd->building_id;
    return kOk16;
}

// Lets the builder commit or discard the line set, gives the pen back and clears the id, then
// records and draws. A colour that is no draw mode is refused before any of this, so the line
// stays open and the call can be repeated with a valid mode.
int32_t end_line(bool is_3d, int16_t keep, int16_t draw, int16_t colour) {
    char colour_text[24];
    if (!draw_mode_word(colour, colour_text, sizeof colour_text)) return KRO_ERROR;
    const object_id got = is_3d ? lineset3d_end(keep == KRO_TRUE ? 1 : 0, 0) : lineset_end(keep == KRO_TRUE ? 1 : 0, 0);
    restore_saved_pen();
    obj_build.line_id = kNoObject;
    const int32_t discard_line = is_3d ? 218 : 498;
    // No object came out of the builder, so the macro gets the discard line whatever keep asked
    // for. A result of 0 is answered with KRO_OK, the two other values with KRO_ERROR.
    if (got == 0 || got == kNoObject || got == kBuildNone) {
        if (recording()) {
            verbose(is_3d ? "Terminate the lineset, and throw it away" : get_string(12223));
            record(discard_line, {});
        }
        return got == 0 ? KRO_OK : KRO_ERROR;
    }
    if (recording()) {
        if (keep == KRO_TRUE) {
            verbose_msg(12224);
            record(is_3d ? 219 : 497, {flag_word(draw), colour_text});
        } else {
            verbose_msg(12223);
            record(discard_line, {});
        }
    }
    if (draw == KRO_TRUE) KroEditDraw(got, colour);
    return got;
}

// Answers KRO_ERROR on failure, KRO_OK while the line simply goes on, or the id of a finished part
// after a split. A pn other than kPenMove counts as a draw.
int32_t add_to_line(bool is_3d, const int32_t p[3], int16_t pn) {
    const int16_t flag = pn == kPenMove ? kPenMove : kPenDraw;
    if (obj_build.line_id != kNoObject) reassert_line_pen();
    const object_id got = obj_build.line_id == kNoObject
                              ? kBuildNone
                              : (is_3d ? lineset3d_add_vertex(flag, p) : lineset_add_vertex(flag, p[0], p[1]));
    // A failed or refused vertex discards the whole line set, so the caller has to start again.
    // KRO_OBJECT_COLOR is passed because end_line closes nothing without a valid draw mode.
    if (got == kBuildNone || got == kBuildRefused) {
        end_line(is_3d, static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_FALSE),
                 static_cast<int16_t>(KRO_OBJECT_COLOR));
        return KRO_ERROR;
    }
    if (recording()) {
        verbose(is_3d ? "KroObjAddtoline(kroptr->coordinate data, draw or move)" : get_string(12227));
        verbose_mode();
        record_point(0, p[0], p[1], is_3d ? &p[2] : nullptr);
        record(is_3d ? 221 : 217, {pen_word(flag)});
    }
    // A split commits the full part and goes on in a new object.
    if (objid_is_temp(got)) {
        obj_build.line_id = got;
        return KRO_OK;
    }
    // This is the id of the part just committed, which build_lineset draws at once. line_id keeps
    // its earlier value and still marks a line as open, since later calls compare it with
    // kNoObject and nothing else.
    return got;
}

}  // namespace

void record_built_lineset(int32_t id, int16_t draw, int16_t colour) {
    if (!recording()) return;
    object_header* h = nullptr;
    char colour_text[24];
    // The id, the kind, the draw mode and the first vertex are checked before anything is written,
    // so a set that cannot be recorded leaves the macro untouched.
    if (obj_get(id, &h) != 0 || h->type != KIND_LINESET || !draw_mode_word(colour, colour_text, sizeof colour_text))
        return;
    int32_t x, y;
    int16_t pen;
    if (lineset_get_vertex(h, 1, &x, &y, &pen) != 0) return;
    if (macro_rec.relative) {
        verbose_msg(12225);
        verbose_msg(12226);
        verbose_mode();
    } else {
        verbose_mode();
        verbose_msg(12225);
        verbose_msg(12226);
    }
    record_point(0, x, y, nullptr);
    record(216, {h->layer, h->style, h->weight, h->color});
    // Vertices count from 1 and the first went into the start line, so the loop begins at 2 and
    // stops at the first index without a vertex: three vertices give one start call and two add
    // calls. The header is fetched again on each pass and not relied on across the macro writes.
    for (int i = 2; obj_get(id, &h) == 0 && lineset_get_vertex(h, i, &x, &y, &pen) == 0; ++i) {
        verbose(get_string(12227));
        verbose_mode();
        record_point(0, x, y, nullptr);
        record(217, {pen_word(pen)});
    }
    verbose_msg(12224);
    record(497, {flag_word(draw), colour_text});
}

// Neither calls the builder nor gives back the saved pen, so it fits an object that is already
// gone, not one still being built.
void obj_build_reset() {
    obj_build.line_id = kNoObject;
    obj_build.face_id = kNoObject;
}

// Has to accept the same values as draw_mode_word; a mode added to one must be added to the other.
bool draw_mode_known(int16_t mode) {
    return mode == KRO_ERASE || mode == KRO_HIGHLIGHT || mode == KRO_OBJECT_COLOR || mode == KRO_OSLHIGHLIGHT ||
           (mode >= 1 && mode <= 255);
}

// Writes a named mode as its constant and a colour as its number: 7 gives "7", while 0 and 256
// give false and leave out untouched. The end calls rely on the false result to refuse a bad mode.
bool draw_mode_word(int16_t mode, char* out, int size) {
    switch (mode) {
        case KRO_ERASE: std::snprintf(out, size, "KRO_ERASE"); return true;
        case KRO_HIGHLIGHT: std::snprintf(out, size, "KRO_HIGHLIGHT"); return true;
        case KRO_OBJECT_COLOR: std::snprintf(out, size, "KRO_OBJECT_COLOR"); return true;
        case KRO_OSLHIGHLIGHT: std::snprintf(out, size, "KRO_OSLHIGHLIGHT"); return true;
        default: break;
    }
    if (mode < 1 || mode > 255) return false;
    std::snprintf(out, size, "%d", mode);
    return true;
}

extern "C" {

int16_t KroObjStartline(const KRO_DD_POINT* first, int16_t layer, int16_t style, int16_t weight, int16_t colour) {
    if (first == nullptr) return kError16;
    const int32_t p[3] = {first->x, first->y, 0};
    return start_line(false, p, layer, style, weight, colour);
}

int32_t KroObjAddtoline(const KRO_DD_POINT* point, int16_t pen) {
    if (point == nullptr) return KRO_ERROR;
    const int32_t p[3] = {point->x, point->y, 0};
    return add_to_line(false, p, pen);
}

int32_t KroObjEndline(int16_t keep, int16_t draw, int16_t colour) { return end_line(false, keep, draw, colour); }

int16_t KroObjStart3Dline(const KRO_DDD_POINT* first, int16_t layer, int16_t style, int16_t weight, int16_t colour) {
    if (first == nullptr) return kError16;
    const int32_t p[3] = {first->x, first->y, first->z};
    return start_line(true, p, layer, style, weight, colour);
}

int32_t KroObjAddto3Dline(const KRO_DDD_POINT* point, int16_t pen) {
    if (point == nullptr) return KRO_ERROR;
    const int32_t p[3] = {point->x, point->y, point->z};
    return add_to_line(true, p, pen);
}

int32_t KroObjEnd3Dline(int16_t keep, int16_t draw, int16_t colour) { return end_line(true, keep, draw, colour); }

// The pen is saved, applied and given back on failure as in start_line, but it is not kept in the
// line_ fields, so adding to a face does not put a changed pen back.
int16_t KroObjStart3Dface(const KRO_DDD_POINT* first, const KRO_DDD_POINT* second, int16_t pn, int16_t layer,
                          int16_t style, int16_t weight, int16_t colour) {
    if (first == nullptr || second == nullptr || any_open() || cur_krd == nullptr) return kError16;
    const int16_t flag = pn == kPenMove ? kPenMove : kPenDraw;
    const pen p = clamped(layer, style, weight, colour);
    save_current_pen();
    make_current(p);
    const int32_t a[3] = {first->x, first->y, first->z};
    const int32_t b[3] = {second->x, second->y, second->z};
    if (face3d_begin(a, b, flag) != 0) {
        restore_saved_pen();
        return kError16;
    }
    if (recording()) {
        verbose("KroObjStart3Dface(kroptr->coordinate data, kropoordinate data, draw or move, layer, linestyle, "
                "weigh, color)");
        verbose_mode();
        record_point(0, a[0], a[1], &a[2]);
        record_point(1, b[0], b[1], &b[2]);
        record(222, {pen_word(flag), p.layer, p.style, p.weight, p.colour});
    }
    obj_build.face_id = cur_krd->building_id;
    return kOk16;
}

int32_t KroObjAddto3Dface(const KRO_DDD_POINT* point, int16_t pn) {
    if (point == nullptr) return KRO_ERROR;
    const int16_t flag = pn == kPenMove ? kPenMove : kPenDraw;
    const int32_t p[3] = {point->x, point->y, point->z};
    const object_id got = obj_build.face_id == kNoObject ? kBuildNone : face3d_add_vertex(flag, p);
    if (got == kBuildRefused) return KRO_ERROR;  // collinear: the face stays open
    // With no face open this path is taken too; KroObjEnd3Dface then returns at its id check, so
    // the pen is not touched.
    if (got == kBuildNone) {
        KroObjEnd3Dface(static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_FALSE),
                        static_cast<int16_t>(KRO_OBJECT_COLOR));
        return KRO_ERROR;
    }
    if (recording()) {
        verbose_msg(12230);
        verbose_mode();
        record_point(0, p[0], p[1], &p[2]);
        record(225, {pen_word(flag)});
    }
    if (objid_is_temp(got)) {
        obj_build.face_id = got;
        return KRO_OK;
    }
    return got;
}

// The id is checked first, so an unmatched call neither reaches the builder nor puts an old saved
// pen back. A colour that is no draw mode also returns early, with the face still open.
int32_t KroObjEnd3Dface(int16_t keep, int16_t draw, int16_t colour) {
    if (obj_build.face_id == kNoObject) return KRO_ERROR;
    char colour_text[24];
    if (!draw_mode_word(colour, colour_text, sizeof colour_text)) return KRO_ERROR;
    const object_id got = face3d_end(keep == KRO_TRUE ? 1 : 0);
    restore_saved_pen();
    obj_build.face_id = kNoObject;
    if (got == kNoObject) return KRO_ERROR;
    if (got == 0 || got == kBuildNone) {
        if (recording()) {
            verbose("Terminate the face, and throw it away");
            record(223, {});
        }
        return KRO_ERROR;
    }
    if (recording()) {
        if (keep == KRO_TRUE) {
            verbose_msg(12228);
            record(224, {flag_word(draw), colour_text});
        } else {
            verbose_msg(12229);
            record(223, {});
        }
    }
    if (keep == KRO_TRUE && draw == KRO_TRUE) KroEditDraw(got, colour);
    return got;
}

}  // extern "C"
