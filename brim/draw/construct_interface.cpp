// Construction lines behind the interface (see the header). The lines are ordinary line
// sets; the geometry is in geometry/curve_gen_construct.
#include "draw/construct_interface.h"

#include <cmath>
#include <cstring>

#include "api/api_edit.h"
#include "draw/segment_objects.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "geometry/segment_trim.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "display/primitives.h"
#include "core/app_record.h"
#include "core/memory.h"
#include "core/drawing_records.h"
#include "store/vertex_layout.h"
#include "geometry/curve_gen_construct.h"
#include "geometry/geo2d.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/object_header.h"
#include "store/store.h"
#include "store/undo.h"
#include "strings_lib.h"

namespace {

// The values follow the field order of const_state_rec, so a field added or moved there shifts
// them. The two that are not zero are factor 1.0 and type 1.
const_state_rec state{{0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 1.0, 0.0, 1, 0};

// Nothing is written when the formatter returns zero or less, so a failed template leaves no
// partial line in the macro.
void record(int32_t templ, std::initializer_list<kr::MacroArg> args) {
    char line[320];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

// Writes the call as macro lines, one per value. In relative mode the macro's start position is
// subtracted, x from the even entries and y from the odd ones: with start_x 100, a point1.x of 130
// is entry 4 and goes out as 30 through template 403; in absolute mode it goes out as 130 through
// 415.
void record_call(int16_t type, const KRO_CONSTRUCTION& c) {
    if (macro_rec.recording == 0) return;
    const bool rel = macro_rec.relative != 0;
    if (macro_rec.verbose) {
        macro_write_comment("Creating construction object via a call to ");
        macro_write_comment("KroGenerateConstruction(construction)");
        macro_write_comment(get_macro_string(rel ? 69 : 70));
    }
    const int32_t values[8] = {c.boundary1.x, c.boundary1.y, c.boundary2.x, c.boundary2.y,
                               c.point1.x,    c.point1.y,    c.point2.x,    c.point2.y};
    for (int i = 0; i < 8; ++i) {
        const int32_t v = rel ? values[i] - (i % 2 == 0 ? macro_rec.start_x : macro_rec.start_y) : values[i];
        record((rel ? 399 : 411) + i, {v});
    }
    record(434, {static_cast<int32_t>(c.arc_cir1)});
    record(435, {static_cast<int32_t>(c.arc_cir2)});
    record(436, {static_cast<int32_t>(c.delta_x)});
    record(437, {static_cast<int32_t>(c.delta_y)});
    record(438, {c.angle});
    record(439, {c.offset_factor});
    record(440, {static_cast<int32_t>(c.offset_distance)});
    char word[40];
    // Types 1 to 9 select strings 423 to 431. The word is copied because record fetches another
    // macro string before it formats this one.
    str_copy_n(word, get_macro_string(422 + type), sizeof word);
    record(441, {word});
}

// Fills c with centre x, centre y and radius. An arc counts as its full circle, so a tangent may
// touch where the arc itself is not drawn. On failure c is left unset.
bool circle_of(int32_t id, int32_t c[3]) {
    seg_object o;
    if (!seg_object_read(id, &o) || (o.kind != KIND_CIRCLE && o.kind != KIND_ARC) || o.radius <= 0) return false;
    c[0] = o.centre.x, c[1] = o.centre.y, c[2] = o.radius;
    return true;
}

bool object_alive(int32_t id) {
    object_header* h = nullptr;
    return id != 0 && obj_get(id, &h) == 0 && h != nullptr;
}

// The id is zeroed even when its object is already gone, so no stale id stays behind. The object
// is only flagged as deleted, which is what lets const_boundary_restore bring it back.
void remove_line(int32_t* id) {
    if (*id != 0 && object_alive(*id)) {
        KroEditDraw(*id, static_cast<int16_t>(KRO_ERASE));
        obj_set_flag(*id, OBJ_DELETED, 1);
    }
    *id = 0;
}

// The line through p and q clipped to the region of the reference point, then made.
int16_t make_clipped(double px, double py, double qx, double qy, int32_t ref_x, int32_t ref_y) {
    const cline_region g = cline_region_for(state.box, state.mask_x, state.mask_y, ref_x, ref_y);
    int32_t out[4];
    if (!cline_clip(g, px, py, qx, qy, out)) return static_cast<int16_t>(KRO_ERROR);
    // Clipping can leave both ends on the same integer point; that is refused rather than stored
    // as a line of no length.
    if (out[0] == out[2] && out[1] == out[3]) return static_cast<int16_t>(KRO_ERROR);
    return const_line_create(out[0], out[1], out[2], out[3]) != 0 ? static_cast<int16_t>(KRO_OK)
                                                                    : static_cast<int16_t>(KRO_ERROR);
}

// The offset is clamped before the cast because converting a double outside the int32_t range is
// undefined. Only the stored copy is clamped; the geometry uses the full value.
int16_t make_parallel(double offset, int32_t ref_x, int32_t ref_y) {
    state.offset = static_cast<int32_t>(std::fmax(std::fmin(offset, 2147483647.0), -2147483648.0));
    double p[4];
    cline_parallel(state.base, state.box, offset, p);
    return make_clipped(p[0], p[1], p[2], p[3], ref_x, ref_y);
}

// Reads the position back from the lines themselves, x from the vertical one and y from the
// horizontal one, so the state matches what is stored after a move.
int16_t mask_position_from_lines() {
    int32_t x1, y1, x2, y2;
    if (lineset_segment_points(state.mask_v, 0, &x1, &y1, &x2, &y2) != 0) return static_cast<int16_t>(KRO_ERROR);
    state.mask_x = x1;
    if (lineset_segment_points(state.mask_h, 0, &x1, &y1, &x2, &y2) != 0) return static_cast<int16_t>(KRO_ERROR);
    state.mask_y = y1;
    return static_cast<int16_t>(KRO_OK);
}

// Types 2 and 3 make no line: they change the base line and the mask position that later calls
// depend on. Types 4, 5, 6 and 9 measure from state.base, and the types that make a line clip it
// against state.box, which the caller must have set first.
int16_t generate(int16_t type, const KRO_CONSTRUCTION& c) {
    const int16_t error = static_cast<int16_t>(KRO_ERROR);
    switch (type) {
        case 1:
            return make_clipped(c.point1.x, c.point1.y, c.point2.x, c.point2.y, c.point1.x, c.point1.y);
        case 2: {
            object_header* h = nullptr;
            if (obj_get(c.new_baseline, &h) != 0 || h->type != KIND_LINESET) return error;
            int32_t x1, y1, x2, y2, more[4];
            if (lineset_segment_points(c.new_baseline, 0, &x1, &y1, &x2, &y2) != 0) return error;
            // Success is the refusal here: a readable second segment means the line set has more
            // than one, and a base line must be a single segment.
            if (lineset_segment_points(c.new_baseline, 1, &more[0], &more[1], &more[2], &more[3]) == 0) return error;
            // The old base line gets its own colour back before the new one is highlighted. In
            // this order, choosing the same line again still leaves it highlighted.
            if (state.base_id != 0 && object_alive(state.base_id))
                KroEditDraw(state.base_id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            KroOslClear(nullptr);
            state.base[0] = x1, state.base[1] = y1, state.base[2] = x2, state.base[3] = y2;
            // Type 6 measures its angle from the first base point to the second, so this ordering
            // decides which way a given angle points.
            cline_order_by_x(state.base);
            state.base_id = c.new_baseline;
            KroEditDraw(state.base_id, static_cast<int16_t>(KRO_HIGHLIGHT));
            return static_cast<int16_t>(KRO_OK);
        }
        case 3: {
            // Only the two current mask lines can be moved. Zero is tested separately because
            // mask_h and mask_v are 0 when there are none, and would match it.
            if (c.new_maskline == 0 || (c.new_maskline != state.mask_h && c.new_maskline != state.mask_v)) return error;
            KroEditDraw(c.new_maskline, static_cast<int16_t>(KRO_ERASE));
            undo_off();
            KroEditMove(c.new_maskline, c.delta_x, c.delta_y, -2);
            undo_on();
            return mask_position_from_lines();
        }
        case 4:
        case 5: {
            // The point is marked while its distance is worked out, and the mark erased
            // before the line is drawn.
            draw_node_mark(c.point1.x, c.point1.y, app->highlight_color, 1);
            // The distance is cut to whole units before use. For 120.7, type 4 with distance 30
            // gives offset 150, and type 5 with factor 0.5 gives 60.
            const double base = cline_base_distance(state.base, c.point1.x, c.point1.y);
            double offset;
            if (type == 4) {
                state.distance = c.offset_distance;
                offset = std::trunc(base) + c.offset_distance;
            } else {
                state.factor = c.offset_factor;
                offset = geo_round(std::trunc(base) * c.offset_factor);
            }
            draw_node_mark(c.point1.x, c.point1.y, 0, 1);
            return make_parallel(offset, c.point1.x, c.point1.y);
        }
        case 6: {
            state.angle = c.angle;
            // The angle is relative to the base line: a base at 30 degrees and an angle of 90 give
            // a direction of 120.
            const double direction =
                seg_angle_deg(state.base[0], state.base[1], state.base[2], state.base[3]) + c.angle;
            const int32_t limit = cur_krd != nullptr ? cur_krd->max_x : 0;
            // A helper point 1000 units to the side is turned about point1 to give the direction.
            // It goes left when point1 is on the right edge of the box or the step would reach
            // max_x; both sides give the same line, as they are half a turn apart. The 64-bit sum
            // keeps the test from overflowing.
            const bool left = c.point1.x == state.box[2] || static_cast<int64_t>(c.point1.x) + 1000 >= limit;
            int32_t qx = left ? c.point1.x - 1000 : c.point1.x + 1000, qy = c.point1.y;
            if (geo_rotate_point(&qx, &qy, c.point1.x, c.point1.y, direction) != 0) return error;
            return make_clipped(c.point1.x, c.point1.y, qx, qy, c.point1.x, c.point1.y);
        }
        case 7: {
            int32_t k[3];
            if (!circle_of(c.arc_cir1, k)) return error;
            int32_t t[4];
            if (geo_circle_tangent_points(k[0], k[1], k[2], c.point1.x, c.point1.y, &t[0], &t[1], &t[2], &t[3]) != 0)
                return error;
            int32_t d1, d2;
            // Of the two touch points, the one nearer to tangent_point1 is used: distances 40 and
            // 90 take the first. Equal distances take the second.
            geo_distance_int(t[0], t[1], c.tangent_point1.x, c.tangent_point1.y, &d1);
            geo_distance_int(t[2], t[3], c.tangent_point1.x, c.tangent_point1.y, &d2);
            const int32_t tx = d1 < d2 ? t[0] : t[2], ty = d1 < d2 ? t[1] : t[3];
            return make_clipped(c.point1.x, c.point1.y, tx, ty, c.point1.x, c.point1.y);
        }
        case 8: {
            int32_t k1[3], k2[3];
            if (c.arc_cir1 == c.arc_cir2 || !circle_of(c.arc_cir1, k1) || !circle_of(c.arc_cir2, k2)) return error;
            const int32_t p1[2] = {c.tangent_point1.x, c.tangent_point1.y};
            const int32_t p2[2] = {c.tangent_point2.x, c.tangent_point2.y};
            int32_t t[4];
            if (cline_tangent_circles(k1, p1, k2, p2, t) != 0) return error;
            // Touch points that coincide give no direction for a line.
            if (t[0] == t[2] && t[1] == t[3]) return error;
            return make_clipped(t[0], t[1], t[2], t[3], c.tangent_point1.x, c.tangent_point1.y);
        }
        case 9: {
            int32_t k[3];
            if (!circle_of(c.arc_cir1, k)) return error;
            const double centre = std::trunc(cline_base_distance(state.base, k[0], k[1]));
            const double pick = std::trunc(cline_base_distance(state.base, c.tangent_point1.x, c.tangent_point1.y));
            // The line lies one radius from the centre, on the side of the pick. With the centre
            // at 200 and radius 50, a pick at 180 gives 150 and one at 230 gives 250; a pick level
            // with the centre takes the larger.
            const double offset = pick < centre ? centre - k[2] : centre + k[2];
            return make_parallel(offset, c.tangent_point1.x, c.tangent_point1.y);
        }
        default:
            return error;
    }
}

}  // namespace

// Hands out the live record, so a caller's change to the mask or base fields affects the next line
// generated.
const_state_rec& const_state() { return state; }

namespace {
struct boundary_owner {
    const krd* drawing = nullptr;
    char number[sizeof(krd::number_text)] = {};
    int32_t edges[4] = {0, 0, 0, 0};
} boundary;
}  // namespace

// Needs an open drawing, which the functions below check before they call it. The pointer is to
// one shared array, so ids read through it hold only while the same drawing is current.
int32_t* const_boundary_edges() {
    // Another drawing (or a new one in the old one's place) has no boundary yet.
    if (boundary.drawing != cur_krd || std::memcmp(boundary.number, cur_krd->number_text, sizeof boundary.number) != 0) {
        // The old ids are just forgotten: they belong to the other drawing, and using them here
        // could hit unrelated objects.
        boundary.drawing = cur_krd;
        std::memcpy(boundary.number, cur_krd->number_text, sizeof boundary.number);
        for (int32_t& e : boundary.edges) e = 0;
    }
    return boundary.edges;
}

// Vertices count from 0 here and from 1 in the store, so vertex 0 reads store vertices 1 and 2.
// The first point may already be written when the second one fails.
int16_t lineset_segment_points(int32_t id, int16_t vertex, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    object_header* h = nullptr;
    if (id == 0 || obj_get(id, &h) != 0 || h == nullptr || h->type != KIND_LINESET) return -99;
    int16_t pen = 0;
    if (lineset_get_vertex(h, vertex + 1, x1, y1, &pen) != 0) return -99;
    if (lineset_get_vertex(h, vertex + 2, x2, y2, &pen) != 0) return -99;
    return 0;
}

int32_t const_line_create(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (cur_krd == nullptr || cur_settings == nullptr) return 0;
    const std::vector<trim_vertex> points = {{{x1, y1}, 1}, {{x2, y2}, 2}};
    return seg_make_lineset(seg_current_pen(), points);
}

void const_lines_remove(int which) {
    if (cur_krd == nullptr) return;
    undo_off();
    if (which == 1) {
        for (int i = 0; i < 4; ++i) remove_line(&const_boundary_edges()[i]);
    } else {
        remove_line(&state.mask_h);
        remove_line(&state.mask_v);
        // The base line is recoloured, not removed, since it was handed in as an existing line
        // set; base_id keeps its value.
        if (state.base_id != 0 && object_alive(state.base_id))
            KroEditDraw(state.base_id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    }
    undo_on();
}

// Does nothing unless all four ids are set. A second call in a row therefore has no effect, as the
// first one zeroed them.
void const_boundary_clear() {
    if (cur_krd == nullptr) return;
    for (int i = 0; i < 4; ++i)
        if (const_boundary_edges()[i] == 0) return;
    const_lines_remove(1);
}

void const_boundary_restore(const int32_t ids[4]) {
    if (cur_krd == nullptr) return;
    // All four are checked before the first is changed, so a missing line cannot leave half a
    // boundary.
    for (int i = 0; i < 4; ++i) {
        object_header* h = nullptr;
        if (ids[i] <= 0 || obj_lookup(ids[i], &h) != 0 || h == nullptr || h->type != KIND_LINESET) return;
    }
    int32_t* edges = const_boundary_edges();
    undo_off();
    for (int i = 0; i < 4; ++i) {
        obj_set_flag(ids[i], OBJ_DELETED, 0);
        edges[i] = ids[i];
        KroEditDraw(ids[i], static_cast<int16_t>(KRO_OBJECT_COLOR));
    }
    undo_on();
}

// Stores the box, generates, then records the call if it succeeded. The box is kept even when
// generation fails, so the next use of the state sees the new rectangle.
extern "C" int16_t KroGenerateConstruction(int16_t type, const KRO_CONSTRUCTION* given) {
    if (given == nullptr || cur_krd == nullptr) return static_cast<int16_t>(KRO_ERROR);
    const KRO_CONSTRUCTION c = *given;
    // An unknown type makes nothing: said so, not reported as done.
    if (type < 1 || type > 9) return static_cast<int16_t>(KRO_ERROR);
    // The corners may come in either order: (500, 300) and (100, 200) become 100, 200, 500, 300.
    int32_t box[4] = {c.boundary1.x, c.boundary1.y, c.boundary2.x, c.boundary2.y};
    geo_box_normalize(&box[0], &box[1], &box[2], &box[3]);
    for (int i = 0; i < 4; ++i) state.box[i] = box[i];
    int16_t paused = 0;
    // Recording is paused so that the interface calls made while generating do not add macro lines
    // of their own. It is resumed before record_call, which tests the recording state.
    macro_record_pause(&paused);
    const int16_t got = generate(type, c);
    macro_record_resume(paused);
    if (got == static_cast<int16_t>(KRO_OK)) record_call(type, c);
    return got;
}
