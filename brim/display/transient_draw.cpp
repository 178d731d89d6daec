// The developer interface's transient drawing: lines, rectangles, circles, arcs, texts,
// nodes and 3D outlines drawn on the screen without storing anything. What is drawn goes
// at the next redraw.
#include "display/transient_draw.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/api_address.h"
#include "display/primitives.h"
#include "display/proj3d.h"
#include "fonts/stroke_font.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "kro_constants.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

}  // namespace

// The value is rewritten only when it resolves; a refused colour such as -3 or 256 stays as it
// was. Without an app record the highlight counts as 1, so -2 gives 1 and -4 gives 0.
bool draw_color_resolve(int16_t* colour) {
    const int16_t highlight = app != nullptr ? app->highlight_color : 1;
    switch (*colour) {
        case -1: *colour = 0; return true;  // the background: erases
        case -2: *colour = highlight; return true;
        case -4: *colour = static_cast<int16_t>(highlight - 1); return true;
        default: return *colour >= 0 && *colour <= 255;
    }
}

// The colour is resolved before the weight is tested, so a false answer can still leave it
// changed. The drawing functions below pass the address of their own by-value parameter, which
// keeps the change away from their callers and hands the resolved index on to the drawing.
bool pen_args_check(int16_t* colour, int16_t style, int16_t weight) {
    if (style < 0 || style > 15) return false;
    if (!draw_color_resolve(colour)) return false;
    return weight >= 0 && weight <= 127;
}

// Starts out empty here; KroDrawTrueType puts its request through it, with kError as the first
// argument.
question<int16_t, const KRO_DD_POINT*, const char*, const KRO_TRUETYPE_INFO*, int16_t> transient_truetype_draw{};

