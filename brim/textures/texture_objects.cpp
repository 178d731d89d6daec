// The drawing side of the texture generators.
#include "textures/texture_objects.h"

#include <cmath>
#include <cstring>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "display/draw_interface.h"
#include "kro_constants.h"
#include "store/builders.h"
#include "store/object_header.h"
#include "store/osl_interface.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "store/vertex_layout.h"

namespace {

// The current pen set for a call and put back afterwards: builders take the drawing's.
struct pen_scope {
    int16_t layer, colour, style, weight;
    // Meant to live as a local object: the destructor then puts the four values back on each
    // return, early ones included. cur_settings must not be null.
    explicit pen_scope(const texture_pen& p) {
        settings_record* s = cur_settings;
        layer = s->active_layer, colour = s->current_color, style = s->current_style, weight = s->current_weight;
        s->active_layer = p.layer, s->current_color = p.colour, s->current_style = p.style,
        s->current_weight = p.weight;
    }
    ~pen_scope() {
        settings_record* s = cur_settings;
        s->active_layer = layer, s->current_color = colour, s->current_style = style, s->current_weight = weight;
    }
};

// Gives the new object's id, or 0 when any step fails. The current point is set before the object
// is begun, and the creation is logged for undo only once the id is known to be valid.
object_id write_record(const texture_pen& pen, int kind, KRO_DD_POINT ref, const void* data, int bytes) {
    pen_scope scope(pen);
    app->current_point[0] = ref.x;
    app->current_point[1] = ref.y;
    app->current_point[2] = 0;
    int32_t t = 0;
    if (obj_begin_checked(kind, pen.layer, 0, &t) != 0) return 0;
    if (obj_append_data(t, data, bytes) != 0) {
        // A begun object is closed even though its data could not be added.
        obj_end(t, 0, 0, 0);
        return 0;
    }
    object_id id = 0;
    if (obj_end_and_draw(t, &id, 1, 0) != 0 || id <= 0) return 0;
    undo_log_create(id);
    return id;
}

texture_pen pen_of(const object_header* h) { return {h->layer, h->color, h->style, h->weight}; }

void pieces_of(object_id master, double ox, double oy, double scale, double angle, int depth,
               std::vector<symbol_piece>* out) {
    object_header* m = nullptr;
    // The depth limit ends the recursion for symbols nested too deeply or containing themselves.
    // Pieces collected up to then stay in the list.
    if (depth > kSymMaxNesting || obj_get(master, &m) != 0) return;
    const int32_t* raw = nullptr;
    const int n = obj_member_list(m, &raw);
    // The ids are copied out first, so the loop does not lean on raw while obj_get fetches other
    // objects. A count of 0 or less gives an empty list.
    std::vector<object_id> ids(raw, raw + (n > 0 ? n : 0));
    const double ca = std::cos(angle * M_PI / 180.0), sa = std::sin(angle * M_PI / 180.0);
    auto at = [&](double x, double y) {
        // A point is scaled, turned anticlockwise and then moved. With scale 2, angle 90 and
        // origin (100, 100), the point (10, 0) lands on (100, 120).
        const double u = x * scale, v = y * scale;
        return KRO_DD_POINT{static_cast<int32_t>(std::lround(ox + u * ca - v * sa)),
                            static_cast<int32_t>(std::lround(oy + u * sa + v * ca))};
    };
    for (object_id id : ids) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) continue;
        const uint8_t* d = obj_data(h);
        if (h->type == KIND_LINESET) {
            int32_t px = 0, py = 0, x = 0, y = 0;
            int16_t pen = 0;
            for (int v = 1; lineset_get_vertex(h, v, &x, &y, &pen) == 0; ++v) {
                // The first vertex only gives a start, and pen 1 moves without drawing. Every
                // drawn stretch becomes a piece of its own, so that cut_pieces can clip each one
                // separately.
                if (v > 1 && pen != 1) {
                    const KRO_DD_POINT a = at(px, py), b = at(x, y);
                    out->push_back({1, pen_of(h), {a.x, a.y, b.x, b.y}, {}});
                }
                px = x, py = y;
            }
        } else if (h->type == KIND_CIRCLE || h->type == KIND_ARC) {
            const KRO_DD_POINT c = at(h->pos_x, h->pos_y);
            const int32_t r = static_cast<int32_t>(std::lround(read_i32(d) * scale));
            symbol_piece p{h->type, pen_of(h), {}, region_circle_make(c.x, c.y, r)};
            if (h->type == KIND_ARC) {
                // The data of an arc is the radius followed by the start and end points, the order
                // in which texture_make_arc writes it.
                const KRO_DD_POINT s = at(read_i32(d + 4), read_i32(d + 8)), e = at(read_i32(d + 12), read_i32(d + 16));
                p.circle = region_arc_make(c.x, c.y, r, s.x, s.y, e.x, e.y);
            }
            out->push_back(p);
        } else if (h->type == KIND_SYMBOL || h->type == KIND_GROUP) {
            // A nested instance: its own scale and position (rotation is not followed).
            double sx;
            std::memcpy(&sx, d, 8);
            const KRO_DD_POINT o = at(h->pos_x, h->pos_y);
            // Scales multiply on the way down: an instance at 0.5 inside a symbol drawn at 2 comes
            // out at 1.
            pieces_of(instance_master(h), o.x, o.y, scale * sx, angle, depth + 1, out);
        }
    }
}

}  // namespace

texture_pen texture_current_pen() {
    const settings_record* s = cur_settings;
    return {s->active_layer, s->current_color, s->current_style, s->current_weight};
}

