// Reference drawings attached: located, read in a temporary context, their objects
// converted into the reference stream (placed, scaled, windowed and clipped), reference
// list files, and a drawing added as a reference of another.
#include "files/reference_attach.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/key_poll.h"
#include "core/wait_cursor.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/menus.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "display/redraw.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "geometry/xform_stack.h"
#include "kr/files.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/password.h"
#include "store/symbol_masters.h"
#include "store/object_header.h"
#include "store/aux_records.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/vertex_layout.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "win32.h"
#include "zrd/drawing_files.h"
#include "zrd/zrd.h"

namespace {

constexpr int kPath = 260;
constexpr int kNestingLimit = 64;

// ---- Conversion ---------------------------------------------------------------------------

// A placement in the plane: x' = a x + b y + tx, y' = c x + d y + ty.
struct placement2d {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct converter {
    ref_entry* entry;
    std::vector<uint8_t>* part2d;
    std::vector<uint8_t>* part3d;
    uint8_t* mask;
    bool transform;      // a placement or an instance transform is in force
    bool window;         // the window counts
    int depth = 0;
    int depth3 = 0;      // expanded 3D instances around the object
    bool stopped = false;
    // The placements in force, composed exactly: the drawing transform stacks truncate
    // every point they place, nested insertion points too, and a reference converted
    // once into final coordinates must land on the nearest unit instead.
    std::vector<placement2d> placed2d{placement2d{}};
    std::vector<xform3d_entry> placed3d{xform3d_entry{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}}};
};

// Scaled, turned and moved to the insertion point, then placed by what is in force.
void push_placement(converter& c, double sx, double sy, double degrees, int32_t x, int32_t y) {
    const double s = sin_deg(degrees), k = cos_deg(degrees);
    const placement2d own{k * sx, -s * sy, s * sx, k * sy, static_cast<double>(x), static_cast<double>(y)};
    const placement2d& p = c.placed2d.back();
    c.placed2d.push_back({p.a * own.a + p.b * own.c, p.a * own.b + p.b * own.d, p.c * own.a + p.d * own.c,
                          p.c * own.b + p.d * own.d, p.a * own.tx + p.b * own.ty + p.tx,
                          p.c * own.tx + p.d * own.ty + p.ty});
}

// A point where the placements put it, rounded once (a clipped end is not whole before).
void pt_exact(const converter& c, double px, double py, int32_t* x, int32_t* y) {
    if (c.transform) {
        const placement2d& p = c.placed2d.back();
        const double qx = p.a * px + p.b * py + p.tx;
        py = p.c * px + p.d * py + p.ty;
        px = qx;
    }
    *x = geo_round(px);
    *y = geo_round(py);
}

void pt(const converter& c, int32_t* x, int32_t* y) {
    if (c.transform) pt_exact(c, *x, *y, x, y);
}

// The scales of the transform in force (the top of the stack).
void top_scales(double* sx, double* sy, double* rot) {
    const xform2d_entry* top = xf2_stack_top();
    *sx = top != nullptr && (top->kind & kXfScale) ? top->scale_x : 1.0;
    *sy = top != nullptr && (top->kind & kXfScale) ? top->scale_y : 1.0;
    *rot = top != nullptr && (top->kind & (kXfRotate | kXfRotate90 | kXfRotate180 | kXfRotate270)) ? top->rotation : 0.0;
}

void mark_layer(converter& c, const object_header* r) {
    // The stream's mask has room for 256 layers only; ref_layer_mask answers for the rest.
    const int n = r->layer;
    if (n >= 0 && n < kRefLayerMaskBytes * 8) c.mask[n / 8] |= static_cast<uint8_t>(1 << (n % 8));
}

// marker: the node that stands for an instance, which marks no layer.
void emit(converter& c, std::vector<uint8_t>& rec, bool is_3d, bool marker = false) {
    auto* h = reinterpret_cast<object_header*>(rec.data());
    h->segid = 0;
    h->bytecn = static_cast<int16_t>(rec.size());
    if (ref_layer_state(c.entry, h->layer) == kRefLayerShown) h->flags |= OBJ_REF_NOSELECT;
    if (!is_3d && !marker) mark_layer(c, h);
    std::vector<uint8_t>& out = is_3d ? *c.part3d : *c.part2d;
    out.insert(out.end(), rec.begin(), rec.end());
}

bool outside_window(const converter& c, const object_header* r) {
    if (!c.window) return false;
    const ref_entry* e = c.entry;
    return r->x2 < e->window_left || r->x1 > e->window_right || r->y2 < e->window_bottom || r->y1 > e->window_top;
}

bool inside_window(const converter& c, const object_header* r) {
    if (!c.window) return true;
    const ref_entry* e = c.entry;
    return r->x1 >= e->window_left && r->x2 <= e->window_right && r->y1 >= e->window_bottom && r->y2 <= e->window_top;
}

// A line set of two points (a visible piece of a clipped segment), its ends as the clip
// left them.
void emit_segment(converter& c, const object_header* like, double ax, double ay, double bx, double by) {
    std::vector<uint8_t> rec(kObjHeaderBytes + 4 + 12, 0);
    auto* h = reinterpret_cast<object_header*>(rec.data());
    std::memcpy(h, like, kObjHeaderBytes);
    int32_t x1, y1, x2, y2;
    pt_exact(c, ax, ay, &x1, &y1);
    pt_exact(c, bx, by, &x2, &y2);
    h->pos_x = x1;
    h->pos_y = y1;
    h->x1 = std::min(x1, x2);
    h->x2 = std::max(x1, x2);
    h->y1 = std::min(y1, y2);
    h->y2 = std::max(y1, y2);
    uint8_t* d = obj_data(h);
    put_le16(d, 1);
    put_le16(d + 2, 0);
    put_le32(d + 4, x2 - x1);
    put_le32(d + 8, y2 - y1);
    emit(c, rec, false);
}

// Cohen-Sutherland against the entry's window.
bool clip_segment(const ref_entry* e, double* x1, double* y1, double* x2, double* y2) {
    auto code = [&](double x, double y) {
        int k = 0;
        if (x < e->window_left) k |= 1;
        if (x > e->window_right) k |= 2;
        if (y < e->window_bottom) k |= 4;
        if (y > e->window_top) k |= 8;
        return k;
    };
    int a = code(*x1, *y1), b = code(*x2, *y2);
    for (;;) {
        if ((a | b) == 0) return true;
        if (a & b) return false;
        const int out = a ? a : b;
        double x = 0, y = 0;
        if (out & 8) {
            x = *x1 + (*x2 - *x1) * (e->window_top - *y1) / (*y2 - *y1);
            y = e->window_top;
        } else if (out & 4) {
            x = *x1 + (*x2 - *x1) * (e->window_bottom - *y1) / (*y2 - *y1);
            y = e->window_bottom;
        } else if (out & 2) {
            y = *y1 + (*y2 - *y1) * (e->window_right - *x1) / (*x2 - *x1);
            x = e->window_right;
        } else {
            y = *y1 + (*y2 - *y1) * (e->window_left - *x1) / (*x2 - *x1);
            x = e->window_left;
        }
        if (out == a) {
            *x1 = x;
            *y1 = y;
            a = code(x, y);
        } else {
            *x2 = x;
            *y2 = y;
            b = code(x, y);
        }
    }
}

// The points of a line set with their pens (the first point is a move).
struct pen_point {
    int32_t x, y;
    int16_t pen;
};

std::vector<pen_point> lineset_points(const object_header* r) {
    std::vector<pen_point> pts;
    vertex_layout v;
    if (!lineset_layout_of(r, &v)) return pts;
    pts.push_back({r->pos_x, r->pos_y, kPenMove});
    for (int i = 0; i < v.count; ++i) {
        int32_t dx = 0, dy = 0, dz = 0;
        vertex_offsets(v, i, &dx, &dy, &dz);
        pts.push_back({r->pos_x + dx, r->pos_y + dy, vertex_pen(v, i)});
    }
    return pts;
}

// A run of points drawn one after the other as one line set.
void emit_run(converter& c, const object_header* like, const std::vector<pen_point>& run) {
    if (run.empty()) return;
    const int n = static_cast<int>(run.size()) - 1;
    std::vector<uint8_t> rec(kObjHeaderBytes + 4 + 12 * static_cast<size_t>(n), 0);
    if (rec.size() > 0x7FFF) return;
    auto* h = reinterpret_cast<object_header*>(rec.data());
    std::memcpy(h, like, kObjHeaderBytes);
    h->pos_x = run[0].x;
    h->pos_y = run[0].y;
    int32_t x1 = run[0].x, y1 = run[0].y, x2 = x1, y2 = y1;
    uint8_t* d = obj_data(h);
    put_le16(d, static_cast<int16_t>(n));
    put_le16(d + 2, 0);
    for (int i = 1; i <= n; ++i) {
        put_le32(d + 4 + 12 * (i - 1), run[i].x - run[0].x);
        put_le32(d + 8 + 12 * (i - 1), run[i].y - run[0].y);
        x1 = std::min(x1, run[i].x);
        x2 = std::max(x2, run[i].x);
        y1 = std::min(y1, run[i].y);
        y2 = std::max(y2, run[i].y);
    }
    h->x1 = x1;
    h->y1 = y1;
    h->x2 = x2;
    h->y2 = y2;
    emit(c, rec, false);
}

void convert_lineset(converter& c, const object_header* r, bool in_instance) {
    const bool partly = !inside_window(c, r);
    if (partly && in_instance) return;
    if (!c.transform && !partly) {
        std::vector<uint8_t> rec(reinterpret_cast<const uint8_t*>(r), reinterpret_cast<const uint8_t*>(r) + r->bytecn);
        emit(c, rec, false);
        return;
    }
    const std::vector<pen_point> pts = lineset_points(r);
    if (partly) {
        for (size_t i = 1; i < pts.size(); ++i) {
            if (pts[i].pen == kPenMove) continue;
            double x1 = pts[i - 1].x, y1 = pts[i - 1].y, x2 = pts[i].x, y2 = pts[i].y;
            if (clip_segment(c.entry, &x1, &y1, &x2, &y2))
                emit_segment(c, r, x1, y1, x2, y2);
        }
        return;
    }
    // A move closes the record so far and starts a new one.
    std::vector<pen_point> run;
    for (pen_point p : pts) {
        pt(c, &p.x, &p.y);
        if (p.pen == kPenMove && !run.empty()) {
            emit_run(c, r, run);
            run.clear();
        }
        run.push_back(p);
    }
    emit_run(c, r, run);
}

void transform_box(const converter& c, object_header* h) {
    int32_t xs[4] = {h->x1, h->x2, h->x1, h->x2}, ys[4] = {h->y1, h->y1, h->y2, h->y2};
    for (int i = 0; i < 4; ++i) pt(c, &xs[i], &ys[i]);
    h->x1 = std::min({xs[0], xs[1], xs[2], xs[3]});
    h->x2 = std::max({xs[0], xs[1], xs[2], xs[3]});
    h->y1 = std::min({ys[0], ys[1], ys[2], ys[3]});
    h->y2 = std::max({ys[0], ys[1], ys[2], ys[3]});
}

void convert_object(converter& c, const object_header* r, bool in_instance);

// An instance's members, under the placement already pushed; nested instances come
// through whatever their layer, as their own members decide.
void convert_members(converter& c, const object_header* master, bool is_3d) {
    const int32_t* ids = nullptr;
    const int count = obj_member_list(master, &ids);
    for (int i = 0; i < count && !c.stopped; ++i) {
        object_header* m = nullptr;
        if (obj_get(ids[i], &m) != 0 || m == nullptr) continue;
        const bool instance = is_3d ? (m->type == KIND_SYMBOL_3D || m->type == KIND_GROUP_3D)
                                    : (m->type == KIND_SYMBOL || m->type == KIND_GROUP);
        if (!instance && ref_layer_state(c.entry, m->layer) == kRefLayerHidden) continue;
        convert_object(c, m, true);
    }
}

void convert_instance(converter& c, const object_header* r) {
    if (c.depth >= kNestingLimit) return;
    const int32_t master_id = instance_master(r);
    object_header* master = nullptr;
    if (!objid_is_stored(master_id) || obj_get(master_id, &master) != 0 || master == nullptr) return;
    const uint8_t* d = obj_data(r);
    double sx, sy, rot;
    std::memcpy(&sx, d, 8);
    std::memcpy(&sy, d + 8, 8);
    std::memcpy(&rot, d + 40, 8);
    // The node that marks the instance's placed insertion point.
    std::vector<uint8_t> node(kObjHeaderBytes, 0);
    auto* n = reinterpret_cast<object_header*>(node.data());
    std::memcpy(n, r, kObjHeaderBytes);
    n->type = KIND_NODE;
    pt(c, &n->pos_x, &n->pos_y);
    n->x1 = n->x2 = n->pos_x;
    n->y1 = n->y2 = n->pos_y;
    n->flags = static_cast<int16_t>(0x12 | (ref_layer_state(c.entry, r->layer) != kRefLayerSelectable ? 4 : 0));
    n->color = cur_settings->current_color;
    emit(c, node, false, true);
    const xform2d_placement place{sx, sy, rot, r->pos_x, r->pos_y};
    if (xf2_stack_push_instance(&place) != 0) return;
    push_placement(c, sx, sy, rot, r->pos_x, r->pos_y);
    const bool was = c.transform;
    c.transform = true;
    ++c.depth;
    convert_members(c, master, false);
    --c.depth;
    c.transform = was;
    c.placed2d.pop_back();
    xf2_stack_pop();
}

// ---- 3D instances and aux instances --------------------------------------------------------

void pt3(const converter& c, int32_t* x, int32_t* y, int32_t* z) {
    if (c.depth3 == 0) return;
    const xform3d_entry& e = c.placed3d.back();
    const double p[3] = {static_cast<double>(*x), static_cast<double>(*y), static_cast<double>(*z)};
    int32_t* out[3] = {x, y, z};
    for (int j = 0; j < 3; ++j) *out[j] = geo_round(p[0] * e.m[0][j] + p[1] * e.m[1][j] + p[2] * e.m[2][j] + e.m[3][j]);
}

// A 3D line set or face whose points go through the 3D stack: the reference point and
// every stored vertex, the offsets written again from the new reference point.
bool place_vertices_3d(const converter& c, std::vector<uint8_t>& rec) {
    auto* h = reinterpret_cast<object_header*>(rec.data());
    vertex_layout v;
    if (!(h->type == KIND_FACE_3D ? face3d_layout_of(h, &v) : lineset_layout_of(h, &v))) return false;
    const int32_t ref[3] = {h->pos_x, h->pos_y, h->pos_z};
    int32_t base[3] = {ref[0], ref[1], ref[2]};
    pt3(c, &base[0], &base[1], &base[2]);
    int32_t lo[3] = {base[0], base[1], base[2]}, hi[3] = {base[0], base[1], base[2]};
    auto* entries = const_cast<uint8_t*>(v.entries);
    for (int i = 0; i < v.count; ++i) {
        int32_t d[3];
        vertex_offsets(v, i, &d[0], &d[1], &d[2]);
        int32_t p[3];
        for (int k = 0; k < 3; ++k) p[k] = geo::clamp32(int64_t{ref[k]} + d[k]);
        pt3(c, &p[0], &p[1], &p[2]);
        uint8_t* e = entries + i * v.stride + (v.stride == 14 ? 2 : 0);
        for (int k = 0; k < 3; ++k) {
            put_le32(e + 4 * k, geo::clamp32(int64_t{p[k]} - base[k]));
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    h->pos_x = base[0];
    h->pos_y = base[1];
    h->pos_z = base[2];
    h->x1 = lo[0];
    h->y1 = lo[1];
    h->z1 = lo[2];
    h->x2 = hi[0];
    h->y2 = hi[1];
    h->z2 = hi[2];
    return true;
}

// A 3D symbol or group instance: a node of kind 108 at its placed insertion point, then
// its members placed by its own transform (the reference's 2D placement does not apply).
void convert_instance_3d(converter& c, const object_header* r) {
    if (c.depth >= kNestingLimit || r->bytecn < kObjHeaderBytes + 52) return;
    const int32_t master_id = instance_master(r);
    object_header* master = nullptr;
    if (!objid_is_stored(master_id) || obj_get(master_id, &master) != 0 || master == nullptr) return;
    const uint8_t* d = obj_data(r);
    double v[6];
    std::memcpy(v, d, sizeof v);
    std::vector<uint8_t> node(kObjHeaderBytes, 0);
    auto* n = reinterpret_cast<object_header*>(node.data());
    std::memcpy(n, r, kObjHeaderBytes);
    n->type = KIND_NODE_3D;
    pt3(c, &n->pos_x, &n->pos_y, &n->pos_z);
    n->x1 = n->x2 = n->pos_x;
    n->y1 = n->y2 = n->pos_y;
    n->z1 = n->z2 = n->pos_z;
    n->flags = static_cast<int16_t>(0x12 | (ref_layer_state(c.entry, r->layer) != kRefLayerSelectable ? 4 : 0));
    n->color = cur_settings->current_color;
    emit(c, node, true, true);
    const xform3d_placement place{v[0], v[1], v[2], v[3], v[4], v[5], r->pos_x, r->pos_y, r->pos_z};
    if (xf3_stack_push_instance(&place) != 0) return;
    // The composed matrix is kept whole: its points are rounded here (pt3).
    xform3d_entry composed;
    if (xf3_stack_pop_matrix(composed.m) != 0 || xf3_stack_push_matrix(composed.m) != 0) return;
    c.placed3d.push_back(composed);
    ++c.depth3;
    ++c.depth;
    convert_members(c, master, true);
    --c.depth;
    --c.depth3;
    c.placed3d.pop_back();
    xf3_stack_pop();
}

void convert_3d(converter& c, const object_header* r) {
    if (r->type == KIND_SYMBOL_3D || r->type == KIND_GROUP_3D) {
        convert_instance_3d(c, r);
        return;
    }
    std::vector<uint8_t> rec(reinterpret_cast<const uint8_t*>(r), reinterpret_cast<const uint8_t*>(r) + r->bytecn);
    auto* h = reinterpret_cast<object_header*>(rec.data());
    if (c.depth3 > 0) {
        if (r->type == KIND_LINESET_3D || r->type == KIND_FACE_3D) {
            if (!place_vertices_3d(c, rec)) return;
        } else if (r->type == KIND_NODE_3D) {
            pt3(c, &h->pos_x, &h->pos_y, &h->pos_z);
            h->x1 = h->x2 = h->pos_x;
            h->y1 = h->y2 = h->pos_y;
            h->z1 = h->z2 = h->pos_z;
        }
    }
    emit(c, rec, true);
}

double below_360(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

// An aux instance of "CADAUX" subtype 1 (linked image), 5 (text frame) or 6 (scanned
// image): the placed instance, then its aux data record whose id field holds the data
// length, then the data when the record does not hold it. Other types and subtypes are
// not shown from references.
void convert_aux(converter& c, const object_header* r, bool in_instance) {
    const uint8_t* place = nullptr;
    object_header* aux = nullptr;
    const int subtype = aux_instance_subtype(r, &place, &aux);
    if ((subtype != 1 && subtype != 5 && subtype != 6) || aux == nullptr) return;
    const aux_record* head = aux_head(aux);
    uint8_t* bytes = nullptr;
    if (head == nullptr || head->length < 0 || aux_load_data(aux, &bytes) != 0) return;
    if (!in_instance && !inside_window(c, r)) return;
    std::vector<uint8_t> rec(reinterpret_cast<const uint8_t*>(r), reinterpret_cast<const uint8_t*>(r) + r->bytecn);
    auto* h = reinterpret_cast<object_header*>(rec.data());
    uint8_t* d = obj_data(h);
    double rot = 0;
    const bool is_3d = r->type == KIND_AUX_3D;
    if (!is_3d && c.transform) {
        double sx, sy;
        top_scales(&sx, &sy, &rot);
        pt(c, &h->pos_x, &h->pos_y);
        double v[2], angle;
        std::memcpy(v, d + kInstanceScaleX, 16);
        std::memcpy(&angle, d + kInstanceRotation, 8);
        v[0] *= sx;
        v[1] *= sy;
        angle = below_360(angle + rot);
        std::memcpy(d + kInstanceScaleX, v, 16);
        std::memcpy(d + kInstanceRotation, &angle, 8);
        transform_box(c, h);
    } else if (is_3d && c.depth3 > 0) {
        pt3(c, &h->pos_x, &h->pos_y, &h->pos_z);
    }
    // The data record and its data, the raster rotation of a scanned image turned too.
    const bool held = (head->flags & AUX_DWGPAGE) != 0;
    std::vector<uint8_t> data_rec(reinterpret_cast<const uint8_t*>(aux),
                                  reinterpret_cast<const uint8_t*>(aux) + aux->bytecn);
    std::vector<uint8_t> data;
    if (!held) data.assign(bytes, bytes + head->length);
    uint8_t* block = held ? data_rec.data() + kObjHeaderBytes + kAuxHeadBytes : data.data();
    const int32_t room = held ? aux->bytecn - kObjHeaderBytes - kAuxHeadBytes : head->length;
    // The images the reference drawing loaded go with its temporary context: the stream
    // keeps no handle of theirs (the walk loads its own).
    if (cadaux_builtin.reference_image != nullptr) cadaux_builtin.reference_image(block, room, 0);
    if (subtype == 6 && rot != 0 && room >= 28) {
        double raster;
        std::memcpy(&raster, block + 20, 8);
        raster = below_360(raster + rot);
        std::memcpy(block + 20, &raster, 8);
    }
    auto* dh = reinterpret_cast<object_header*>(data_rec.data());
    dh->segid = head->length;
    emit(c, rec, is_3d);
    std::vector<uint8_t>& out = is_3d ? *c.part3d : *c.part2d;
    out.insert(out.end(), data_rec.begin(), data_rec.end());
    out.insert(out.end(), data.begin(), data.end());
}

void convert_object(converter& c, const object_header* r, bool in_instance) {
    if (r->type == KIND_AUX || r->type == KIND_AUX_3D) {
        convert_aux(c, r, in_instance);
        return;
    }
    if (kind_is_3d(r->type)) {
        convert_3d(c, r);
        return;
    }
    if (r->type == KIND_LINESET) {
        convert_lineset(c, r, in_instance);
        return;
    }
    if (!in_instance && !inside_window(c, r)) return;
    if (r->type == KIND_SYMBOL || r->type == KIND_GROUP) {
        convert_instance(c, r);
        return;
    }
    std::vector<uint8_t> rec(reinterpret_cast<const uint8_t*>(r), reinterpret_cast<const uint8_t*>(r) + r->bytecn);
    auto* h = reinterpret_cast<object_header*>(rec.data());
    double sx, sy, rot;
    top_scales(&sx, &sy, &rot);
    const bool mirrored = c.transform && ((sx < 0) != (sy < 0));
    uint8_t* d = obj_data(h);
    const int data = h->bytecn - kObjHeaderBytes;
    switch (r->type) {
        case KIND_CIRCLE:
        case KIND_ARC: {
            if (data < 4) return;
            pt(c, &h->pos_x, &h->pos_y);
            const int32_t radius = static_cast<int32_t>(std::lround(get_le32(d) * std::fabs(sx)));
            put_le32(d, radius);
            if (r->type == KIND_ARC && data >= 20) {
                int32_t s[2] = {get_le32(d + 4), get_le32(d + 8)}, e[2] = {get_le32(d + 12), get_le32(d + 16)};
                pt(c, &s[0], &s[1]);
                pt(c, &e[0], &e[1]);
                if (mirrored) std::swap(s, e);
                put_le32(d + 4, s[0]);
                put_le32(d + 8, s[1]);
                put_le32(d + 12, e[0]);
                put_le32(d + 16, e[1]);
            }
            transform_box(c, h);
            break;
        }
        case KIND_TEXT: {
            if (c.transform && data >= 10) {
                int64_t size = std::llround(get_le32(d) * sy);
                if (size > -2 && size < 2) size = size < 0 ? -2 : 2;
                put_le32(d, static_cast<int32_t>(size));
                put_le16(d + 6, static_cast<int16_t>((get_le16(d + 6) + std::lround(rot * 10)) % 3600));
                if (sy != 0) put_le16(d + 8, static_cast<int16_t>(std::lround(get_le16(d + 8) * sx / sy)));
            }
            pt(c, &h->pos_x, &h->pos_y);
            transform_box(c, h);
            break;
        }
        case KIND_NODE:
            pt(c, &h->pos_x, &h->pos_y);
            transform_box(c, h);
            break;
        case KIND_ELLIPSE: {
            if (data < 48) return;
            pt(c, &h->pos_x, &h->pos_y);
            for (int k = 0; k < 4; ++k) {
                int32_t x = get_le32(d + 12 * k), y = get_le32(d + 12 * k + 4);
                pt(c, &x, &y);
                put_le32(d + 12 * k, x);
                put_le32(d + 12 * k + 4, y);
            }
            if (mirrored)
                for (int w = 0; w < 12; ++w) std::swap(d[24 + w], d[36 + w]);
            transform_box(c, h);
            break;
        }
        default:
            // Aux instances, associative objects and other records are not shown from
            // references.
            return;
    }
    emit(c, rec, false);
}

// ---- Locating a reference drawing ----------------------------------------------------------

bool exists(const std::string& path) { return !path.empty() && GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string folder_of(const char* path) {
    const char* a = std::strrchr(path, '/');
    const char* b = std::strrchr(path, '\\');
    if (b != nullptr && (a == nullptr || b > a)) a = b;
    return a == nullptr ? std::string() : std::string(path, static_cast<size_t>(a - path));
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + '/' + name;
}

// The file of an entry: a name with a folder as it is when it exists, else its last part
// in the current drawing's folder, the drawing folder, the reference-drawing folder and
// the reference-file folder.
std::string locate_file(const char* stored) {
    char expanded[kPath];
    str_copy_n(expanded, stored, kPath);
    const std::string folder = folder_of(expanded);
    const std::string last = expanded + (folder.empty() ? 0 : folder.size() + 1);
    if (!folder.empty()) {
        if (exists(expanded)) return expanded;
        for (const std::string& f : {folder_of(cur_krd->file_name), std::string(app->drawing_folder),
                                     std::string(app->ref_zrd_folder)})
            if (!f.empty() && exists(joined(f, last))) return joined(f, last);
        return joined(app->ref_file_folder, last);
    }
    if (exists(joined(app->ref_zrd_folder, last))) return joined(app->ref_zrd_folder, last);
    if (exists(joined(folder_of(cur_krd->file_name), last))) return joined(folder_of(cur_krd->file_name), last);
    return joined(app->drawing_folder, last);
}

// The name an entry keeps: a drawing of the drawing or reference-drawing folder by its
// name alone, any other by its whole path.
std::string kept_name(const std::string& path) {
    const std::string folder = folder_of(path.c_str());
    if (!folder.empty() && (folder == app->drawing_folder || folder == app->ref_zrd_folder))
        return path.substr(folder.size() + 1);
    return path;
}

void show_adding(const std::string& path) {
    std::string shown = kept_name(path);
    if (shown.size() > 54) shown = shown.substr(0, 3) + "..." + shown.substr(shown.size() - 47);
    char text[kPath + 64];
    std::snprintf(text, sizeof text, "%s %s", get_string(5212), shown.c_str());
    status_msg(text);
}

// Reads a reference drawing into the temporary context (which is current): the password
// is asked as for any open. 0 or -99.
int load_reference(const std::string& path) {
    char name[kPath];
    str_copy_n(name, path.c_str(), kPath);
    const auto cannot_load = [&path] {
        char text[kPath + 64];
        std::snprintf(text, sizeof text, "%s: %s.", get_string(5213), path.c_str());
        error_box(text);
        return -99;
    };
    if (!exists(path)) return cannot_load();
    // A file too short to hold a drawing's head (an empty one too) is damaged like any
    // other: the version check and the head read would refuse it without a word.
    const int32_t in = kropen(name, kOpenRead, kShareDenyWrite, 0);
    if (in == kNoFile) return cannot_load();
    const uint32_t size = file_seek(in, 0, 2);
    file_close(in);
    if (size == 0xFFFFFFFFu || size < static_cast<uint32_t>(kZrdDirectoryOffset)) return cannot_load();
    if (zrd_check_version(name, kZrdVersionBase, 200, kZrdVersion) != 0) return -99;
    const int32_t head = drawing_head_read(name);
    if (head < kZrdDirectoryOffset) return cannot_load();
    const int16_t version = static_cast<int16_t>(read_i32(app->io_buffer + kZrdVersionOffset) - kZrdVersionBase);
    if (drawing_password_check(version, 0) != 0) return -99;
    const int result = drawing_load(name, 1);
    if (result == -99 || result == -96) {
        error_box(get_string(5213));
        return -99;
    }
    return result == 0 ? 0 : -99;
}

// The symbols of a reference drawing saved without them, read from their libraries.
int reload_symbols() {
    int16_t errors = 0;
    return sym_reload_both(&errors);
}


bool read_exactly(int32_t file, void* buffer, int32_t count) { return file_read(file, buffer, count) == count; }

void put32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

}  // namespace

std::string ref_locate(const char* stored) { return locate_file(stored); }

// ---- Attaching -----------------------------------------------------------------------------

int ref_copy_objects(ref_entry* entry, std::vector<uint8_t>* part2d, std::vector<uint8_t>* part3d,
                     uint8_t mask[kRefLayerMaskBytes], double ratio) {
    converter c{entry, part2d, part3d, mask, false,
                entry->window_left < entry->window_right && entry->window_bottom < entry->window_top};
    const double scale = entry->scale == 0 ? 1.0 : entry->scale;
    const bool placed = entry->position[0] != 0 || entry->position[1] != 0 || entry->rotation != 0 || scale != 1.0 ||
                        ratio != 1.0;
    xf2_stack_init();
    if (placed) {
        const xform2d_placement place{scale * ratio, std::fabs(scale) * ratio, entry->rotation, entry->position[0],
                                      entry->position[1]};
        if (xf2_stack_push_instance(&place) != 0) return -99;
        push_placement(c, place.scale_x, place.scale_y, place.rotation, place.insert_x, place.insert_y);
        c.transform = true;
    }
    walk_filter_displayed(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    int counter = 0;
    while (!c.stopped && obj_walk_next(&r, 0) == 0) {
        if (++counter % 4096 == 0 && KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES) c.stopped = true;
        if (ref_layer_state(entry, r->layer) == kRefLayerHidden) continue;
        if (outside_window(c, r)) continue;
        convert_object(c, r, false);
    }
    walk_filter_displayed(0);
    if (placed) xf2_stack_pop();
    return c.stopped ? -99 : 0;
}

int32_t ref_attach(int16_t redraw) {
    krd* d = cur_krd;
    settings_record* s = cur_settings;
    if (d == nullptr || s == nullptr) return -99;
    ref_stream_delete();
    bool any = false;
    for (int i = 0; i < s->ref_count && d->ref_table != nullptr; ++i)
        if (d->ref_table[i].active == 1 && d->ref_table[i].file_name[0] != '\0') any = true;
    if (!any) {
        s->ref_mode = 0;
        menu_update_state();
        if (redraw) redraw_views(1);
        return 0;
    }
    const std::string path = ref_stream_path();
    std::vector<uint8_t> part2d, part3d;
    uint8_t mask[kRefLayerMaskBytes] = {};
    bool failed = false;
    cursor_wait_begin();
    const int16_t saved_reload = d->symbol_reload;
    for (int i = 0; i < s->ref_count && !failed; ++i) {
        ref_entry* e = &d->ref_table[i];
        if (e->active != 1 || e->file_name[0] == '\0') continue;
        std::string file = locate_file(e->file_name);
        const std::string source = file;
        // A DWG or DXF file is read through its drawing-file copy, made when needed.
        char copy[kPath];
        const int converted = ref_converted_ready(e->file_name, copy, sizeof copy);
        if (converted < 0) continue;
        if (converted == 0) file = copy;
        show_adding(source);
        if (!temp_context_new()) {
            failed = true;
            break;
        }
        int result = load_reference(file);
        if (result == 0 && cur_settings->symbols_exist && !cur_settings->symbol_save && reload_symbols() != 0) {
            // Its symbols cannot be shown: the attach fails.
            result = -99;
            failed = true;
        }
        double ratio = 1.0;
        if (result == 0) {
            // Every layer of the reference drawing is shown for the conversion.
            for (int l = 0; l < cur_krd->layer_count; ++l) {
                cur_krd->layers[l].visible = 1;
                cur_krd->layers[l].selectable = 1;
            }
            const int32_t their_ppu = cur_settings->points_per_unit;
            const int16_t their_unit = cur_settings->unit_type;
            krv* outer_view;
            krd* outer_drawing;
            settings_record* outer_settings;
            temp_context_get(&outer_view, &outer_drawing, &outer_settings);
            settings_record* theirs = cur_settings;
            cur_settings = outer_settings;
            ratio = ref_unit_ratio(their_ppu, their_unit);
            cur_settings = theirs;
            e->ratio = ratio;
            if (ref_copy_objects(e, &part2d, &part3d, mask, ratio) != 0) failed = true;
        }
        kr_tempdelete();
        if (result == 0) str_copy_n(e->file_name, kept_name(source).c_str(), kRefNameSize);
    }
    d->symbol_reload = saved_reload;
    cursor_wait_end();
    if (!failed) {
        std::vector<uint8_t> stream = ref_stream_header_bytes();
        const size_t offset3d = stream.size() + 4 + part2d.size();
        put32(stream, static_cast<int32_t>(offset3d));
        stream.insert(stream.end(), part2d.begin(), part2d.end());
        stream.insert(stream.end(), part3d.begin(), part3d.end());
        stream.insert(stream.end(), mask, mask + kRefLayerMaskBytes);
        char name[kPath * 2];
        str_copy_n(name, path.c_str(), sizeof name);
        const int32_t file = kropen(name, kOpenCreate, kShareDenyAll, 0);
        if (file == kNoFile || file_write(file, stream.data(), static_cast<uint32_t>(stream.size())) !=
                            static_cast<int32_t>(stream.size())) {
            if (file != kNoFile) file_close_remove(file, name);
            error_box(get_string(5210));
            failed = true;
        } else {
            d->ref_stream_file = file;
        }
    }
    s->ref_mode = failed ? 0 : 1;
    menu_update_state();
    if (redraw) redraw_views(1);
    return failed ? -99 : 0;
}

namespace {

// What taking a reference list file as the stream came to.
enum class list_taken { done, missing, unreadable, version, bad, stream };

// The list file a name gives: its extension replaced by ".REF", in the name's own folder
// when it has one, else in the reference-file folder. The file layer finds it in any case.
std::string list_file_of(const char* name) {
    std::string file = name;
    const size_t last = file.find_last_of("/\\:");
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos && (last == std::string::npos || dot > last)) file.erase(dot);
    file += ".REF";
    return last == std::string::npos ? joined(app->ref_file_folder, file) : file;
}

// A list file's header checked before anything of the drawing is touched: the version,
// a count of 1 or more, every entry and its layer states, and the 3D offset inside the file.
list_taken list_check(const std::vector<uint8_t>& all) {
    if (all.size() < 4) return list_taken::bad;
    if (read_i16(all.data()) != kRefStreamVersion) return list_taken::version;
    const int n = read_i16(all.data() + 2);
    if (n < 1) return list_taken::bad;
    size_t at = 4;
    for (int i = 0; i < n; ++i) {
        if (all.size() - at < static_cast<size_t>(kRefEntryBytes)) return list_taken::bad;
        const int layers = read_i16(all.data() + at + 54);
        if (layers < 0) return list_taken::bad;
        at += kRefEntryBytes;
        if (all.size() - at < 2 * static_cast<size_t>(layers)) return list_taken::bad;
        at += 2 * static_cast<size_t>(layers);
    }
    if (all.size() - at < 4) return list_taken::bad;
    const int64_t offset3d = read_i32(all.data() + at);
    if (offset3d < static_cast<int64_t>(at + 4) || offset3d > static_cast<int64_t>(all.size())) return list_taken::bad;
    return list_taken::done;
}

// Makes the list file the drawing's stream and reads its table. A file that is missing,
// cannot be read or whose header is refused leaves the stream and the table as they were.
list_taken list_take(const std::string& file) {
    if (!exists(file)) return list_taken::missing;
    std::vector<uint8_t> all;
    {
        char name[kPath * 2];
        str_copy_n(name, file.c_str(), sizeof name);
        const int32_t in = kropen(name, kOpenRead, kShareDenyWrite, 0);
        if (in == kNoFile) return list_taken::unreadable;
        const uint32_t size = file_seek(in, 0, 2);
        bool read = size != 0xFFFFFFFFu && size <= 0x7FFFFFFFu && file_seek(in, 0, 0) == 0;
        if (read) {
            all.resize(size);
            read = read_exactly(in, all.data(), static_cast<int32_t>(size));
        }
        file_close(in);
        if (!read) return list_taken::unreadable;
    }
    const list_taken checked = list_check(all);
    if (checked != list_taken::done) return checked;
    ref_stream_delete();
    cur_settings->ref_mode = 0;
    char path[kPath * 2];
    str_copy_n(path, ref_stream_path().c_str(), sizeof path);
    const int32_t stream = kropen(path, kOpenCreate, kShareDenyAll, 0);
    if (stream == kNoFile || file_write(stream, all.data(), static_cast<uint32_t>(all.size())) !=
                                 static_cast<int32_t>(all.size())) {
        if (stream != kNoFile) file_close_remove(stream, path);
        return list_taken::stream;
    }
    if (file_seek(stream, 0, 0) != 0 || ref_stream_header_read(stream) != 0) {
        file_close_remove(stream, path);
        return list_taken::bad;
    }
    cur_krd->ref_stream_file = stream;
    cur_settings->ref_mode = 1;
    return list_taken::done;
}

void box_with_name(int message, const std::string& name, const char* between = " ") {
    error_box((std::string(get_string(message)) + between + name).c_str());
}

}  // namespace

void ref_list_load() {
    settings_record* s = cur_settings;
    if (s->ref_path[0] == '\0') {
        ref_attach(0);
        return;
    }
    const std::string file = list_file_of(s->ref_path);
    switch (list_take(file)) {
        case list_taken::done: return;
        case list_taken::version:
            box_with_name(5228, file, ": ");
            ref_attach(0);
            return;
        case list_taken::missing:
        case list_taken::unreadable: ref_attach(0); return;
        case list_taken::bad:
        case list_taken::stream:
            // The table stays as the drawing file gave it; nothing is shown from references.
            box_with_name(5224, file);
            ref_stream_delete();
            s->ref_mode = 0;
            return;
    }
}

int32_t ref_list_save_as(const char* file_name) {
    krd* d = cur_krd;
    if (d == nullptr || d->ref_stream_file == kNoFile) {
        error_box(get_string(5209));
        return -99;
    }
    const uint32_t size = file_seek(d->ref_stream_file, 0, 2);
    std::vector<uint8_t> all;
    bool ok = size != 0xFFFFFFFFu && size <= 0x7FFFFFFFu && file_seek(d->ref_stream_file, 0, 0) == 0;
    if (ok) {
        all.resize(size);
        ok = read_exactly(d->ref_stream_file, all.data(), static_cast<int32_t>(size));
    }
    // Written whole beside an old file and put in its place only when complete.
    if (!ok || !kr::rewrite_file(file_name, all.data(), all.size())) {
        error_box(get_string(5225));
        return -99;
    }
    str_copy_n(cur_settings->ref_path, file_name, kPath);
    return 0;
}

int32_t ref_list_update(const char* file_name) {
    if (cur_krd == nullptr || file_name == nullptr) return -99;
    const std::string file = list_file_of(file_name);
    switch (list_take(file)) {
        case list_taken::done:
            str_copy_n(cur_settings->ref_path, file_name, kPath);
            obj_mark_modified(nullptr);
            return 0;
        case list_taken::missing: box_with_name(1201, file); return -99;
        case list_taken::version:
            cur_settings->ref_path[0] = '\0';
            box_with_name(5228, file, ": ");
            return -99;
        case list_taken::bad:
            cur_settings->ref_path[0] = '\0';
            box_with_name(5227, file, ": ");
            return -99;
        case list_taken::unreadable:
        case list_taken::stream: box_with_name(5224, file); return -99;
    }
    return -99;
}

int32_t ref_layer_file_read(const char* file_name, ref_entry* entry) {
    char name[kPath];
    str_copy_n(name, file_name, kPath);
    const int32_t file = kropen(name, kOpenRead, kShareDenyWrite, 0);
    if (file == kNoFile) return -99;
    int32_t version = 0;
    int16_t head[2] = {};
    int32_t result = -99;
    if (read_exactly(file, &version, 4) && version == 2000 && read_exactly(file, head, 4) && head[0] > 0 &&
        ref_entry_states_reserve(entry, head[0]) == 0) {
        std::vector<uint8_t> entries(24 * static_cast<size_t>(head[0]));
        if (read_exactly(file, entries.data(), static_cast<int32_t>(entries.size()))) {
            for (int l = 0; l < head[0]; ++l) {
                const int16_t visible = read_i16(entries.data() + 24 * l + 18);
                const int16_t selectable = read_i16(entries.data() + 24 * l + 20);
                entry->layer_states[l] = visible ? (selectable ? kRefLayerSelectable : kRefLayerShown) : kRefLayerHidden;
            }
            // Layers the file does not reach keep their states.
            if (entry->number_layers < head[0]) entry->number_layers = head[0];
            str_copy_n(entry->layer_file_name, file_name, kRefNameSize);
            result = 0;
        }
    }
    file_close(file);
    return result;
}

int32_t drawing_add_as_reference(const char* file_name) {
    settings_record* s = cur_settings;
    krd* d = cur_krd;
    int slot = -1;
    for (int i = 0; i < s->ref_count && d->ref_table != nullptr; ++i)
        if (d->ref_table[i].file_name[0] == '\0') {
            slot = i;
            break;
        }
    if (slot < 0) {
        if (ref_table_init(s->ref_count + 1) != 0) {
            MessageBox(app->frame_window, std::string(get_string(1232)).c_str(), std::string(get_string(1231)).c_str(), MB_OK | MB_ICONEXCLAMATION);
            return -99;
        }
        slot = s->ref_count++;
    }
    ref_entry* e = &d->ref_table[slot];
    str_copy_n(e->file_name, file_name, kRefNameSize);
    e->active = 1;
    return ref_manager_dialog();
}

