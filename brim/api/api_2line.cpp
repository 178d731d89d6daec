// The double-line builder. One double line is open at a time. The picked points are kept
// and both sides are worked out again from them at every step (at most 28 points), so
// that stepping back gives exactly the sides the shorter path had. While the path grows
// its sides are drawn as a rubber band; at the end they become two line sets made through
// the line-set builders, in one undo group.
//
// The caller's pen, separation and justification are saved by the start and given back
// by the end, so a command or macro finds its own settings again afterwards.
#include <algorithm>
#include "api/api_2line.h"

#include <cmath>
#include <cstdlib>

#include "api/api_builders.h"
#include "api/api_edit.h"
#include "api/api_settings.h"
#include "display/draw_interface.h"
#include "display/primitives.h"
#include "core/context_fields.h"
#include "core/message_boxes.h"
#include "geometry/dline.h"
#include "geometry/geo2d.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/undo.h"

namespace {

constexpr int16_t kOk16 = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError16 = static_cast<int16_t>(KRO_ERROR);
constexpr int16_t kTrue = static_cast<int16_t>(KRO_TRUE);
constexpr int16_t kFalse = static_cast<int16_t>(KRO_FALSE);
constexpr int16_t kObjectColour = static_cast<int16_t>(KRO_OBJECT_COLOR);
constexpr int kFullPair = 25;  // points after which a pair is finished and a new one goes on

struct pen_set {
    int16_t layer, style, weight, colour;
    int32_t separation;
    int16_t justification;  // the interface's code: 0 left, 1 right, 2 centre
};

struct dline_state {
    bool open = false;
    dline_point centre[kDlineMaxPoints]{};
    int count = 0;
    bool has_start = false;  // the sides begin at a previous pair's ends
    dline_point start_a{}, start_b{};
    dline_point end_a{}, end_b{};  // the last built pair's side ends
    bool has_end = false;
    int16_t back_dir = 0;
    pen_set line{};   // the double line's own pen
    pen_set saved{};  // the caller's, given back at the end
    dline_point drawn_a[kDlineMaxPoints]{}, drawn_b[kDlineMaxPoints]{};
    int drawn = 0;  // points of the sides shown as the rubber band
};

dline_state dl;

int16_t stored_justification(int16_t code) { return code == 0 ? kDlineLeft : (code == 1 ? kDlineRight : kDlineCentre); }

bool KroSetSeparationChecked(int32_t separation) { return KroSet2lineSeparation(separation) == kOk16; }

pen_set current_pen() {
    return {KroGetActLayer(), KroGetStyle(), KroGetWeight(), KroGetCurColor(), KroGet2lineSeparation(),
            KroGet2lineJustification()};
}

// Makes the pen current; false when a setter refuses.
bool make_current(const pen_set& p) {
    return KroSetActLayer(p.layer) == kOk16 && KroSetStyle(p.style) == kOk16 && KroSetWeight(p.weight) == kOk16 &&
           KroSetCurColor(p.colour) == kOk16 && KroSetSeparationChecked(p.separation) &&
           (p.justification < 0 || KroSet2lineJustification(p.justification) == kOk16);
}

void sides(const dline_point* toward, bool closed, dline_point* a, dline_point* b) {
    dline_sides(dl.centre, dl.count, dl.line.separation, stored_justification(dl.line.justification),
                dl.has_start ? &dl.start_a : nullptr, dl.has_start ? &dl.start_b : nullptr, toward, closed, a, b);
}

void draw_polyline(const dline_point* p, int n, int16_t colour) {
    for (int i = 1; i < n; ++i)
        draw_line_all_views(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, colour, dl.line.style, dl.line.weight);
}

void erase_band() {
    if (dl.drawn > 1) {
        draw_polyline(dl.drawn_a, dl.drawn, 0);
        draw_polyline(dl.drawn_b, dl.drawn, 0);
    }
    dl.drawn = 0;
}

void show_band() {
    erase_band();
    if (dl.count < 2) return;
    sides(nullptr, false, dl.drawn_a, dl.drawn_b);
    dl.drawn = dl.count;
    draw_polyline(dl.drawn_a, dl.drawn, dl.line.colour);
    draw_polyline(dl.drawn_b, dl.drawn, dl.line.colour);
}

// One side as a committed line set in the current pen: its id, or 0.
int32_t build_side(const dline_point* p, int n) {
    const KRO_DD_POINT first{p[0].x, p[0].y};
    if (KroObjStartline(&first, dl.line.layer, dl.line.style, dl.line.weight, dl.line.colour) != kOk16) return 0;
    for (int i = 1; i < n; ++i) {
        const KRO_DD_POINT q{p[i].x, p[i].y};
        if (KroObjAddtoline(&q, KRO_DRAWTO) == KRO_ERROR) return 0;
    }
    const int32_t id = KroObjEndline(kTrue, kFalse, kObjectColour);
    return id == KRO_ERROR || id == KRO_OK ? 0 : id;
}

// Builds the pair from the sides; false when either side failed (nothing is kept).
bool build_pair(const dline_point* a, const dline_point* b, int n, int16_t display, int16_t colour, int32_t* id_a,
                int32_t* id_b) {
    erase_band();
    undo_begin_group();
    const int32_t ia = build_side(a, n);
    const int32_t ib = ia != 0 ? build_side(b, n) : 0;
    undo_end_group();
    if (ia == 0 || ib == 0) {
        if (ia != 0) KroEditDelete(ia);
        return false;
    }
    if (display == kTrue) {
        KroEditDraw(ia, colour);
        KroEditDraw(ib, colour);
    }
    dl.end_a = a[n - 1];
    dl.end_b = b[n - 1];
    dl.has_end = true;
    if (id_a != nullptr) *id_a = ia;
    if (id_b != nullptr) *id_b = ib;
    return true;
}

void close_down() {
    dl.open = false;
    dl.count = 0;
    make_current(dl.saved);
}

// Starts a pair at the point with the double line's pen, continuing the last pair's ends
// when asked.
void begin(dline_point p, bool cont) {
    dl.has_start = cont && dl.has_end;
    dl.start_a = dl.end_a;
    dl.start_b = dl.end_b;
    dl.centre[0] = p;
    dl.count = 1;
    dl.drawn = 0;
    dl.open = true;
}

}  // namespace

