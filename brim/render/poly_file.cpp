// Polygon decomposition of the 3D objects of the current view, and the polygon file.
#include "render/poly_file.h"

#include <cmath>
#include <cstdio>

#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "core/layer_entry.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "core/wait_cursor.h"
#include "display/proj3d.h"
#include "display/scan3d.h"
#include "geometry/geo3d.h"
#include "geometry/xform_stack.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/object_header.h"
#include "store/reference.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/vertex_layout.h"

namespace {

// Turns the 3D line sets and faces of the current view into polygons in view coordinates and
// writes them to a scratch file. A driver writes an empty head, resets the box in g_pass and walks
// the reference drawings, then the drawing itself. obj3d_write_polygons sends a line set or face
// to write_one and an instance to write_instance, which recurses into the master's members under a
// pushed transform. write_one projects and clips the outline, fills in the record and appends it.
// The functions share g_pass, whose counter, box and colour marks must be set up before the walk
// begins.
render_pass g_pass;

constexpr int kMsgHoles = 6510, kMsgMemory = 6511, kMsgDisk = 6512, kMsgScanning = 6515, kMsgComponents = 6516;

// Projection 0 is the perspective view; with no view at all the code takes the parallel path.
bool perspective_view() { return cur_krv != nullptr && cur_krv->projection == 0; }

// Needs at least one point, since the first seeds both bounds; a true result from
// polygon_from_points guarantees it. The same bounds widen the box of the whole pass, so this runs
// once the coordinates are final and before the record is written.
void put_polygon_extents(polygon& p) {
    const int n = p.rec.count;
    const std::vector<double>* arrays[3] = {&p.x, &p.y, &p.d};
    for (int k = 0; k < 3; ++k) {
        double lo = (*arrays[k])[0], hi = lo;
        for (int i = 1; i < n; ++i) lo = std::min(lo, (*arrays[k])[i]), hi = std::max(hi, (*arrays[k])[i]);
        p.rec.min[k] = lo, p.rec.max[k] = hi;
        g_pass.min[k] = std::min(double(g_pass.min[k]), lo);
        g_pass.max[k] = std::max(double(g_pass.max[k]), hi);
    }
}

// Distance from a point to the line through a and b (to a when they coincide).
double line_distance(double px, double py, double ax, double ay, double bx, double by) {
    // t tells how far along a to b the foot of the perpendicular falls, and it is not limited to
    // 0..1, so the line goes on beyond both ends. For the point (3, 4) and the line (0, 0) to (10,
    // 0), t is 30 / 100 = 0.3, the foot is (3, 0) and the distance 4.
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    if (len2 == 0) return std::hypot(px - ax, py - ay);
    const double t = ((px - ax) * dx + (py - ay) * dy) / len2;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The box starts inside out, with the minimum at the upper world limit and the maximum at the
// lower, so that the first polygon within the limits sets both. The depth borrows the x limits.
// When no polygon is written the box stays inverted.
void reset_extents() {
    int32_t lo_x, lo_y, hi_x, hi_y;
    ctx_world_limits(&lo_x, &lo_y, &hi_x, &hi_y);
    g_pass.min[0] = hi_x, g_pass.min[2] = hi_x, g_pass.max[0] = lo_x, g_pass.max[2] = lo_x;
    g_pass.min[1] = hi_y, g_pass.max[1] = lo_y;
}

void show_scanning(int32_t written) {
    if (written != 1 && written % 100 != 0) return;
    char text[160];
    std::snprintf(text, sizeof text, "%s %ld", get_string(kMsgScanning), long(written));
    status_msg(text);
}

// The points of a line set or face record, placed by the instance transforms.
void record_points(const object_header* r, std::vector<std::array<int32_t, 3>>& pts, std::vector<int16_t>& pens,
                   bool* pen_flags) {
    const bool face = r->type == kKindFace3d;
    vertex_layout v;
    pts.clear(), pens.clear();
    *pen_flags = false;
    // Without a layout both lists stay empty, which write_one takes as nothing to write.
    if (!(face ? face3d_layout_of(r, &v) : lineset_layout_of(r, &v))) return;
    if (!face) {
        // A leading value of 0 or -1 means that the line set is drawn without a break, with pen 2
        // at each vertex; above 0 or below -1 the pens come from vertex_pen.
        const int16_t f = read_i16(obj_data(r) + 2);
        *pen_flags = f > 0 || f < -1;
    }
    // Takes 64-bit sums, since a position plus an offset may leave the 32-bit range, and clamps
    // them before narrowing. Inside an instance the point is still in the master's coordinates, so
    // the transform stack has to place it.
    auto place = [&](int64_t x, int64_t y, int64_t z) {
        std::array<int32_t, 3> at{int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                                  int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)),
                                  int32_t(std::clamp<int64_t>(z, INT32_MIN, INT32_MAX))};
        if (g_pass.nesting > 0) {
            int32_t out[3];
            xf3_transform_point(at.data(), out);
            at = {out[0], out[1], out[2]};
        }
        return at;
    };
    // The record's position is itself the first vertex, so an outline has v.count + 1 points. The
    // offsets are measured from that position, not from the vertex before.
    pts.push_back(place(r->pos_x, r->pos_y, r->pos_z));
    pens.push_back(1);
    for (int i = 0; i < v.count; ++i) {
        int32_t d[3];
        vertex_offsets(v, i, &d[0], &d[1], &d[2]);
        pts.push_back(place(int64_t{r->pos_x} + d[0], int64_t{r->pos_y} + d[1], int64_t{r->pos_z} + d[2]));
        pens.push_back(*pen_flags ? vertex_pen(v, i) : 2);
    }
}

