// The parts of a dimension: marker symbols, extension lines, dimension and lead lines and
// arcs. In static mode each part is an ordinary object with the dimension pen; in
// associative mode it becomes a primitive of the object being built, and no id is kept.
#include <cmath>
#include <cstring>

#include "api/api_edit.h"
#include "core/dim_setup_record.h"
#include "dimension/dimension.h"
#include "symbols/marker_symbols.h"
#include "display/draw_interface.h"
#include "kro_records.h"
#include "core/drawing_records.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "kra.h"
#include "kro_constants.h"
#include "store/object_header.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

constexpr int32_t kNotFound = -990;

bool no_marker(const dim_setup_record* s) { return std::strcmp(s->marker_symbol, "NULL") == 0; }

bool same_point(KRO_DD_POINT a, KRO_DD_POINT b) { return a.x == b.x && a.y == b.y; }

// A line set through the points with the dimension pen: its id, or 0. The store's
// builders are used directly, with the pen given to them, so that a dimension of many
// parts does not switch the program's current pen (and its status panes) for each one.
int32_t lineset_through(const KRO_DD_POINT* points, int n) {
    const dim_setup_record* s = dim_setup_current();
    settings_record* st = cur_settings;
    const int16_t kept_colour = st->current_color;
    st->current_color = s->dimens_color;
    int32_t id = 0;
    if (lineset_begin(points[0].x, points[0].y, s->dimens_layer, s->dim_line_style, s->dim_line_width, nullptr) == 0) {
        bool added = true;
        for (int i = 1; i < n && added; ++i)
            added = lineset_add_vertex(static_cast<int16_t>(KRO_DRAWTO), points[i].x, points[i].y) != kBuildNone;
        if (added) {
            const object_id got = lineset_end(1, 0);
            id = got > 0 ? got : 0;
        } else {
            lineset_end(0, 0);
        }
    }
    st->current_color = kept_colour;
    if (id > 0) KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return id;
}

void line_primitive(KRO_DD_POINT p, KRO_DD_POINT q) {
    const dim_setup_record* s = dim_setup_current();
    KraAddLinePrimitive(&p, &q, s->dimens_color, s->dim_line_style, s->dim_line_width);
}

}  // namespace

int16_t dim_marker_load() {
    const dim_setup_record* s = dim_setup_current();
    cur_krd->dim_marker_width = 0;
    if (no_marker(s)) return 0;
    // The name is cleaned again here: a setup given by a macro or an old drawing may hold
    // anything, and it must never name a file outside the symbol folder.
    char name[13];
    dim_marker_name_clean(s->marker_symbol, name);
    if (std::strcmp(name, "NULL") == 0) return 0;
    cur_krd->dim_marker_master = dim_symbol_master_load(name);
    if (cur_krd->dim_marker_master == kNotFound) return -99;
    // The probe goes where the markers go: the active layer may be one that takes no
    // objects (layer 0).
    settings_record* st = cur_settings;
    const int16_t kept_layer = st->active_layer;
    st->active_layer = s->dimens_layer;
    undo_off();
    const int32_t probe = dim_symbol_instance(cur_krd->dim_marker_master, {0, 0}, s->marker_scale, 0);
    undo_on();
    st->active_layer = kept_layer;
    if (probe <= 0) return -99;
    object_header* h = nullptr;
    if (obj_get(probe, &h) == 0 && h != nullptr) {
        cur_krd->dim_marker_flip = h->pos_x == h->x1 ? 1 : 0;
        cur_krd->dim_marker_width = static_cast<double>(h->x2) - h->x1;
    }
    obj_remove(probe);
    return 0;
}

