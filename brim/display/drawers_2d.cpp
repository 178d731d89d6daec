// The 2D object drawer: every 2D kind of the store, symbol and group instances through
// the 2D instance-transform stack, aux objects and associative dimensions through their
// owners, and the object under construction.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "display/drawers.h"
#include "display/drawers_internal.h"
#include "display/drawers_place.h"
#include "display/gdi_layer.h"
#include "display/line_styles.h"
#include "display/primitives.h"
#include "display/primitives_internal.h"
#include "display/redraw.h"
#include "fonts/stroke_font.h"
#include "display/view_map.h"
#include "core/status.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "store/assoc_records.h"
#include "store/text_mirror.h"
#include "geometry/xform_stack.h"
#include "lumerk.h"
#include "store/aux_records.h"
#include "store/store.h"
#include "store/object_header.h"
#include "store/objid.h"

namespace drawers {
drawer_state g2;
drawer_state g3;

// "Error, Unable to find symbol member", in the status bar: never a box inside a redraw.
void report_missing_member() {
    constexpr int kMsgNoMember = 1553;
    status_msg(get_string(kMsgNoMember));
}
}  // namespace drawers

using namespace drawers;

notice<const object_header*, const object_header*, int, int> instance_attributes_draw{};

namespace {

constexpr int kMsgNoMaster = 1552;
constexpr int kTextOffset = 18;  // the text of a stroke-font text record
constexpr int kTextMax = 1024;

// Linked objects drawn before the objects that link them; a chain that comes back to an
// object already on it (a damaged file) stops there.
constexpr int kMaxLinks = 16;
int32_t g_links[kMaxLinks];
int g_link_depth = 0;

master_chain g_masters;

// ---- Points inside instances -----------------------------------------------------------------

bool nested() { return g2.nesting > 0; }

void place(int32_t* x, int32_t* y) { place_point(nested(), x, y); }

// The top entry's x scale (absolute value) for radii and text heights.
double radius_scale() {
    const xform2d_entry* e = nested() ? xf2_stack_top() : nullptr;
    return e ? std::fabs(e->scale_x) : 1.0;
}

int32_t scaled_radius(int32_t r) {
    if (!nested()) return r;
    return geo::clamp32(static_cast<int64_t>(std::trunc(r * radius_scale())));
}

// The box of the four corners of an extents box, placed.
void placed_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t box[4]) {
    if (!nested()) {
        box[0] = std::min(x1, x2), box[1] = std::min(y1, y2), box[2] = std::max(x1, x2), box[3] = std::max(y1, y2);
        return;
    }
    const int32_t cx[4] = {x1, x2, x2, x1}, cy[4] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i) {
        int32_t x = cx[i], y = cy[i];
        place(&x, &y);
        if (i == 0 || x < box[0]) box[0] = x;
        if (i == 0 || y < box[1]) box[1] = y;
        if (i == 0 || x > box[2]) box[2] = x;
        if (i == 0 || y > box[3]) box[3] = y;
    }
}

// ---- The view window ---------------------------------------------------------------------------

// Whether a box touches the world window of the current view, or of any view of the
// drawing while it is drawn in all of them.
bool touches_window(const int32_t box[4]) {
    bool hit = false;
    display::for_views(display::lines_in_all_views(), [&] {
        const krv* v = cur_krv;
        if (!hit && box[0] <= v->world[kWorldRight] && box[2] >= v->world[kWorldLeft] &&
            box[1] <= v->world[kWorldTop] && box[3] >= v->world[kWorldBottom])
            hit = true;
    });
    return hit;
}

// Top-level objects drawn on the screen into one view are first tested by the extents
// in their header: what lies wholly outside the window costs nothing more, and what
// falls within one pixel draws nothing.
bool screen_tests_apply() {
    const krd* d = cur_krd;
    return cur_krv != nullptr && !d->output_mode && !d->draw_all_views && !app->vertex_display;
}