int write_one(const object_header* r, scratch_file& f) {
    std::vector<std::array<int32_t, 3>> pts;
    std::vector<int16_t> pens;
    bool pen_flags = false;
    record_points(r, pts, pens, &pen_flags);
    if (pts.empty()) return 0;
    const bool face = r->type == kKindFace3d;
    polygon p;
    // Counted before the outline is known to be visible and taken back when nothing of it is left,
    // so that counter - 1 stays the number of polygons written.
    ++g_pass.counter;
    if (!polygon_from_points(pts, pen_flags ? &pens : nullptr, face, p)) {
        --g_pass.counter;
        return 0;
    }
    const layer_entry* l =
        (cur_krd != nullptr && cur_krd->layers != nullptr && r->layer >= 0 && r->layer < 256) ? &cur_krd->layers[r->layer]
                                                                                            : nullptr;
    p.rec.layer = r->layer;
    // A layer style of 0 or more and a layer colour above 0 override the object's own. A colour
    // outside 1..255 becomes 1, which also keeps the index into colour_used in range: layer colour
    // 0 with object colour 300 gives 1.
    p.rec.style = (l != nullptr && l->style >= 0) ? l->style : r->style;
    int16_t colour = (l != nullptr && l->color > 0) ? l->color : r->color;
    if (colour <= 0 || colour > 255) colour = 1;
    p.rec.colour = colour;
    p.rec.kind = r->type;
    p.rec.face_type = face ? read_i16(obj_data(r) + 2) : 0;
    put_polygon_extents(p);
    g_pass.colour_used[colour] = 1;
    if (!polygon_write(f, p)) {
        error_box(get_string(kMsgDisk));
        return -99;
    }
    show_scanning(g_pass.counter - 1);
    return 0;
}

// Layer visibility matters here when symbol_redraw is 1. A nested instance then passes whatever
// its layer, because its members are tested in turn when it is expanded.
bool member_shown(const object_header* m) {
    if (cur_krd->symbol_redraw != 1) return true;
    if (m->type == KIND_SYMBOL_3D || m->type == KIND_GROUP_3D) return true;
    return m->layer >= 0 && m->layer < 256 && cur_krd->layers[m->layer].visible;
}

int write_instance(const object_header* r, scratch_file& f) {
    // The data must hold six doubles and, at byte 48, the master's id: 52 bytes. The nesting limit
    // also ends the recursion when a master contains itself.
    if (r->bytecn < kObjHeaderBytes + 52 || g_pass.nesting >= 16) return 0;
    const uint8_t* d = obj_data(r);
    double v[6];
    for (int i = 0; i < 6; ++i) std::memcpy(&v[i], d + 8 * i, 8);
    object_header* master = nullptr;
    if (obj_get(read_i32(d + 48), &master) != 0 || master == nullptr) return 0;
    const xform3d_placement placement{v[0], v[1], v[2], v[3], v[4], v[5], r->pos_x, r->pos_y, r->pos_z};
    // A successful push has to be matched by the pop at the end, together with the nesting count,
    // so the member loop leaves by break and not by return.
    if (xf3_stack_push_instance(&placement) != 0) return 0;
    ++g_pass.nesting;
    // The member list lives in the master, which later lookups may move: keep a copy.
    const int32_t* ids = nullptr;
    const int count = obj_member_list(master, &ids);
    const std::vector<int32_t> members(ids, ids + std::max(count, 0));
    int result = 0;
    for (int32_t id : members) {
        object_header* m = nullptr;
        // A member that cannot be fetched ends this instance but not the walk, because result is
        // still 0.
        if (obj_get(id, &m) != 0 || m == nullptr) break;
        if (!member_shown(m)) continue;
        if ((result = obj3d_write_polygons(m, f)) != 0) break;
    }
    --g_pass.nesting;
    xf3_stack_pop();
    return result;
}