int16_t twoline_check_limits(int32_t x, int32_t y) {
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    ctx_world_limits(&min_x, &min_y, &max_x, &max_y);
    // In 64 bits: a point near the end of the coordinate range plus the separation would
    // wrap in 32.
    const int64_t s = KroGet2lineSeparation();
    if (int64_t{x} - s >= min_x && int64_t{x} + s <= max_x && int64_t{y} - s >= min_y && int64_t{y} + s <= max_y)
        return 0;
    error_box(get_string(1214));
    return -99;
}

bool dline_is_open() { return dl.open; }

void dline_reset() {
    dl = dline_state{};
}

int32_t dline_remove_last_point(int16_t display, int32_t* x, int32_t* y) {
    if (!dl.open) return KRO_ERROR;
    if (dl.count <= 1) {
        erase_band();
        close_down();
        return KRO_ABORT;
    }
    --dl.count;
    dl.back_dir = dl.count >= 2 ? static_cast<int16_t>(
                                      (static_cast<int>(seg_angle_deg(dl.centre[dl.count - 2].x, dl.centre[dl.count - 2].y,
                                                                      dl.centre[dl.count - 1].x, dl.centre[dl.count - 1].y)) +
                                       180) %
                                      360)
                                : 0;
    if (display == kTrue)
        show_band();
    else
        dl.drawn = 0;
    *x = dl.centre[dl.count - 1].x;
    *y = dl.centre[dl.count - 1].y;
    return KRO_OK;
}