bool outside_window(const object_header* r) {
    const int32_t* w = cur_krv->world;
    return r->x1 > w[kWorldRight] || r->x2 < w[kWorldLeft] || r->y1 > w[kWorldTop] || r->y2 < w[kWorldBottom];
}

// Whether an object falls within one pixel (that pixel in px, py): false when it is
// larger, or drawn in XOR or with a wide pen, which the primitives do.
bool single_pixel(const object_header* r, int16_t colour, int16_t weight, int32_t* px, int32_t* py) {
    if (r->type == KIND_SYMBOL || r->type == KIND_GROUP || colour < 0 || colour >= 1024 ||
        (weight > 0 && cur_settings->show_weights))
        return false;
    const krv* v = display::map_view();
    int32_t ax, ay, bx, by;
    if (!display::map_drawing()->output_mode) {
        // No pixel of the screen holds 2 x scale world units or more (the one at zero,
        // where the division truncates toward zero from both sides, is the widest).
        const int64_t scale = v->int_scale > 0 ? v->int_scale : 1;
        if (int64_t{r->x2} - r->x1 >= 2 * scale || int64_t{r->y2} - r->y1 >= 2 * scale) return false;
        if (scale >= 2) {
            // One look-up of the scale's divider; x first, as what comes this far is
            // seldom narrower than its pixel.
            const display::ScaleDivider& div = display::divider_for(static_cast<uint32_t>(scale));
            const int64_t left = v->world[kWorldLeft];
            if (div.divide_signed(r->x1 - left) != div.divide_signed(r->x2 - left)) return false;
            display::to_screen_divided(v, div, r->x1, r->y1, &ax, &ay);
            display::to_screen_divided(v, div, r->x2, r->y2, &bx, &by);
        } else {
            display::to_screen(r->x1, r->y1, &ax, &ay);
            display::to_screen(r->x2, r->y2, &bx, &by);
        }
    } else {
        display::to_screen(r->x1, r->y1, &ax, &ay);
        display::to_screen(r->x2, r->y2, &bx, &by);
    }
    if (ax != bx || ay != by) return false;
    *px = ax;
    *py = ay;
    return true;
}

void mark(int32_t x, int32_t y, int16_t colour) { draw_node_mark(x, y, colour, 0); }

// ---- Kinds -------------------------------------------------------------------------------------

struct pen_values {
    int colour_arg;
    int16_t colour, style, weight;
    bool header_in_window = false;  // the header's extents (in order) touch the one view's window
};

void draw_circle(const object_header* r, const pen_values& p) {
    if (r->bytecn < kObjHeaderBytes + 4) return;
    int32_t cx = r->pos_x, cy = r->pos_y;
    place(&cx, &cy);
    if (vertex_display()) {
        mark(cx, cy, contrast_colour(p.colour));
        return;
    }
    const int32_t radius = scaled_radius(circle_data_read(obj_data(r)).radius);
    draw_circle_all_views(cx, cy, radius, p.colour, r->spare2 ? kFilledSlot : p.style, p.weight);
}

void draw_arc(const object_header* r, const pen_values& p) {
    if (r->bytecn < kObjHeaderBytes + static_cast<int>(sizeof(arc_data))) return;
    const arc_data a = arc_data_read(obj_data(r));
    const auto [cx, cy, sx, sy, ex, ey] = place_arc(nested(), r->pos_x, r->pos_y, a);
    if (vertex_display()) {
        const int16_t c = contrast_colour(p.colour);
        mark(cx, cy, c);
        mark(sx, sy, c);
        mark(ex, ey, c);
        return;
    }
    draw_arc_all_views(cx, cy, sx, sy, ex, ey, scaled_radius(a.radius), p.colour, r->spare2 ? kFilledSlot : p.style,
                       p.weight);
}