// Rejects by the record's box before any vertex is read. The window test is for parallel views; in
// perspective, polygon_from_points clips to the view volume instead. A box that just touches the
// window is kept.
bool pretest(const object_header* r) {
    const int32_t extents[6] = {r->x1, r->y1, r->x2, r->y2, r->z1, r->z2};
    if (!perspective_view()) {
        int32_t lo[2], hi[2];
        if (!obj3d_view_extents(r, lo, hi)) return false;
        const int32_t* w = cur_krv->world;
        if (hi[0] < w[kWorldLeft] || lo[0] > w[kWorldRight] || hi[1] < w[kWorldBottom] || lo[1] > w[kWorldTop])
            return false;
    }
    return geo_extents_in_clip_box(extents) != 0;
}

// Walks the reference drawings' and the drawing's own objects; -1 when Esc stopped it.
int walk_all(scratch_file& f) {
    // The display filter and the wait cursor are undone after the loops, so Esc and failures must
    // leave by break.
    walk_filter_displayed(1);
    cursor_wait_begin();
    int result = 0;
    object_header* r = nullptr;
    for (int pass = 0; pass < 2 && result == 0; ++pass) {
        app->walk_restart = 1;
        for (;;) {
            const int got = pass == 0 ? ref_walk_next(&r, 1) : obj_walk_next(&r, 0);
            if (got != 0 || r == nullptr) break;
            if (KroAbort(int16_t(KRO_TRUE)) == KRO_YES) {
                result = -1;
                break;
            }
            if (obj3d_write_polygons(r, f) != 0) {
                result = -99;
                break;
            }
        }
    }
    cursor_wait_end();
    walk_filter_displayed(0);
    return result;
}

void show_components() {
    char text[160];
    std::snprintf(text, sizeof text, "%ld %s", long(g_pass.counter - 1), get_string(kMsgComponents));
    status_msg(text);
}

}  // namespace

render_pass& render_pass_state() { return g_pass; }

bool poly_head_write(scratch_file& f, const poly_head& h) {
    uint8_t b[kPolyHeadBytes] = {};
    le_out o{b};
    o.i32(h.count), o.i16(h.holes);
    return scratch_write(f, b, sizeof b);
}
bool poly_head_read(scratch_file& f, poly_head& h) {
    uint8_t b[kPolyHeadBytes];
    if (!scratch_read(f, b, sizeof b)) return false;
    le_in i{b};
    h.count = i.i32(), h.holes = i.i16();
    return true;
}

bool polygon_write(scratch_file& f, const polygon& p) {
    const size_t n = size_t(p.rec.count);
    // A point takes 25 bytes: three doubles and a flag. The arrays are stored whole, one after the
    // other, so for 4 points x begins right after the record, y 32 bytes later, d at 64 and the
    // flags at 96, 100 bytes in all.
    std::vector<uint8_t> b(kPolyRecBytes + n * 25);
    poly_rec_put(p.rec, b.data());
    le_out o{b.data() + kPolyRecBytes};
    for (const std::vector<double>* a : {&p.x, &p.y, &p.d})
        for (size_t i = 0; i < n; ++i) o.f64((*a)[i]);
    o.bytes(p.flags.data(), n);
    return scratch_write(f, b.data(), b.size());
}

bool polygon_read(scratch_file& f, polygon& p) {
    uint8_t head[kPolyRecBytes];
    if (!scratch_read(f, head, sizeof head)) return false;
    poly_rec_get(head, p.rec);
    // The count sizes the arrays, so a negative one is refused before it turns into a huge size_t.
    // A count of 0 is accepted and reads nothing more.
    if (p.rec.count < 0) return false;
    const size_t n = size_t(p.rec.count);
    std::vector<uint8_t> b(n * 25);
    if (n > 0 && !scratch_read(f, b.data(), b.size())) return false;
    le_in i{b.data()};
    for (std::vector<double>* a : {&p.x, &p.y, &p.d}) {
        a->resize(n);
        for (size_t k = 0; k < n; ++k) (*a)[k] = i.f64();
    }
    p.flags.resize(n);
    i.bytes(p.flags.data(), n);
    return true;
}