extern "C" {

int16_t KroDrawLine(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, int16_t colour, int16_t style, int16_t weight) {
    // The null tests stand first so that the short circuit refuses a missing point before anything
    // reads it; the same order holds in the functions below.
    if (p1 == nullptr || p2 == nullptr || !pen_args_check(&colour, style, weight)) return kError;
    draw_line_all_views(p1->x, p1->y, p2->x, p2->y, colour, style, weight);
    return kOk;
}

int16_t KroDrawRect(const KRO_DD_POINT* c1, const KRO_DD_POINT* c2, int16_t colour, int16_t style, int16_t weight) {
    if (c1 == nullptr || c2 == nullptr || !pen_args_check(&colour, style, weight)) return kError;
    draw_rect_all_views(c1->x, c1->y, c2->x, c2->y, colour, style, weight);
    return kOk;
}

int16_t KroDrawCircle(const KRO_DD_POINT* centre, int32_t radius, int16_t colour, int16_t style, int16_t weight) {
    // Only a negative radius is refused; 0 goes through to the drawing.
    if (centre == nullptr || radius < 0 || !pen_args_check(&colour, style, weight)) return kError;
    draw_circle_all_views(centre->x, centre->y, radius, colour, style, weight);
    return kOk;
}

int16_t KroDrawArc(const KRO_DD_POINT* centre, const KRO_DD_POINT* start, const KRO_DD_POINT* end, int32_t radius,
                   int16_t colour, int16_t style, int16_t weight) {
    if (centre == nullptr || start == nullptr || end == nullptr || radius < 0 ||
        !pen_args_check(&colour, style, weight))
        return kError;
    draw_arc_all_views(centre->x, centre->y, start->x, start->y, end->x, end->y, radius, colour, style, weight);
    return kOk;
}

// Works in the order check, translate, record the box, draw: each refusal comes before
// text_box_get_set, so a refused call changes neither the text box nor the screen.
int16_t KroDrawText(const KRO_DD_POINT* position, const char* text, const KRO_TEXT_INFO* info, int16_t colour) {
    if (position == nullptr || text == nullptr || info == nullptr || !draw_color_resolve(&colour)) return kError;
    KRO_TEXT_INFO t;
    // A bytewise copy needs no particular alignment of the caller's record, and the later steps
    // all read this one copy.
    std::memcpy(&t, info, sizeof t);
    int16_t hjus = 0, vjus = 0;
    // The interface's justification constants become the codes draw_stroke_text is given: 4, 5 and
    // 3 across, then 3, 2 and 1 up and down. Centre is 3 in both, while the other codes differ, so
    // the two switches cannot share a table. An unlisted value is an error, with no default
    // justification.
    switch (t.hjus) {
        case KRO_LEFT: hjus = 4; break;
        case KRO_RIGHT: hjus = 5; break;
        case KRO_CENTER: hjus = 3; break;
        default: return kError;
    }
    switch (t.vjus) {
        case KRO_CENTER: vjus = 3; break;
        case KRO_BOTTOM: vjus = 2; break;
        case KRO_TOP: vjus = 1; break;
        default: return kError;
    }
    // The box's far corner is the position plus the height: a sum that leaves the world's
    // numbers is refused (the height comes from a macro unchecked).
    const int64_t far_x = int64_t{position->x} + t.height, far_y = int64_t{position->y} + t.height;
    // The sums are made in 64 bits so that they are exact when compared. An x of 2147483000 with a
    // height of 1000 gives 2147484000, above 2147483647, and is refused; after this test the casts
    // to int32 below lose nothing.
    if (far_x > INT32_MAX || far_x < INT32_MIN || far_y > INT32_MAX || far_y < INT32_MIN) return kError;
    int32_t box[4] = {position->x, position->y, static_cast<int32_t>(far_x), static_cast<int32_t>(far_y)};
    // The call takes addresses, which is why the corners are kept in a local array; the drawing
    // below uses the position itself and not the box.
    text_box_get_set(1, &box[0], &box[1], &box[2], &box[3]);
    // Factors become whole numbers, cut towards zero: a width factor of 1.25 is passed as 125 and
    // a rotation of 22.55 as 225. The slant is shifted by 45, so -45 becomes 0 and an upright 0
    // becomes 45.
    draw_stroke_text(position->x, position->y, text, t.height, static_cast<int16_t>(std::trunc(t.width_factor * 100.0)),
                     static_cast<int16_t>(t.slant + 45), t.font, colour, hjus, vjus,
                     static_cast<int16_t>(std::trunc(t.rotation * 10.0)), t.char_sp);
    return kOk;
}

int16_t KroDrawNode(const void* point, int16_t colour) {
    if (point == nullptr || !draw_color_resolve(&colour)) return kError;
    int32_t x = 0, y = 0;
    // The point is 2D or 3D by the program's mode: the macro's variable must hold it.
    const bool three = app != nullptr && app->mode_3d;
    // The pointer is untyped, so the mode alone decides how many bytes are read. The size is
    // tested before either memcpy below touches the variable.
    if (!api_array_fits(point, 1, three ? sizeof(KRO_DDD_POINT) : sizeof(KRO_DD_POINT))) return kError;
    if (three) {
        KRO_DDD_POINT p;
        std::memcpy(&p, point, sizeof p);
        const int32_t q[3] = {p.x, p.y, p.z};
        if (view_project_3d_point(q, &x, &y) != 0) return kOk;  // behind the eye: nothing to draw
    } else {
        KRO_DD_POINT p;
        std::memcpy(&p, point, sizeof p);
        x = p.x;
        y = p.y;
    }
    draw_node_mark(x, y, colour, 1);
    return kOk;
}

int16_t KroDraw3DLine(const KRO_DDD_POINT* p1, const KRO_DDD_POINT* p2, int16_t colour, int16_t style,
                      int16_t weight) {
    if (p1 == nullptr || p2 == nullptr || !pen_args_check(&colour, style, weight)) return kError;
    const int32_t a[3] = {p1->x, p1->y, p1->z}, b[3] = {p2->x, p2->y, p2->z};
    // The end points go on in world coordinates; unlike the node functions, this one does no
    // projection of its own.
    draw_line_3d(a, b, colour, style, weight);
    return kOk;
}

// The coordinates come as three parallel arrays, point i being xs[i], ys[i], zs[i]. Two points are
// enough: the segment is then drawn there and back.
int16_t KroDraw3DFace(const int32_t* xs, const int32_t* ys, const int32_t* zs, int16_t count, int16_t colour,
                      int16_t style, int16_t weight) {
    if (xs == nullptr || ys == nullptr || zs == nullptr || count < 2 || !pen_args_check(&colour, style, weight))
        return kError;
    // All three arrays are measured before the first segment, so a short one refuses the call with
    // nothing drawn.
    if (!api_array_fits(xs, count, sizeof *xs) || !api_array_fits(ys, count, sizeof *ys) ||
        !api_array_fits(zs, count, sizeof *zs))
        return kError;
    // With count 3 the pairs are 0-1, 1-2 and 2-0: i runs one ahead of the starting index, and i %
    // count turns the last end point back to 0.
    for (int i = 1; i <= count; ++i) {
        const int j = i % count;  // the last segment closes the outline
        const int32_t a[3] = {xs[i - 1], ys[i - 1], zs[i - 1]}, b[3] = {xs[j], ys[j], zs[j]};
        draw_line_3d(a, b, colour, style, weight);
    }
    return kOk;
}

// Takes a 3D point whatever the mode, where KroDrawNode chooses by it. A point that does not
// project is left out and the answer is still KRO_OK.
int16_t KroDraw3DNode(const KRO_DDD_POINT* point, int16_t colour) {
    if (point == nullptr || !draw_color_resolve(&colour)) return kError;
    const int32_t q[3] = {point->x, point->y, point->z};
    int32_t x = 0, y = 0;
    if (view_project_3d_point(q, &x, &y) == 0) draw_node_mark(x, y, colour, 1);
    return kOk;
}

int16_t KroDrawTrueType(const KRO_DD_POINT* position, const char* text, const KRO_TRUETYPE_INFO* info,
                        int16_t colour) {
    if (position == nullptr || text == nullptr || info == nullptr || !draw_color_resolve(&colour)) return kError;
    // The colour handed on is already resolved, so whoever answers does not see the codes -1, -2
    // and -4.
    return transient_truetype_draw.ask(kError, position, text, info, colour);
}

}  // extern "C"