void draw_ellipse(const object_header* r, const pen_values& p) {
    if (r->bytecn < kObjHeaderBytes + static_cast<int>(sizeof(ellipse_data))) return;
    ellipse_data e = ellipse_data_read(obj_data(r));
    int32_t cx = r->pos_x, cy = r->pos_y;
    place_ellipse(nested(), &cx, &cy, e);
    if (vertex_display()) {
        const int16_t c = contrast_colour(p.colour);
        mark(cx, cy, c);
        if (e.start[0] != e.end[0] || e.start[1] != e.end[1]) {
            mark(e.start[0], e.start[1], c);
            mark(e.end[0], e.end[1], c);
        }
        return;
    }
    draw_ellipse_all_views(cx, cy, e.axis1[0], e.axis1[1], e.axis2[0], e.axis2[1], e.start[0], e.start[1], e.end[0],
                           e.end[1], p.colour, p.style, p.weight);
}

// The text of a text record, cut to what the record holds.
void record_text(const object_header* r, char* out) {
    const int avail = r->bytecn - kObjHeaderBytes - kTextOffset;
    const char* t = reinterpret_cast<const char*>(obj_data(r) + kTextOffset);
    int n = 0;
    while (n < avail && n < kTextMax - 1 && t[n] != '\0') {
        out[n] = t[n];
        ++n;
    }
    out[n] = '\0';
}

// A copy of a text record placed by the instance transform: position, height (times the
// x scale), angle (the turned baseline) and, under a mirroring transform, a height
// turned over, which text_record_mirror makes readable again. The stored record stays.
alignas(8) uint8_t g_text_copy[kPageMaxBytes];

const object_header* placed_text(const object_header* r) {
    if (r->bytecn > static_cast<int>(sizeof g_text_copy)) return r;
    std::memcpy(g_text_copy, r, static_cast<size_t>(r->bytecn));
    auto* copy = reinterpret_cast<object_header*>(g_text_copy);
    uint8_t* d = obj_data(copy);
    place(&copy->pos_x, &copy->pos_y);
    const xform2d_entry* e = xf2_stack_top();
    const double sx = e ? e->scale_x : 1.0, sy = e ? e->scale_y : 1.0, turn = e ? e->rotation : 0.0;
    double size = std::trunc(read_i32(d) * radius_scale());
    const double a = read_i16(d + 6) * 0.1;
    double angle = atan2_deg(sy * sin_deg(a), sx * cos_deg(a)) + turn;
    if ((sx < 0) != (sy < 0)) size = -size;
    angle = std::fmod(angle, 360.0);
    if (angle < 0) angle += 360.0;
    put_le32(d, geo::clamp32(static_cast<int64_t>(size)));
    put_le16(d + 6, static_cast<int16_t>(std::min(3599.0, std::trunc(angle * 10.0))));
    text_record_mirror(copy, 0);
    return copy;
}

void draw_text(const object_header* r, const pen_values& p) {
    if (r->bytecn < kObjHeaderBytes + kTextOffset + 1) return;
    int32_t box[4];
    placed_box(r->x1, r->y1, r->x2, r->y2, box);
    if (vertex_display()) {
        int32_t x = r->pos_x, y = r->pos_y;
        place(&x, &y);
        mark(x, y, contrast_colour(p.colour));
        return;
    }
    // The header's extents (in order) were tested against the one view's window already.
    if (!p.header_in_window && !touches_window(box)) return;
    if (cur_krd->text_redraw) {
        draw_rect_temp_style(box[0], box[1], box[2], box[3], p.colour, kStyleSolid, 0);
        return;
    }
    // The characters are copied out only where they are drawn or measured: a text too
    // small to read stands as a line along its box.
    struct record_chars {
        const object_header* t;
        char text[kTextMax];
    } chars;
    chars.t = nested() ? placed_text(r) : r;
    const object_header* t = chars.t;
    const uint8_t* d = obj_data(t);
    text_box_get_set(1, &box[0], &box[1], &box[2], &box[3]);
    auto fetch = [](const void* ctx) -> const char* {
        auto* c = static_cast<record_chars*>(const_cast<void*>(ctx));
        record_text(c->t, c->text);
        return c->text;
    };
    draw_stroke_text_fetched(t->pos_x, t->pos_y, fetch, &chars, read_i32(d), read_i16(d + 8), read_i16(d + 16),
                             read_i16(d + 14), p.colour, read_i16(d + 10), read_i16(d + 12), read_i16(d + 6),
                             read_i16(d + 4));
}