int view_point_homogeneous(const double point[3], double out[4]) {
    const krv* v = cur_krv;
    if (v == nullptr) {
        out[0] = point[0], out[1] = point[1], out[2] = point[2], out[3] = 1;
        return 0;
    }
    const int32_t* origin = v->projection == 0 ? v->eye : v->focal;
    const double p[4] = {point[0] - origin[0], point[1] - origin[1], point[2] - origin[2], 1.0};
    if (v->projection == 0) {
        mat4_transform_row(p, &v->combined[0][0], out);
        return 0;
    }
    double xy[2];
    mat4_project_xy(p, &v->combined[0][0], xy);
    out[0] = xy[0], out[1] = xy[1];
    // The depth is the dot product of the offset from the focal point with the third column of the
    // orientation. w is 1, as a parallel view needs no divide.
    out[2] = p[0] * v->orient[0][2] + p[1] * v->orient[1][2] + p[2] * v->orient[2][2];
    out[3] = 1.0;
    return 0;
}

void view_perspective_divide(double point[4]) {
    const double k = cur_krv != nullptr ? cur_krv->perspective_half_size : 1.0;
    // A w of 0 has no projection, so the point is left as it is. Otherwise x, y and the depth are
    // scaled and w is kept: a half size of 500 and a w of 2000 give 0.25, so x = 800 becomes 200.
    if (point[3] == 0) return;
    const double f = k / point[3];
    point[0] *= f, point[1] *= f, point[2] *= f;
}

view_frame view_frame_current() {
    view_frame f;
    const krv* v = cur_krv;
    if (v == nullptr || v->projection != 0) return f;
    f.perspective = 1;
    f.P = v->proj[2][2], f.Q = v->proj[2][3], f.R = v->proj[3][2], f.D = v->perspective_half_size;
    return f;
}

bool polygon_from_points(const std::vector<std::array<int32_t, 3>>& points, const std::vector<int16_t>* pens,
                         bool face, polygon& out) {
    // Repeated points add nothing to the outline.
    std::vector<std::array<double, 4>> h;
    std::vector<int16_t> pen;
    for (size_t i = 0; i < points.size(); ++i) {
        // Compares with the point just before, so an outline that ends where it began keeps its
        // last point.
        if (i > 0 && points[i] == points[i - 1]) continue;
        const double p[3] = {double(points[i][0]), double(points[i][1]), double(points[i][2])};
        std::array<double, 4> q;
        view_point_homogeneous(p, q.data());
        h.push_back(q);
        pen.push_back(pens != nullptr ? (*pens)[i] : 2);
    }
    const int n = int(h.size());
    out.rec.count = 0;
    if (n == 0) return false;
    out.rec.count = int16_t(n);
    if (!perspective_view()) {
        // flags[i] belongs to the edge that ends at point i, so flags[0] stands for the closing
        // edge from the last point to the first. A face has that edge and keeps 2; a line set does
        // not and gets 0.
        out.x.resize(n), out.y.resize(n), out.d.resize(n), out.flags.assign(n, 2);
        for (int i = 0; i < n; ++i) {
            out.x[i] = h[i][0], out.y[i] = h[i][1], out.d[i] = h[i][2];
            // A move of the pen is a gap in the line set, not an edge of it.
            if (i > 0 && pen[i] == 1) out.flags[i] = 1;
        }
        if (!face) out.flags[0] = 0;
        return true;
    }
    // The projected outline before clipping: the object's own edges.
    struct seg {
        double ax, ay, bx, by;
    };
    std::vector<seg> own;
    // Each edge's visible part: an edge reaching behind the eye has no projection of
    // its own, only of what lies in the view volume.
    for (int i = 1; i <= n; ++i) {
        if (i == n && !face) break;
        const int a = i - 1, b = i % n;
        if (i < n && pen[i] == 1) continue;
        // Works on copies, because the divide changes the ends in place while h is still needed
        // for the next edge and for the polygon itself.
        double pa[4] = {h[a][0], h[a][1], h[a][2], h[a][3]};
        double pb[4] = {h[b][0], h[b][1], h[b][2], h[b][3]};
        if (homog_clip_segment(pa, pb) != 0) continue;
        view_perspective_divide(pa);
        view_perspective_divide(pb);
        own.push_back(seg{pa[0], pa[1], pb[0], pb[1]});
    }
    std::vector<double> x(n), y(n), z(n), w(n);
    for (int i = 0; i < n; ++i) x[i] = h[i][0], y[i] = h[i][1], z[i] = h[i][2], w[i] = h[i][3];
    int16_t count = int16_t(n);
    for (int16_t plane = 0; plane < kPlaneCount && count > 0; ++plane) {
        // Clipping against a plane can add points, and the result comes back in the same arrays,
        // so they are grown before each plane: 4 points get room for 10.
        const size_t room = size_t(count) * 2 + 2;
        x.resize(room), y.resize(room), z.resize(room), w.resize(room);
        poly_clip_plane(x.data(), y.data(), z.data(), w.data(), &count, plane);
    }
    if (count <= 0) {
        out.rec.count = 0;
        return false;
    }
    out.rec.count = count;
    out.x.resize(count), out.y.resize(count), out.d.resize(count), out.flags.assign(count, 1);
    for (int i = 0; i < count; ++i) {
        // The divide comes after clipping, since points behind the eye have a meaningless
        // projection and must be cut off first.
        double q[4] = {x[i], y[i], z[i], w[i]};
        view_perspective_divide(q);
        out.x[i] = q[0], out.y[i] = q[1], out.d[i] = q[2];
    }
    // Clipping does not tell which edges are original, so they are recognised by place: a midpoint
    // less than 2 units from the line through one of the object's own edges makes the flag 2.
    // Other edges, such as cuts along the view volume, stay 1. Ends at x = 0 and x = 101 give the
    // midpoint 51 after rounding.
    for (int i = 0; i < count; ++i) {
        const int a = (i + count - 1) % count;
        const double mx = std::round((std::round(out.x[a]) + std::round(out.x[i])) / 2.0);
        const double my = std::round((std::round(out.y[a]) + std::round(out.y[i])) / 2.0);
        for (const seg& s : own) {
            if (line_distance(mx, my, s.ax, s.ay, s.bx, s.by) < 2.0) {
                out.flags[i] = 2;
                break;
            }
        }
    }
    return true;
}

