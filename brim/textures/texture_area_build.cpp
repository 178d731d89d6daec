// Area textures: hatch lines or rows of a texture symbol over the region a selection
// bounds, at the texture's angle, in plain objects or as primitives of an associative
// texture.
#include "textures/texture_build.h"

#include <cmath>
#include <cstdlib>

#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "display/draw_interface.h"
#include "kra.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/builders.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "textures/texture_generate.h"
#include "textures/texture_objects.h"
#include "textures/texture_tables.h"

namespace {

// Fills the region bounded by the given objects with hatch lines or rows of a symbol. The work is
// done in a turned frame: region, origin and dense point are rotated by minus the texture angle so
// that rows run level, and area_output turns each piece back as it goes out. A symbol wholly
// inside goes out as one instance or primitive; one that straddles the outline is cut piece by
// piece in clip_symbol. Nonzero codes from these steps end up as -99 once the undo group is
// closed.
constexpr double kDeg = M_PI / 180.0;
constexpr int16_t kTooManyObjects = 1319;

// Everything an area texture is made of goes out through here: plain objects turned back
// by the angle, or primitives of the associative texture being built.
struct area_output {
    bool assoc;
    double cos_a, sin_a;
    KRO_DD_POINT back(KRO_DD_POINT p) const { return region_turn(p, cos_a, sin_a); }

    // In plain mode `pen` is ignored: the segment takes the pen held in `lines`, so the caller
    // sets lines->pen before the first add. Associative primitives carry their own pen and leave
    // `lines` untouched.
    bool segment(const texture_pen& pen, texture_lineset_builder* lines, KRO_DD_POINT a, KRO_DD_POINT b) const {
        a = back(a), b = back(b);
        if (assoc) return KraAddLinePrimitive(&a, &b, pen.colour, pen.style, pen.weight) == 2;
        return lines->add(a, b);
    }
    bool circle(const texture_pen& pen, KRO_DD_POINT c, int32_t radius) const {
        c = back(c);
        if (assoc) return KraAddCirclePrimitive(&c, radius, pen.colour, pen.style, pen.weight) == 2;
        return texture_make_circle(pen, c, radius) > 0;
    }
    bool arc(const texture_pen& pen, KRO_DD_POINT c, int32_t radius, KRO_DD_POINT s, KRO_DD_POINT e) const {
        c = back(c), s = back(s), e = back(e);
        if (assoc) return KraAddArcPrimitive(&c, &s, &e, radius, pen.colour, pen.style, pen.weight) == 2;
        return texture_make_arc(pen, c, radius, s, e) > 0;
    }
};

// A symbol whose box straddles the outline: its lines, circles and arcs cut at the
// boundary; texts, nodes and other members do not survive there.
int clip_symbol(const region& r, const area_output& out, object_id master, KRO_DD_POINT at, double scale) {
    std::vector<symbol_piece> pieces;
    // The rotation is 0 because the region is already turned; area_output adds the angle on the
    // way out, and passing it here too would turn the pieces twice.
    texture_symbol_pieces(master, at, scale, 0.0, &pieces);
    std::vector<region_segment> kept;
    std::vector<region_arc_piece> arcs;
    texture_lineset_builder lines{};
    for (const symbol_piece& p : pieces) {
        if (p.kind == 1) {
            if (region_clip_segment(r, {p.segment.x1, p.segment.y1}, {p.segment.x2, p.segment.y2}, &kept) != 0)
                return kRegionTooMany;
            // A line set has one pen, so a piece that differs in colour, layer, style or weight
            // closes the set in progress first.
            if (!out.assoc && lines.begun &&
                (lines.pen.colour != p.pen.colour || lines.pen.layer != p.pen.layer ||
                 lines.pen.style != p.pen.style || lines.pen.weight != p.pen.weight)) {
                if (!lines.finish()) return -99;
            }
            if (!lines.begun) lines.pen = p.pen;
            for (const region_segment& s : kept)
                if (!out.segment(p.pen, &lines, {s.x1, s.y1}, {s.x2, s.y2})) return -99;
            continue;
        }
        bool whole = false;
        if (region_clip_circle(r, p.circle, &whole, &arcs) != 0) return kRegionTooMany;
        const KRO_DD_POINT c{p.circle.cx, p.circle.cy};
        if (whole) {
            const bool ok = p.kind == 3 ? out.circle(p.pen, c, p.circle.radius)
                                        : out.arc(p.pen, c, p.circle.radius, {p.circle.sx, p.circle.sy},
                                                  {p.circle.ex, p.circle.ey});
            if (!ok) return -99;
        }
        for (const region_arc_piece& a : arcs)
            if (!out.arc(p.pen, c, p.circle.radius, a.start, a.end)) return -99;
    }
    return lines.finish() ? 0 : -99;
}

}  // namespace