void draw_node(const object_header* r, const pen_values& p) {
    if (app->walk_filter.displayed && !app->draw_nodes) return;
    int32_t x = r->pos_x, y = r->pos_y;
    place(&x, &y);
    draw_node_mark(x, y, p.colour, 1);
}

void draw_aux(const object_header* r, const pen_values& p) {
    if (vertex_display()) {
        int32_t x = r->pos_x, y = r->pos_y;
        place(&x, &y);
        mark(x, y, contrast_colour(p.colour));
        return;
    }
    object_header* list = nullptr;
    if (aux_instance_subtype(r, nullptr, &list) == 8 && g2.top != nullptr)
        instance_attributes_draw.send(g2.top, list, p.colour_arg, p.colour);
    if (cur_settings->attribute_only) return;
    aux_draw_object(r, g2.nesting, p.colour_arg, p.colour);
}

void draw_assoc(const object_header* r, const pen_values& p) {
    if (vertex_display()) {
        int32_t x = r->pos_x, y = r->pos_y;
        place(&x, &y);
        mark(x, y, contrast_colour(p.colour));
        return;
    }
    if (assoc_library.draw != nullptr) assoc_library.draw(const_cast<uint8_t*>(obj_data(r)), p.colour, p.style, p.weight);
}

int draw_instance(const object_header* r, const pen_values& p);

// Draws one object (step 4 of the drawer) once colour, style and weight are known.
int draw_kind(const object_header* r, const pen_values& p) {
    const bool attribute_only = cur_settings->attribute_only != 0;
    switch (r->type) {
        case KIND_LINESET: {
            if (attribute_only) return 0;
            // The test of the window was made on the header already when its extents are in
            // order.
            if (p.header_in_window) {
                draw_lineset_2d(r, p.colour, nested());
                return 0;
            }
            int32_t box[4];
            placed_box(r->x1, r->y1, r->x2, r->y2, box);
            if (vertex_display() || touches_window(box)) draw_lineset_2d(r, p.colour, nested());
            return 0;
        }
        case KIND_CIRCLE:
            if (!attribute_only) draw_circle(r, p);
            return 0;
        case KIND_ARC:
            if (!attribute_only) draw_arc(r, p);
            return 0;
        case KIND_TEXT:
            if (!attribute_only) draw_text(r, p);
            return 0;
        case KIND_SYMBOL:
        case KIND_GROUP:
            return draw_instance(r, p);
        case KIND_NODE:
            if (!attribute_only) draw_node(r, p);
            return 0;
        case KIND_AUX:
            draw_aux(r, p);
            return 0;
        case KIND_ASSOC:
            if (!attribute_only) draw_assoc(r, p);
            return 0;
        case KIND_ELLIPSE:
            if (!attribute_only) draw_ellipse(r, p);
            return 0;
        default:
            return 0;
    }
}

// The box of an instance: its extents, placed when it is nested.
void draw_instance_box(const object_header* r, int16_t colour) {
    int32_t box[4];
    placed_box(r->x1, r->y1, r->x2, r->y2, box);
    draw_rect_temp_style(box[0], box[1], box[2], box[3], colour, kStyleSolid, 0);
}

// Whether a placed box lies within one pixel of the current view (that pixel in px, py).
bool box_pixel(const int32_t box[4], int32_t* px, int32_t* py) {
    int32_t ax, ay, bx, by;
    display::to_screen(box[0], box[1], &ax, &ay);
    display::to_screen(box[2], box[3], &bx, &by);
    if (ax != bx || ay != by) return false;
    *px = ax, *py = ay;
    return true;
}