int obj3d_write_polygons(const object_header* r, scratch_file& f) {
    if (r == nullptr || cur_krv == nullptr) return 0;
    // The box is tested for top-level objects alone: a member's box is in its master's coordinates
    // and would be compared with the wrong place.
    if (g_pass.nesting == 0 && (r->type == kKindLineset3d || r->type == kKindFace3d || r->type == KIND_SYMBOL_3D ||
                                r->type == KIND_GROUP_3D) &&
        !pretest(r))
        return 0;
    switch (r->type) {
        case kKindLineset3d:
        case kKindFace3d:
            return write_one(r, f);
        case KIND_SYMBOL_3D:
        case KIND_GROUP_3D:
            return write_instance(r, f);
        default:
            return 0;
    }
}

int polyfile_write_hidden(scratch_file& f, poly_head& head) {
    g_pass.counter = 1;
    const int16_t holes = yes_no_box(get_string(kMsgHoles), 1) ? 1 : 0;
    // Holds the place of the head, so that the polygons land behind it. The count is known after
    // the walk, and the caller then writes the real head.
    if (!scratch_seek(f, 0) || !poly_head_write(f, poly_head{})) {
        error_box(get_string(kMsgDisk));
        return -99;
    }
    reset_extents();
    const int walked = walk_all(f);
    // Esc and a failure give the same result here, while shading tells them apart.
    if (walked != 0) return -99;
    show_components();
    head.count = g_pass.counter - 1;
    head.holes = holes;
    return 0;
}

int polyfile_write_shade(scratch_file& f, int16_t holes) {
    g_pass.counter = 1;
    if (!scratch_seek(f, 0) || !poly_head_write(f, poly_head{})) {
        error_box(get_string(kMsgDisk));
        return -99;
    }
    reset_extents();
    const int walked = walk_all(f);
    if (walked == -1) return -98;
    if (walked != 0) return -99;
    show_components();
    // With the count known, the head goes over the placeholder. The flush brings out a write error
    // while it can still be reported, and the last seek leaves the file ready to be read from its
    // head.
    if (!scratch_seek(f, 0) || !poly_head_write(f, poly_head{g_pass.counter - 1, holes}) || !scratch_flush(f) ||
        !scratch_seek(f, 0)) {
        error_box(get_string(kMsgDisk));
        return -99;
    }
    return 0;
}