int area_texture_build(const std::vector<object_id>& boundary, object_id master, KRO_DD_POINT origin,
                       KRO_DD_POINT dense) {
    if (cur_settings == nullptr || cur_krd == nullptr) return -99;
    const settings_record* s = cur_settings;
    const int16_t area_mode = s->texture_settings[1], column_random = s->texture_settings[0];
    // Stored in hundredths of a degree, and the scale below in percent: 4500 gives 45.0, 150 gives
    // 1.5.
    const double angle = s->texture_settings[2] / 100.0;
    const double scale = s->texture_settings[3] * 0.01;
    const int32_t spacing = s->texture_value;
    const bool hatch = texture_current_get()->hatch != 0 || master == 0;

    region r = texture_region_of(boundary);
    const double cos_a = std::cos(angle * kDeg), sin_a = std::sin(angle * kDeg);
    if (angle != 0) {
        if (!region_rotate(&r, -angle)) return -99;
        origin = region_turn(origin, cos_a, -sin_a);
        dense = region_turn(dense, cos_a, -sin_a);
    }
    region_index(&r);
    int32_t min_x, min_y, max_x, max_y;
    region_extents(r, &min_x, &min_y, &max_x, &max_y);
    if (min_x > max_x) return 0;

    const area_output out{s->assoc_mode == 1, cos_a, sin_a};
    const texture_pen pen = texture_current_pen();
    const row_pattern pattern{area_mode, spacing, origin, dense};
    undo_begin_group();
    int result = 0;
    if (hatch) {
        texture_lineset_builder lines{};
        lines.pen = pen;
        result = hatch_region(r, pattern, [&](int32_t y, int32_t x1, int32_t x2) {
            return out.segment(pen, &lines, {x1, y}, {x2, y}) ? 0 : -99;
        });
        // finish() stands first in the test so that the line set is closed even after a failed
        // hatch; the earlier result is then kept.
        if (!lines.finish() && result == 0) result = -99;
    } else {
        symbol_measures m{};
        if (!texture_measure_symbol(master, scale, &m)) {
            undo_end_group();
            return -99;
        }
        const int32_t width = m.width(), height = m.height();
        // The step between columns is the distance from the reference point to the symbol's right
        // edge, or from its left edge when that is 0. It must end up at least 1, as it is both a
        // divisor and the loop's step.
        int32_t advance = m.max_x - m.ref_x;
        if (advance == 0) advance = m.ref_x - m.min_x;
        if (advance <= 0) advance = width > 0 ? width : 1;
        const int32_t depth = std::abs(m.min_y - m.ref_y);
        int32_t y0 = texture_row_start(min_y, origin.y, spacing);
        // Row y0 covers y0 - depth to y0 - depth + height. When its top reaches min_y, the row
        // below may reach into the region as well, so the rows start one spacing lower.
        if (depth - height <= y0 - min_y) y0 -= spacing;
        // Finds the column at or left of min_x that is in step with the origin. With min_x 100,
        // origin.x 235 and advance 40, 135 % 40 is 15, giving 115, which is moved back to 75. The
        // 64-bit difference cannot overflow.
        int32_t x0 = static_cast<int32_t>(min_x + (static_cast<int64_t>(origin.x) - min_x) % advance);
        if (x0 > min_x) x0 -= advance;
        texture_random random;
        const int16_t saved_build = cur_krd->definition_build;
        result = texture_rows(pattern, y0, min_y, max_y + depth, max_y, &random, [&](int32_t y) {
            for (int64_t x = x0; x < max_x; x += advance) {
                if (KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES) return 1;
                // A skipped place still takes up its advance, so the columns stay in step. The
                // draw comes before the region test, so places outside use up random numbers too.
                if (column_random != 0 && random.next() >= 16384) continue;
                const int32_t xi = static_cast<int32_t>(x);
                // With a symbol from 0 to 40 and its reference at 10, advance is 30 and width 40:
                // at xi 100 the box runs from 90 to 130.
                const int code = region_box_class(r, xi + advance - width, y - depth, xi + advance, y - depth + height);
                if (code < 0) return code;
                if (code == kRegionOutside) continue;
                if (code == kRegionInside) {
                    const KRO_DD_POINT at = out.back({xi, y});
                    if (out.assoc) {
                        if (KraAddSymbolPrimitive(master, &at, scale, scale, angle) != 2) return -99;
                        continue;
                    }
                    cur_krd->definition_build = 1;
                    const object_id id = sym_insert_instance(master, at.x, at.y, scale, scale, angle, 0);
                    // Put back before the id is tested, so that a failed insertion does not leave
                    // the drawing's flag changed.
                    cur_krd->definition_build = saved_build;
                    if (id <= 0) return -99;
                    undo_log_create(id);
                    KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
                    continue;
                }
                if (const int f = clip_symbol(r, out, master, {xi, y}, scale)) return f;
            }
            return 0;
        });
        cur_krd->definition_build = saved_build;
    }
    undo_end_group();
    if (result == kRegionTooMany) {
        error_box(get_string(kTooManyObjects));
        return -99;
    }
    return result == 0 ? 0 : -99;
}