// One pixel in the colour, as a one-pixel line draws it (in XOR where the colour is).
void draw_pixel(int32_t x, int32_t y, int16_t colour) {
    if (colour == kNoDraw) return;
    set_pen_color(colour);
    set_line_weight_pen(0);
    set_line_style_pen(0);
    gdi_line(x, y, x + 1, y);
}

// Whether the symbol display mode shows this instance as its box.
bool shown_as_box(int16_t kind) {
    const int16_t mode = cur_krd->symbol_redraw;
    if (kind % 100 == KIND_SYMBOL) return mode == 2 || mode == 4;
    return mode == 3 || mode == 4;
}

// ---- Members drawn once in a redraw --------------------------------------------------------

// What decides the pixels an instance's members draw: the master, where the transforms
// put it, the colour the members are given, the inherited style and weight, whether
// members on hidden layers are left out, and the top-level instance (whose attributes the
// members' attribute records show). Blocks that place one block many times at one spot,
// nested, would otherwise draw it the product of their counts of times.
struct placed_master {
    int32_t master, top, colour;
    int16_t style, weight, by_layer;
    int32_t tx, ty;
    double sx, sy, turn;
    bool operator==(const placed_master&) const = default;
};

struct placed_master_hash {
    size_t operator()(const placed_master& k) const {
        uint64_t h = 0x9e3779b97f4a7c15ULL;
        auto mix = [&h](uint64_t v) { h = (h ^ v) * 0xff51afd7ed558ccdULL, h ^= h >> 32; };
        auto bits = [](double d) {
            uint64_t b;
            d += 0.0;  // -0.0 and 0.0 compare equal: one hash
            std::memcpy(&b, &d, sizeof b);
            return b;
        };
        mix(static_cast<uint32_t>(k.master) | uint64_t{static_cast<uint32_t>(k.top)} << 32);
        mix(static_cast<uint32_t>(k.colour) | uint64_t{static_cast<uint16_t>(k.style)} << 32 |
            uint64_t{static_cast<uint16_t>(k.weight)} << 48);
        mix(static_cast<uint32_t>(k.tx) | uint64_t{static_cast<uint32_t>(k.ty)} << 32);
        mix(bits(k.sx) ^ uint64_t{static_cast<uint16_t>(k.by_layer)});
        mix(bits(k.sy));
        mix(bits(k.turn));
        return static_cast<size_t>(h);
    }
};

constexpr size_t kPlacedMax = size_t{1} << 20;  // placements remembered in one redraw
bool g_once = false;                             // inside a full redraw's drawing of objects
std::unordered_set<placed_master, placed_master_hash> g_placed;

// False when the members of `master` were drawn at the current top transform with the
// same colour and inheritance earlier in this redraw; else remembers them.
bool first_placement(int32_t master, int colour, bool by_layer) {
    if (!g_once) return true;
    const xform2d_entry* e = xf2_stack_top();
    if (e == nullptr) return true;
    placed_master k{};
    k.master = master;
    k.top = g2.top != nullptr ? g2.top->segid : 0;
    k.colour = colour;
    k.style = g2.inherit.on ? g2.inherit.style : int16_t{-2};
    k.weight = g2.inherit.on ? g2.inherit.weight : int16_t{-2};
    k.by_layer = by_layer ? 1 : 0;
    k.tx = e->tx, k.ty = e->ty;
    k.sx = e->scale_x + 0.0, k.sy = e->scale_y + 0.0, k.turn = e->rotation + 0.0;
    if (g_placed.size() >= kPlacedMax) return g_placed.find(k) == g_placed.end();
    return g_placed.insert(k).second;
}