int16_t dim_marker_place(KRO_DD_POINT p, double a, int16_t end, int32_t* id) {
    const dim_setup_record* s = dim_setup_current();
    // The id may lie in a packed output record: stored byte by byte.
    const int32_t none = 0;
    std::memcpy(id, &none, 4);
    if (no_marker(s)) return 0;
    if (cur_krd->dim_marker_master == kNotFound) return -99;
    if (cur_krd->dim_marker_master == 0 && dim_marker_load() != 0) return -99;
    if (end == kEndSecond && cur_krd->dim_marker_flip == 1) a += 180;
    if (a < 0) a += 360;
    if (a > 360) a -= 360;
    KRO_SYMSAVE& last = cur_krd->dim_last_symbol;
    if (cur_krd->dim_chain.mode >= 2 && last.x == p.x && last.y == p.y && last.angle == a && last.scale == s->marker_scale)
        return 0;
    settings_record* st = cur_settings;
    const int16_t kept_layer = st->active_layer, kept_colour = st->current_color;
    st->active_layer = s->dimens_layer;
    st->current_color = s->dimens_color;
    int32_t made = 0;
    if (dim_assoc_mode())
        KraAddSymbolPrimitive(cur_krd->dim_marker_master, &p, s->marker_scale, s->marker_scale, a);
    else
        made = dim_symbol_instance(cur_krd->dim_marker_master, p, s->marker_scale, a);
    st->active_layer = kept_layer;
    st->current_color = kept_colour;
    if (cur_krd->dim_chain.mode != 0) last = {p.x, p.y, a, s->marker_scale};
    if (made == kNotFound) return -99;
    const int32_t placed = made > 0 ? made : 0;
    std::memcpy(id, &placed, 4);
    // Placed without drawing: the marker shows now, with the rest of its dimension.
    if (placed > 0) KroEditDraw(placed, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return 0;
}

int32_t dim_extension_line(int16_t mode, KRO_DD_POINT m, KRO_DD_POINT d) {
    if (same_point(m, d)) return 0;
    const dim_setup_record* s = dim_setup_current();
    const double a = seg_angle_deg(m.x, m.y, d.x, d.y);
    KRO_DD_POINT start = m;
    if (mode == 0 || mode == 2)
        start = point_at_angle(m, a, s->extens_offset);
    else if (mode == 4)
        start = point_at_angle(d, a + 180, s->length_fix_ext);
    return dim_line_emit(start, point_at_angle(d, a, s->extens_extens));
}

int32_t dim_line_emit(KRO_DD_POINT p, KRO_DD_POINT q) {
    if (dim_assoc_mode()) {
        line_primitive(p, q);
        return 0;
    }
    const KRO_DD_POINT points[2] = {p, q};
    return lineset_through(points, 2);
}

int32_t dim_lead_line_emit(KRO_DD_POINT t, KRO_DD_POINT e, int16_t end, const KRO_DIM_LTEXT* block, double lead,
                           double text_angle) {
    const dim_setup_record* s = dim_setup_current();
    const double half = (static_cast<double>(block->ext2.x) - block->ext1.x) / 2;
    const double forward = end == kEndFirst ? text_angle : text_angle + 180;
    const KRO_DD_POINT start = point_at_angle(t, forward, half);
    KRO_DD_POINT points[3] = {start, e, e};
    int n = 2;
    if (text_angle == 0 && std::fabs(lead) > 15) {
        points[1] = point_at_angle(start, forward, s->leader_length);
        n = 3;
    }
    if (dim_assoc_mode()) {
        for (int i = 0; i + 1 < n; ++i) line_primitive(points[i], points[i + 1]);
        return 0;
    }
    return lineset_through(points, n);
}

int32_t dim_arc_emit(KRO_DD_POINT c, KRO_DD_POINT a, KRO_DD_POINT b, int32_t radius) {
    if (std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y) < 1.5) return 0;
    const dim_setup_record* s = dim_setup_current();
    if (dim_assoc_mode()) {
        KraAddArcPrimitive(&c, &a, &b, radius, 0, 0, 0);
        return 0;
    }
    uint8_t data[sizeof(arc_data)];
    arc_data_write({radius, a.x, a.y, b.x, b.y}, data);
    app->current_point[0] = c.x;
    app->current_point[1] = c.y;
    app->current_point[2] = 0;
    int32_t temp = 0;
    if (obj_begin_checked(KIND_ARC, s->dimens_layer, 0, &temp) != 0) return 0;
    object_header* h = nullptr;
    if (obj_get(temp, &h) == 0 && h != nullptr) {
        h->color = s->dimens_color;
        h->style = s->dim_line_style;
        h->weight = s->dim_line_width;
    }
    object_id id = 0;
    if (obj_add_data(temp, data, sizeof data) != static_cast<int>(sizeof data) || obj_end_and_draw(temp, &id, 1, 0) != 0 ||
        id <= 0) {
        obj_end_and_draw(temp, &id, 0, 0);
        return 0;
    }
    undo_log_create(id);
    // The commit does not draw: the arc shows now, as the dimension's lines do, and not
    // only at the next redraw.
    KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return id;
}

void dim_part_delete(int32_t id, bool erase) {
    if (id <= 0) return;
    if (erase) KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    // Setting the flag logs the deletion for undo: logged a second time, Redo would meet
    // an object already deleted and refuse the rest of the step.
    obj_set_flag(id, OBJ_DELETED, 1);
}

void dim_part_restore(int32_t id) {
    if (id <= 0) return;
    obj_set_flag(id, OBJ_DELETED, 0);
    KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
}

int16_t dim_parts_delete_linear(KRO_LINEAR_OBJS* o) {
    int32_t* ids[10] = {&o->extent_line1, &o->extent_line2, &o->dimension_line1, &o->dimension_line2, &o->symbol_1,
                        &o->symbol_2, &o->text, &o->text_a, &o->text_b, &o->text_c};
    bool any = false;
    for (int32_t* id : ids) {
        if (*id == 0) continue;
        dim_part_delete(*id, true);
        *id = 0;
        any = true;
    }
    return any ? 0 : -99;
}
