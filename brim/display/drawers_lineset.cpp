// The line-set drawers: 2D line sets as one polyline, styled segments or a filled area;
// one segment of a line set; 3D line sets and faces.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

#include "display/drawers.h"
#include "display/drawers_internal.h"
#include "display/gdi_layer.h"
#include "display/line_styles.h"
#include "display/primitives.h"
#include "display/primitives_internal.h"
#include "display/proj3d.h"
#include "display/view_map.h"
#include "core/message_boxes.h"
#include "geometry/data_records.h"
#include "geometry/xform_stack.h"
#include "store/vertex_layout.h"
#include "lumerk.h"
#include "store/vertex_layout.h"

using namespace drawers;

namespace {

constexpr int kMsgAreaTooLong = 1130;
constexpr int32_t kFarApart = 16000;  // |dx| + |dy| of two screen points that need clipping

// The vertex buffers of the line set being drawn: kept between calls and grown when a
// longer line set comes, so that a redraw does not allocate for every object.
struct lineset_buffers {
    std::vector<int32_t> wx, wy;  // world points, placed
    std::vector<uint8_t> pen;     // 1 move, 2 draw
    std::vector<POINT> screen;
    // The check inline, the growing out of line: a redraw grows the buffers a few times.
    bool reserve(size_t n) { return n <= screen.size() || grow(n); }
    [[gnu::noinline]] bool grow(size_t n) {
        try {
            // The screen points are grown last: when they are long enough, all are.
            if (screen.size() < n) {
                wx.resize(n);
                wy.resize(n);
                pen.resize(n);
                screen.resize(n);
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};
lineset_buffers g_buf;

// Filled areas whose boundary could not be drawn, reported once each: the drawing and
// the object. A redraw does not raise the box again for the same area.
struct reported_area {
    const krd* drawing;
    int32_t id;
};
std::vector<reported_area> g_reported;

void report_area_too_long(const object_header* r) {
    for (const reported_area& a : g_reported)
        if (a.drawing == cur_krd && a.id == r->segid) return;
    if (g_reported.size() >= 256) g_reported.erase(g_reported.begin());
    g_reported.push_back(reported_area{cur_krd, r->segid});
    error_box(get_string(kMsgAreaTooLong));
}

bool fits16(int32_t v) { return v >= -32768 && v <= 32767; }

// The lineset's colour in vertex display mode.
int16_t vertex_mode_colour(int16_t c) { return c == 255 ? int16_t{254} : static_cast<int16_t>(c + 1); }

// Reads the points of a line set as world points (placed when nested) into wx and wy,
// and their box.
void read_world_points(const object_header* r, const vertex_layout& v, int n, bool nested, int32_t* wx, int32_t* wy,
                       int32_t box[4]) {
    wx[0] = r->pos_x;
    wy[0] = r->pos_y;
    const int64_t px = r->pos_x, py = r->pos_y;
    // The box of the world points, made while they are read when they need no placing.
    box[0] = box[2] = r->pos_x, box[1] = box[3] = r->pos_y;
    bool boxed = false;
    if (v.stride == 12) {
        // The stored form: {dx, dy, dz} entries one after the other, read in place. The
        // sums are kept whole first: only when their box leaves the 32-bit range are
        // they read again, saturated.
        const uint8_t* e = v.entries;
        int64_t lo_x = px, lo_y = py, hi_x = px, hi_y = py;
        for (int i = 1; i < n; ++i, e += 12) {
            const int64_t x = px + read_i32(e), y = py + read_i32(e + 4);
            wx[i] = static_cast<int32_t>(x);
            wy[i] = static_cast<int32_t>(y);
            lo_x = x < lo_x ? x : lo_x, hi_x = x > hi_x ? x : hi_x;
            lo_y = y < lo_y ? y : lo_y, hi_y = y > hi_y ? y : hi_y;
        }
        if (lo_x < INT32_MIN || lo_y < INT32_MIN || hi_x > INT32_MAX || hi_y > INT32_MAX) {
            e = v.entries;
            for (int i = 1; i < n; ++i, e += 12) {
                wx[i] = display::saturate32(px + read_i32(e));
                wy[i] = display::saturate32(py + read_i32(e + 4));
            }
        } else {
            box[0] = static_cast<int32_t>(lo_x), box[1] = static_cast<int32_t>(lo_y);
            box[2] = static_cast<int32_t>(hi_x), box[3] = static_cast<int32_t>(hi_y);
            boxed = true;
        }
    } else {
        for (int i = 1; i < n; ++i) {
            int32_t dx, dy, dz;
            vertex_offsets(v, i - 1, &dx, &dy, &dz);
            wx[i] = display::saturate32(px + dx);
            wy[i] = display::saturate32(py + dy);
        }
    }
    if (nested)
        for (int i = 0; i < n; ++i) xf2_transform_point(wx[i], wy[i], &wx[i], &wy[i]);
    // The box of the world points (placed), which the screen mapping takes.
    if (!boxed || nested) {
        box[0] = box[2] = wx[0], box[1] = box[3] = wy[0];
        for (int i = 1; i < n; ++i) {
            box[0] = std::min(box[0], wx[i]), box[1] = std::min(box[1], wy[i]);
            box[2] = std::max(box[2], wx[i]), box[3] = std::max(box[3], wy[i]);
        }
    }
}

// Maps the stored form of a line set (the reference point, then the {dx, dy, dz} entries
// from e) straight into screen points in one pass, in the current view's plain mapping.
// True only when every point lies right of and above the window's corner by less than
// 2^31 and inside the 32-bit range, and the points lie so close that no point and no
// segment needs clipping. The offsets are OR-ed while they are mapped: the OR bounds
// each of them from above. When this is false the caller maps the points the general way.
[[gnu::always_inline]] inline bool map_stored_points(const screen_map& map, int32_t px, int32_t py, const uint8_t* e,
                                                     int n, POINT* s) {
    const screen_map::narrow_divider div = map.narrow();
    const int64_t height = map.height;
    const int64_t bx = int64_t{px} - map.left, by = int64_t{py} - map.bottom;
    uint64_t ox = static_cast<uint64_t>(bx), oy = static_cast<uint64_t>(by);
    s[0] = POINT{static_cast<int32_t>(div(ox)), static_cast<int32_t>(height - static_cast<int64_t>(div(oy)))};
    for (int i = 1; i < n; ++i, e += 12) {
        const auto x = static_cast<uint64_t>(bx + read_i32(e));
        const auto y = static_cast<uint64_t>(by + read_i32(e + 4));
        ox |= x, oy |= y;
        s[i] = POINT{static_cast<int32_t>(div(x)), static_cast<int32_t>(height - static_cast<int64_t>(div(y)))};
    }
    // A negative offset sets the top bits; a point beyond the 32-bit range lies more than
    // INT32_MAX - left right of the corner.
    if (((ox | oy) >> 31) != 0) return false;
    if (map.left > 0 && ox > static_cast<uint64_t>(INT32_MAX - map.left)) return false;
    if (map.bottom > 0 && oy > static_cast<uint64_t>(INT32_MAX - map.bottom)) return false;
    // Every x lies in [0, qx] and every y in [height - qy, height]: inside the 16-bit range
    // and nearer than the distance that needs clipping when qx + qy is.
    const uint64_t qx = div(ox), qy = div(oy);
    return height >= 0 && qx + qy < static_cast<uint64_t>(kFarApart);
}

// The pen of a 2D line set: its colour (the contrasting one in vertex display), style
// slot, the slot's type and GDI style, and its weight.
struct lineset_pen {
    int16_t c, slot, slot_type, gdi_style, weight;
};

[[gnu::always_inline]] inline lineset_pen lineset_pen_of(const object_header* r, int colour, const layer_entry* l) {
    int16_t c = resolve_colour(colour, r, l);
    if (vertex_display()) c = vertex_mode_colour(c);
    const int16_t slot = line_style_slot(resolve_style(r, g2.inherit, l));
    // The slot's type, looked up once: the GDI style of the pen (DOT and DASH their own,
    // anything else solid) and whether the line set can be one polyline.
    const int16_t slot_type = cur_krd->line_styles[line_style_slot(slot)].type;
    const int16_t gdi_style = slot_type == kStyleDot ? 1 : slot_type == kStyleDash ? 2 : 0;
    const int16_t weight = std::min(resolve_weight(r, g2.inherit, l), kMaxWeight);
    return lineset_pen{c, slot, slot_type, gdi_style, weight};
}
[[gnu::always_inline]] inline lineset_pen lineset_pen_of(const object_header* r, int colour) {
    return lineset_pen_of(r, colour, layer_of(r->layer));
}

// The pen style of the slot, told only when it changes (which is all the call does).
[[gnu::always_inline]] inline void style_pen(int16_t gdi_style) {
    if (cur_krd->pen_style != gdi_style) set_line_style_pen(gdi_style);
}

// The general path: the world points read (and placed) where the straight mapping does
// not hold, mapped in each view, clipped where they must be; moves, styles, filled areas
// and vertex display. Kept out of line so that the common case does not pay its set-up.
[[gnu::noinline]] void draw_lineset_views(const object_header* r, int colour, bool nested, bool tried) {
    const lineset_pen p = lineset_pen_of(r, colour);
    vertex_layout v;
    lineset_layout_of(r, &v);
    const int n = v.count + 1;
    const int16_t f = read_i16(obj_data(r) + 2);
    const bool has_flags = f > 0 || f < -1;
    const bool vertex_mode = vertex_display();
    const bool filled = r->spare2 != 0;
    const bool one_polyline_style = p.slot_type < 3;
    const bool direct = v.stride == 12 && !nested && !vertex_mode;
    const int16_t c = p.c, slot = p.slot, gdi_style = p.gdi_style, weight = p.weight;
    int32_t* wx = g_buf.wx.data();
    int32_t* wy = g_buf.wy.data();
    uint8_t* pen = g_buf.pen.data();
    POINT* s = g_buf.screen.data();
    // Pens matter only to a line set with flags (moves in it).
    if (has_flags) {
        pen[0] = static_cast<uint8_t>(kPenMove);
        for (int i = 1; i < n; ++i) pen[i] = static_cast<uint8_t>(vertex_pen(v, i - 1));
    }
    int32_t box[4];
    bool world_read = false;
    const auto read_world = [&] {
        if (!world_read) read_world_points(r, v, n, nested, wx, wy, box);
        world_read = true;
    };
    if (!direct) read_world();
    if (vertex_mode) {
        for (int i = 0; i < n; ++i) draw_node_mark(wx[i], wy[i], c, 0);
        return;
    }
    display::for_views(display::lines_in_all_views(), [&] {
        bool clip = false;
        const screen_map map = screen_map::current();
        // The stored form mapped straight has nothing to clip.
        const bool mapped =
            direct && !tried && !g_drawers_general_only && map.plain && map_stored_points(map, r->pos_x, r->pos_y, v.entries, n, s);
        if (!mapped) read_world();
        if (mapped) {
        } else if (map.plain) {
            // The mapping keeps the order of x and turns that of y, so the box of the
            // screen points is the mapped box of the world points: inside the 16-bit range
            // and smaller than the distance that needs clipping, no point and no segment
            // needs looking at.
            int32_t x0, y0, x1, y1;
            map.map(box[0], box[3], &x0, &y0);
            map.map(box[2], box[1], &x1, &y1);
            if (box[0] >= map.left && box[1] >= map.bottom && int64_t{box[2]} - map.left <= INT32_MAX &&
                int64_t{box[3]} - map.bottom <= INT32_MAX) {
                // Every difference is positive and every quotient fits: nothing to turn
                // round or to saturate.
                const screen_map::small_divider div = map.small();
                const int64_t left = map.left, bottom = map.bottom, height = map.height;
                for (int i = 0; i < n; ++i)
                    s[i] = POINT{static_cast<int32_t>(div(static_cast<uint64_t>(wx[i] - left))),
                                 static_cast<int32_t>(height - div(static_cast<uint64_t>(wy[i] - bottom)))};
            } else {
                for (int i = 0; i < n; ++i) {
                    int32_t sx, sy;
                    map.map(wx[i], wy[i], &sx, &sy);
                    s[i] = POINT{sx, sy};
                }
            }
            clip = !fits16(x0) || !fits16(x1) || !fits16(y0) || !fits16(y1);
            if (!clip && int64_t{x1} - x0 + (int64_t{y1} - y0) >= kFarApart)
                for (int i = 1; i < n && !clip; ++i)
                    clip = std::llabs(int64_t{s[i].x} - s[i - 1].x) + std::llabs(int64_t{s[i].y} - s[i - 1].y) >=
                           kFarApart;
        } else {
            for (int i = 0; i < n; ++i) {
                int32_t sx, sy;
                display::to_screen(wx[i], wy[i], &sx, &sy);
                s[i] = POINT{sx, sy};
                if (!fits16(sx) || !fits16(sy)) clip = true;
                if (i > 0 && std::llabs(int64_t{sx} - s[i - 1].x) + std::llabs(int64_t{sy} - s[i - 1].y) >= kFarApart)
                    clip = true;
            }
        }
        if (filled) {
            if (clip) {
                report_area_too_long(r);
                return;
            }
            // The boundary in the background colour, in XOR when the fill is.
            const int16_t fill = c >= 1024 ? static_cast<int16_t>(c - 1024) : c;
            gdi_line_pen(c >= 1024 ? int16_t{1024} : int16_t{0}, gdi_style, weight);
            gdi_filled_polygon(s, n, fill);
            return;
        }
        gdi_line_pen(c, gdi_style, weight);
        if (one_polyline_style && !has_flags && !clip) {
            gdi_polyline(s, n);
            return;
        }
        for (int i = 1; i < n; ++i) {
            if (has_flags && pen[i] != kPenDraw) continue;
            if (!clip) {
                draw_styled_segment(s[i - 1].x, s[i - 1].y, s[i].x, s[i].y, slot);
                continue;
            }
            int32_t x1 = wx[i - 1], y1 = wy[i - 1], x2 = wx[i], y2 = wy[i];
            if (clip_line_to_screen(&x1, &y1, &x2, &y2)) draw_styled_segment(x1, y1, x2, y2, slot);
        }
    });
}

}  // namespace

namespace {

// The common case, one polyline (a GDI style, no pen flags, not filled) in one view: the
// stored form, not placed, mapped straight from the record into screen points. `p` is the
// resolved pen; false, having drawn nothing, when the line set takes the general path.
[[gnu::always_inline]] inline bool draw_straight(const object_header* r, const lineset_pen& p, const vertex_layout& v,
                                                 int n) {
    if (v.stride != 12 || v.flags != nullptr || r->spare2 != 0 || p.slot_type >= 3 || g_drawers_general_only)
        return false;
    const screen_map map = screen_map::current();
    POINT* s = g_buf.screen.data();
    if (!map.plain || !map_stored_points(map, r->pos_x, r->pos_y, v.entries, n, s)) return false;
    if (!gdi_line_pen_in_place(p.c, p.gdi_style, p.weight)) gdi_line_pen(p.c, p.gdi_style, p.weight);
    gdi_polyline(s, n);
    return true;
}

}  // namespace

int draw_lineset_2d(const object_header* r, int colour, int nested) {
    if (colour == kNoDraw || r == nullptr || cur_krd == nullptr) return 0;
    const lineset_pen p = lineset_pen_of(r, colour);
    style_pen(p.gdi_style);
    vertex_layout v;
    if (!lineset_layout_of(r, &v)) return 0;
    const int n = v.count + 1;
    if (!g_buf.reserve(static_cast<size_t>(n))) return 0;
    bool tried = false;
    if (!nested && !vertex_display() && !display::lines_in_all_views()) {
        if (draw_straight(r, p, v, n)) return 0;
        tried = v.stride == 12 && v.flags == nullptr && r->spare2 == 0 && p.slot_type < 3;
    }
    draw_lineset_views(r, colour, nested != 0, tried);
    return 0;
}

void drawers::draw_top_lineset_2d(const object_header* r, int colour, const layer_entry* l) {
    if (colour == kNoDraw) return;
    const lineset_pen p = lineset_pen_of(r, colour, l);
    style_pen(p.gdi_style);
    vertex_layout v;
    if (!lineset_layout_of(r, &v)) return;
    const int n = v.count + 1;
    if (!g_buf.reserve(static_cast<size_t>(n))) return;
    if (draw_straight(r, p, v, n)) return;
    draw_lineset_views(r, colour, false, v.stride == 12 && v.flags == nullptr && r->spare2 == 0 && p.slot_type < 3);
}

int draw_lineset_segment(const object_header* r, int vertex_a, int vertex_b, int colour) {
    if (r == nullptr || cur_krd == nullptr) return -99;
    int32_t x1, y1, x2, y2;
    int16_t pen;
    if (lineset_get_vertex(r, vertex_a, &x1, &y1, &pen) != 0 || lineset_get_vertex(r, vertex_b, &x2, &y2, &pen) != 0)
        return -99;
    int16_t c = static_cast<int16_t>(colour);
    if (colour == -1) {
        const layer_entry* l = layer_of(r->layer);
        c = l != nullptr && l->color != 0 ? l->color : r->color;
    }
    draw_line_all_views(x1, y1, x2, y2, c, resolve_style(r, g2.inherit), resolve_weight(r, g2.inherit));
    return 0;
}

int draw_lineset_3d(const object_header* r, const int32_t first[3], int colour, int nested) {
    if (colour == kNoDraw || r == nullptr || cur_krd == nullptr) return 0;
    const int16_t c = resolve_colour(colour, r);
    const int16_t style = resolve_style(r, g3.inherit);
    const int16_t weight = resolve_weight(r, g3.inherit);
    const bool face = r->type == KIND_FACE_3D;
    vertex_layout v;
    if (!(face ? face3d_layout_of(r, &v) : lineset_layout_of(r, &v))) return 0;
    bool has_flags = v.flags != nullptr || v.stride == 14;
    if (!face) {
        const int16_t f = read_i16(obj_data(r) + 2);
        has_flags = f > 0 || f < -1;
    }
    int32_t previous[3] = {first[0], first[1], first[2]};
    for (int i = 0; i < v.count; ++i) {
        int32_t d[3];
        vertex_offsets(v, i, &d[0], &d[1], &d[2]);
        const int32_t at[3] = {display::saturate32(int64_t{r->pos_x} + d[0]),
                               display::saturate32(int64_t{r->pos_y} + d[1]),
                               display::saturate32(int64_t{r->pos_z} + d[2])};
        int32_t p[3] = {at[0], at[1], at[2]};
        if (nested) xf3_transform_point(at, p);
        if (!has_flags || vertex_pen(v, i) != kPenMove) draw_line_3d(previous, p, c, style, weight);
        previous[0] = p[0], previous[1] = p[1], previous[2] = p[2];
    }
    // A finished face is closed; a face still being built shows its open outline.
    if (face && v.count > 0 && r->bytecn >= kObjHeaderBytes + 8 &&
        read_i16(obj_data(r) + 4) == kFacePenFinished)
        draw_line_3d(previous, first, c, style, weight);
    return 0;
}

namespace {

// Vertex n (from 1: the reference point, then the stored vertices) of a 3D line set,
// face or node, and how many vertices the object has; false outside them.
bool vertex_3d(const object_header* r, int n, int32_t p[3], int* count) {
    if (r->type == KIND_NODE_3D) {
        *count = 1;
        if (n != 1) return false;
        p[0] = r->pos_x, p[1] = r->pos_y, p[2] = r->pos_z;
        return true;
    }
    vertex_layout v;
    if (!(r->type == KIND_FACE_3D ? face3d_layout_of(r, &v) : lineset_layout_of(r, &v))) return false;
    *count = v.count + 1;
    if (n < 1 || n > *count) return false;
    int32_t d[3] = {0, 0, 0};
    if (n > 1) vertex_offsets(v, n - 2, &d[0], &d[1], &d[2]);
    p[0] = display::saturate32(int64_t{r->pos_x} + d[0]);
    p[1] = display::saturate32(int64_t{r->pos_y} + d[1]);
    p[2] = display::saturate32(int64_t{r->pos_z} + d[2]);
    return true;
}

}  // namespace

int draw_vertex_edges_3d(const object_header* r, int vertex, int colour) {
    if (r == nullptr || cur_krd == nullptr) return -99;
    if (r->type != KIND_LINESET_3D && r->type != KIND_FACE_3D && r->type != KIND_NODE_3D) return -99;
    int count = 0;
    int32_t at[3];
    if (!vertex_3d(r, vertex, at, &count)) return -99;
    int16_t c = static_cast<int16_t>(colour);
    if (colour == -1) {
        const layer_entry* l = layer_of(r->layer);
        c = l != nullptr && l->color != 0 ? l->color : r->color;
    }
    const int16_t style = resolve_style(r, g3.inherit);
    const int16_t weight = resolve_weight(r, g3.inherit);
    // A face is a closed ring: its first vertex follows its last.
    const bool ring = r->type == KIND_FACE_3D && count > 2;
    const int before = vertex > 1 ? vertex - 1 : ring ? count : 0;
    const int after = vertex < count ? vertex + 1 : ring ? 1 : 0;
    int32_t p[3];
    int unused = 0;
    if (before != 0 && vertex_3d(r, before, p, &unused)) draw_line_3d(p, at, c, style, weight);
    if (after != 0 && vertex_3d(r, after, p, &unused)) draw_line_3d(at, p, c, style, weight);
    if (before == 0 && after == 0) {
        int32_t x, y;
        if (view_project_3d_point(at, &x, &y) == 0) draw_node_mark(x, y, c, 1);
    }
    return 0;
}