// The members of a master, drawn inside the instance's transform, unless this redraw
// drew them so already. False when the master is missing.
template <typename DrawMember>
bool draw_members(const object_header* instance, const instance_data& in, int colour, bool by_layer,
                  DrawMember draw_member) {
    object_header* master = nullptr;
    if (obj_get(in.master, &master) != 0) return false;
    if (!g_masters.enter(in.master)) return true;
    const xform2d_placement placement{in.scale[0], in.scale[1], in.angle[0], instance->pos_x, instance->pos_y};
    if (xf2_stack_push_instance(&placement) != 0) {
        g_masters.leave();
        return true;
    }
    if (!first_placement(in.master, colour, by_layer)) {
        xf2_stack_pop();
        g_masters.leave();
        return true;
    }
    ++g2.nesting;
    each_member(master, [&](object_header* m) {
        if (redraw_stop_requested()) return false;
        draw_member(m);
        return true;
    });
    --g2.nesting;
    xf2_stack_pop();
    g_masters.leave();
    return true;
}

int draw_instance(const object_header* r, const pen_values& p) {
    instance_data in;
    if (!instance_of(r, &in)) return 0;
    if (in.master == kNoMaster) {
        // Its symbol could not be loaded: the box it had keeps the place visible.
        if (r->x1 <= r->x2 && r->y1 <= r->y2) draw_instance_box(r, p.colour);
        return 0;
    }
    if (vertex_display() && !nested()) {
        int32_t x = r->pos_x, y = r->pos_y;
        mark(x, y, contrast_colour(p.colour));
    }
    inheritance_begin(g2, r);
    const bool top = g2.nesting == 0;
    const object_header* saved_top = g2.top;
    if (top) g2.top = r;
    int result = 0;
    auto finish = [&] {
        if (top) g2.top = saved_top;
        inheritance_end(g2, r);
        return result;
    };
    // Nested instances too: a master of masters drawn whole at every level costs the
    // product of their sizes, most of it outside the window or under a pixel.
    if (!vertex_display() && !cur_krd->draw_all_views && (top || (r->x1 <= r->x2 && r->y1 <= r->y2))) {
        int32_t box[4];
        placed_box(r->x1, r->y1, r->x2, r->y2, box);
        const int box_class = instance_box_class(box[0], box[1], box[2], box[3]);
        if (box_class == -99) return finish();
        if (box_class == 1) {
            int32_t px, py;
            if (box_pixel(box, &px, &py))
                draw_pixel(px, py, p.colour);
            else
                draw_instance_box(r, p.colour);
            return finish();
        }
    }
    if (shown_as_box(r->type)) {
        draw_instance_box(r, p.colour);
        return finish();
    }
    const int colour = member_colour(g2, r, p.colour_arg);
    const bool by_layer = cur_krd->symbol_redraw == 1;
    const bool found = draw_members(r, in, colour, by_layer, [&](const object_header* m) {
        if (by_layer && m->type != KIND_SYMBOL && m->type != KIND_GROUP && m->type != KIND_AUX) {
            const layer_entry* l = layer_of(m->layer);
            if (l != nullptr && !l->visible) return;
        }
        draw_obj_2d(m, colour);
    });
    if (!found) {
        status_msg(get_string(kMsgNoMaster));
        result = -99;
    }
    return finish();
}

bool on_link_chain(int32_t id) {
    for (int i = 0; i < g_link_depth; ++i)
        if (g_links[i] == id) return true;
    return false;
}

void draw_linked(const object_header* r, int colour) {
    const int32_t linked = r->attr_segid;
    if (linked == r->segid || on_link_chain(linked) || on_link_chain(r->segid) || g_link_depth >= kMaxLinks) return;
    g_links[g_link_depth++] = r->segid;
    draw_obj_2d_by_id(linked, colour);
    --g_link_depth;
}

}  // namespace

int instance_box_class(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (output_mode()) return 0;
    if (!box_in_view_window(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))) return -99;
    const int16_t limit = cur_settings ? cur_settings->min_pixel_height : 0;
    int32_t w, h;
    world_to_pixels_dist(display::saturate32(std::llabs(int64_t{x2} - x1)), &w);
    world_to_pixels_dist(display::saturate32(std::llabs(int64_t{y2} - y1)), &h);
    return w <= limit && h <= limit ? 1 : 0;
}