extern "C" {

int16_t KroObjStart2line(const KRO_DD_POINT* first, int16_t layer, int16_t style, int16_t weight, int16_t colour,
                         int32_t separation, int16_t justification, int16_t cont) {
    if (first == nullptr || dl.open || layer < 1 || layer > 255 || weight < 0 || weight > 127 || colour < 1 ||
        colour > 255 || justification < 0 || justification > 2 || separation < 0 || separation > 500000000)
        return kError16;
    dl.saved = current_pen();
    dl.line = {layer, style, weight, colour, separation, justification};
    if (!make_current(dl.line)) {
        make_current(dl.saved);
        return kError16;
    }
    begin({first->x, first->y}, cont == kTrue);
    dl.back_dir = 0;
    return kOk16;
}

int16_t KroObjEnd2line(int16_t keep, int16_t display, int16_t colour, int16_t finish, const KRO_DD_POINT* end,
                       int32_t* id_a, int32_t* id_b) {
    char word[24];
    if (!dl.open || !draw_mode_word(colour, word, sizeof word)) return kError16;
    const dline_point toward = end != nullptr ? dline_point{end->x, end->y} : dl.centre[dl.count - 1];
    dline_point a[kDlineMaxPoints], b[kDlineMaxPoints];
    sides(finish == kTrue && end != nullptr ? &toward : nullptr, false, a, b);
    if (keep != kTrue || dl.count < 2) {
        erase_band();
        close_down();
        return keep != kTrue ? kOk16 : kError16;
    }
    const bool built = build_pair(a, b, dl.count, display, colour, id_a, id_b);
    close_down();
    return built ? kOk16 : kError16;
}

int16_t KroObjAddto2line(const KRO_DD_POINT* point, int16_t display, int32_t* id_a, int32_t* id_b) {
    if (!dl.open || point == nullptr) return kError16;
    const dline_point p{point->x, point->y};
    if (p == dl.centre[dl.count - 1]) return kError16;
    // The separation checked is the double line's own.
    const int32_t keep_sep = KroGet2lineSeparation();
    KroSetSeparationChecked(dl.line.separation);
    const bool inside = twoline_check_limits(p.x, p.y) == 0;
    KroSetSeparationChecked(keep_sep);
    if (!inside) return kError16;
    const dline_point last = dl.centre[dl.count - 1];
    const int dir = static_cast<int>(seg_angle_deg(last.x, last.y, p.x, p.y));
    // Whole degrees, measured around the circle: a fold-back across 0/360 degrees would
    // throw the mitred corners far past the path.
    const int turn = std::abs(dir - dl.back_dir) % 360;
    if (dl.count >= 2 && std::min(turn, 360 - turn) < 6) return static_cast<int16_t>(KRO_WARNING);
    dl.back_dir = static_cast<int16_t>((dir + 180) % 360);
    if (dl.count >= kFullPair) {
        dline_point a[kDlineMaxPoints], b[kDlineMaxPoints];
        sides(&p, false, a, b);
        if (!build_pair(a, b, dl.count, display, kObjectColour, id_a, id_b)) {
            close_down();
            return kError16;
        }
        begin(last, true);
    }
    dl.centre[dl.count++] = p;
    const dline_point first = dl.centre[0];
    const int64_t s = dl.line.separation;
    if (std::abs(int64_t{p.x} - first.x) <= s && std::abs(int64_t{p.y} - first.y) <= s) {
        // The path came back to its start: the last and first corners are mitred too.
        dline_point a[kDlineMaxPoints], b[kDlineMaxPoints];
        sides(nullptr, true, a, b);
        const bool built = build_pair(a, b, dl.count, display, kObjectColour, id_a, id_b);
        close_down();
        return built ? static_cast<int16_t>(KRO_ABORT) : kError16;
    }
    if (display == kTrue) show_band();
    return kOk16;
}

}  // extern "C"