// A null list gives no ids, the same as an empty one, and KroObjTexture treats both as an error.
// The scan has to be started afresh before the first read.
std::vector<object_id> texture_list_ids(osl* list) {
    std::vector<object_id> ids;
    if (list == nullptr) return ids;
    KroOslScanInit(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (KroOslScan(list, &id, &vcount) == KRO_OK) ids.push_back(id);
    return ids;
}

region texture_region_of(const std::vector<object_id>& ids) {
    region r;
    for (object_id id : ids) {
        object_header* h = nullptr;
        // Objects that cannot be fetched, and kinds other than line sets, circles and arcs, add
        // nothing to the region and raise no error.
        if (obj_get(id, &h) != 0) continue;
        if (h->type == KIND_LINESET) {
            std::vector<KRO_DD_POINT> pts;
            std::vector<int16_t> pens;
            int32_t x = 0, y = 0;
            int16_t pen = 0;
            for (int v = 1; lineset_get_vertex(h, v, &x, &y, &pen) == 0; ++v) {
                pts.push_back({x, y});
                pens.push_back(pen);
            }
            // The circle and arc branches below check the record's length before reading: 4 bytes
            // for a radius, 20 for a radius and two points.
            r.linesets.push_back(region_lineset_from(pts, pens));
        } else if (h->type == KIND_CIRCLE && h->bytecn >= kObjHeaderBytes + 4) {
            r.circles.push_back(region_circle_make(h->pos_x, h->pos_y, read_i32(obj_data(h))));
        } else if (h->type == KIND_ARC && h->bytecn >= kObjHeaderBytes + 20) {
            const uint8_t* d = obj_data(h);
            r.circles.push_back(region_arc_make(h->pos_x, h->pos_y, read_i32(d), read_i32(d + 4), read_i32(d + 8),
                                                read_i32(d + 12), read_i32(d + 16)));
        }
    }
    return r;
}

// Chains segments into one line set. If a is where the last segment ended, only b is added;
// otherwise a vertex with pen 1 jumps to a first. After (0,0)-(10,0), the segment (10,0)-(10,5)
// adds one vertex and (20,0)-(30,0) adds two. The pen field must be set before the first call.
bool texture_lineset_builder::add(KRO_DD_POINT a, KRO_DD_POINT b) {
    pen_scope scope(pen);
    if (!begun) {
        if (lineset_begin(a.x, a.y, pen.layer, pen.style, pen.weight, nullptr) != 0) return false;
        begun = true;
    } else if (a.x != last_x || a.y != last_y) {
        const object_id got = lineset_add_vertex(1, a.x, a.y);
        if (got == kBuildNone) return false;
        if (got > 0) made.push_back(got);
    }
    // A segment of no length adds no second vertex.
    if (b.x != a.x || b.y != a.y) {
        const object_id got = lineset_add_vertex(2, b.x, b.y);
        // kBuildNone is a failure here, while a positive result is the id of an object and is
        // noted with the others.
        if (got == kBuildNone) return false;
        if (got > 0) made.push_back(got);
    }
    last_x = b.x, last_y = b.y;
    return true;
}

bool texture_lineset_builder::finish() {
    // Calling this with nothing open is harmless and succeeds. made is not emptied by it, so a
    // caller that goes on using the builder clears the list itself.
    if (!begun) return true;
    pen_scope scope(pen);
    begun = false;
    const object_id got = lineset_end(1, 0);
    if (got > 0) made.push_back(got);
    for (object_id id : made) KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return got > 0 || got == kBuildNone || got == 0 || !made.empty();
}

object_id texture_make_arc(const texture_pen& pen, KRO_DD_POINT centre, int32_t radius, KRO_DD_POINT start,
                           KRO_DD_POINT end) {
    const int32_t data[5] = {radius, start.x, start.y, end.x, end.y};
    return write_record(pen, KIND_ARC, centre, data, sizeof data);
}

object_id texture_make_circle(const texture_pen& pen, KRO_DD_POINT centre, int32_t radius) {
    return write_record(pen, KIND_CIRCLE, centre, &radius, sizeof radius);
}

// Inserts a trial instance at (0, 0) without rotation, reads its extents and reference point, and
// removes it again. Undo is off for the whole of that, so neither step is logged.
bool texture_measure_symbol(object_id master, double scale, symbol_measures* out) {
    const int16_t saved = cur_krd->definition_build;
    cur_krd->definition_build = 1;
    undo_off();
    const object_id probe = sym_insert_instance(master, 0, 0, scale, scale, 0.0, 0);
    object_header* h = nullptr;
    const bool ok = probe > 0 && obj_get(probe, &h) == 0;
    // The header is read before the trial instance is removed, since h refers to that object.
    if (ok) *out = {h->x1, h->y1, h->x2, h->y2, h->pos_x, h->pos_y};
    if (probe > 0) obj_remove(probe);
    // Undo and the build flag are put back whether or not the measuring worked.
    undo_on();
    cur_krd->definition_build = saved;
    return ok;
}

void texture_symbol_pieces(object_id master, KRO_DD_POINT at, double scale, double angle,
                           std::vector<symbol_piece>* out) {
    out->clear();
    // The cut pieces stand where whole instances would: in the drawing's units.
    object_header* m = nullptr;
    // An unknown master leaves the list empty, as it has already been cleared.
    if (obj_get(master, &m) != 0) return;
    pieces_of(master, at.x, at.y, scale * sym_unit_scale(m), angle, 0, out);
}