namespace {

// Everything after the test of the window: the linked object, the pen, one pixel or the
// drawing by kind.
[[gnu::noinline]] int draw_visible_2d(const object_header* r, int colour, bool screen_tests) {
    if (r->type != KIND_GROUP && r->attr_segid != 0) draw_linked(r, colour);
    const layer_entry* l = layer_of(r->layer);
    pen_values p{colour, resolve_colour(colour, r, l), resolve_style(r, g2.inherit, l),
                 resolve_weight(r, g2.inherit, l), screen_tests && r->x1 <= r->x2 && r->y1 <= r->y2};
    if (vertex_display() && nested()) return 0;
    // Within one pixel the primitives draw nothing (a line ends before its last pixel, a
    // curve of that size is skipped): the object is passed over at once. A node's mark
    // is larger than its one point and is drawn.
    int32_t px, py;
    if (screen_tests && r->type != KIND_NODE && single_pixel(r, p.colour, p.weight, &px, &py)) return 0;
    lstyle_reset_continuation();
    return draw_kind(r, p);
}

// A top-level line set on the screen, the commonest object of a redraw, with only what
// draw_visible_2d would do for it: the colour, and the line set itself. What may take
// another way there (a linked object, extents out of order, a box small enough to be one
// pixel) goes through draw_visible_2d.
int draw_top_lineset(const object_header* r, int colour) {
    const int64_t scale = cur_krv->int_scale > 0 ? cur_krv->int_scale : 1;
    if (r->attr_segid != 0 || r->x1 > r->x2 || r->y1 > r->y2 ||
        (int64_t{r->x2} - r->x1 < 2 * scale && int64_t{r->y2} - r->y1 < 2 * scale))
        return draw_visible_2d(r, colour, true);
    const layer_entry* l = layer_of(r->layer);
    const int16_t c = resolve_colour(colour, r, l);
    lstyle_reset_continuation();
    if (!cur_settings->attribute_only) draw_top_lineset_2d(r, c, l);
    return 0;
}

}  // namespace

bool g_drawers_general_only = false;

void drawers_redraw_begin() {
    g_placed.clear();
    g_once = true;
}

void drawers_redraw_end() {
    g_once = false;
    // A redraw of a large expansion leaves its table behind; the memory goes with it.
    if (g_placed.bucket_count() > 4096) g_placed = {};
    else g_placed.clear();
}

header_cull header_cull_2d() {
    header_cull c;
    if (cur_krd == nullptr || cur_settings == nullptr || app->mode_3d || !screen_tests_apply()) return c;
    const int32_t* w = cur_krv->world;
    c.on = true;
    c.left = w[kWorldLeft], c.bottom = w[kWorldBottom], c.right = w[kWorldRight], c.top = w[kWorldTop];
    return c;
}

int draw_obj_2d(const object_header* r, int colour) {
    if (r == nullptr || r->type > 100 || !(r->flags & OBJ_NEW) || app->mode_3d || cur_krd == nullptr ||
        cur_settings == nullptr)
        return 0;
    if (r->type == KIND_LINESET && objid_is_temp(r->segid)) obj_lineset_extents(r->segid);
    const bool screen_tests = !nested() && screen_tests_apply() && culled_by_extents(r->type);
    if (screen_tests && outside_window(r)) return 0;
    if (screen_tests && r->type == KIND_LINESET && !g_drawers_general_only) return draw_top_lineset(r, colour);
    return draw_visible_2d(r, colour, screen_tests);
}

int draw_obj_2d_by_id(object_id id, int colour) {
    object_header* r = nullptr;
    if (obj_get(id, &r) != 0) return -99;
    return draw_obj_2d(r, colour);
}

void draw_cursor_obj_2d(int colour) {
    const object_header* r = building_record();
    if (r == nullptr || r->type > 100) return;
    if (r->type == KIND_LINESET) obj_lineset_extents(cur_krd->building_id);
    draw_obj_2d(r, colour);
}

namespace {
// The store shows an object through the drawers.
const question_fill<int, const object_header*, int> show_object_fill{store_show_object, draw_obj_2d};
}  // namespace
