// The contour curve: every point picked after the first four adds one Hermite span to the
// line set under construction, so the curve grows while the user picks. Undo steps back
// one point at a time, across the parts a pen change or a full line set committed. Each
// contour is one undo group; Esc finishes it and starts the next.
#include "draw/contour_command.h"

#include <vector>

#include "api/api_builders.h"
#include "api/api_create.h"
#include "api/api_edit.h"
#include "api/api_settings.h"
#include "draw/command_ask.h"
#include "draw/line_commands.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "display/primitives.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/builders.h"
#include "geometry/curve_gen_contour.h"
#include "kro_constants.h"
#include "macro/recording.h"
#include "store/object_header.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

constexpr int16_t kObjectColour = static_cast<int16_t>(KRO_OBJECT_COLOR);
constexpr int16_t kErase = static_cast<int16_t>(KRO_ERASE);
constexpr int16_t kTrue = static_cast<int16_t>(KRO_TRUE);
constexpr int16_t kFalse = static_cast<int16_t>(KRO_FALSE);
constexpr size_t kHistoryMax = 255;

struct pen {
    int16_t layer, style, weight, colour;
    bool operator==(const pen&) const = default;
};

pen settings_pen() {
    const kro_pen p = kro_pen_current();
    return {p.layer, p.style, p.weight, p.colour};
}

struct point {
    int32_t x, y;
};

struct contour {
    contour_window w{};
    std::vector<point> history;
    std::vector<int32_t> parts;  // the line sets committed in this contour, oldest first
    pen last_pen{};
    int32_t last_x = 0, last_y = 0;  // the last generated vertex
    int16_t resolution = 10;
    int16_t recording = 0;
    bool building = false;
    bool end = false;  // another command came: the command ends
};

void mark(double x, double y, bool show) {
    draw_node_mark(static_cast<int32_t>(x), static_cast<int32_t>(y), show ? app->highlight_color : int16_t{0}, 1);
}

void unmark_window(const contour& c, int count = 4) {
    for (int i = 0; i < count; ++i) mark(c.w.x[i], c.w.y[i], false);
}

bool start_line(contour& c, int32_t x, int32_t y, const pen& p) {
    const KRO_DD_POINT first{x, y};
    if (KroObjStartline(&first, p.layer, p.style, p.weight, p.colour) != KRO_OK) return false;
    c.last_pen = p;
    c.building = true;
    return true;
}

// Ends the line set under construction, keeping it; the settings are the pen restored.
int32_t end_line(contour& c) {
    const pen now = settings_pen();
    obj_build.saved_layer = now.layer;
    obj_build.saved_style = now.style;
    obj_build.saved_weight = now.weight;
    obj_build.saved_color = now.colour;
    const int32_t id = KroObjEndline(kTrue, kFalse, kObjectColour);
    c.building = false;
    if (id > 0) {
        KroEditDraw(id, kObjectColour);
        macro_record_resume(c.recording);
        record_built_lineset(id, kFalse, kObjectColour);
        int16_t again = 0;
        macro_record_pause(&again);
        c.parts.push_back(id);
    }
    return id;
}

void discard_line(contour& c) {
    KroObjEndline(kFalse, kFalse, kErase);
    c.building = false;
}

void pen_check(contour& c) {
    const pen now = settings_pen();
    if (now == c.last_pen) return;
    end_line(c);
    start_line(c, c.last_x, c.last_y, now);
}

bool span(contour& c, contour_span_kind kind) {
    std::vector<int32_t> xs(c.resolution), ys(c.resolution);
    contour_span_points(c.w, kind, c.resolution, xs.data(), ys.data());
    if (kind == contour_span_kind::first) {
        c.last_x = static_cast<int32_t>(c.w.x[0]);
        c.last_y = static_cast<int32_t>(c.w.y[0]);
        if (!start_line(c, c.last_x, c.last_y, settings_pen())) return false;
    }
    for (int i = 0; i < c.resolution; ++i) {
        pen_check(c);
        if (!c.building) return false;
        const KRO_DD_POINT p{xs[i], ys[i]};
        const int32_t got = KroObjAddtoline(&p, KRO_DRAWTO);
        if (got == KRO_ERROR) return false;
        if (got != KRO_OK) c.parts.push_back(got);
        draw_line_all_views(c.last_x, c.last_y, xs[i], ys[i], c.last_pen.colour, c.last_pen.style,
                            c.last_pen.weight);
        c.last_x = xs[i];
        c.last_y = ys[i];
    }
    return true;
}

bool history_add(contour& c, point p) {
    if (c.history.size() >= kHistoryMax) {
        // The line set is full of picks: it is kept and a new one goes on from the end of
        // the curve so far, so that the next span joins it.
        end_line(c);
        c.parts.clear();
        c.history.clear();
        if (!start_line(c, c.last_x, c.last_y, settings_pen())) return false;
    }
    c.history.push_back(p);
    return true;
}

bool reopen_last_part(contour& c, int32_t* x, int32_t* y) {
    if (c.parts.empty()) return false;
    const int32_t id = c.parts.back();
    c.parts.pop_back();
    if (lineset_reopen(id, x, y) != KRO_OK) return false;
    c.building = true;
    c.last_pen = settings_pen();
    object_header* h = nullptr;
    if (obj_build.line_id >= 0 && obj_get(obj_build.line_id, &h) == 0)
        c.last_pen = {h->layer, h->style, h->weight, h->color};
    return true;
}

// Takes the last span off the curve and shifts the window back one point. False when the
// curve could not be taken back (the command ends).
bool step_back(contour& c) {
    const auto w1x = static_cast<int32_t>(c.w.x[1]), w1y = static_cast<int32_t>(c.w.y[1]);
    int32_t cx = c.last_x, cy = c.last_y;
    while (cx != w1x || cy != w1y) {
        int32_t x = 0, y = 0;
        const int popped = lineset_pop_vertex(&x, &y);
        if (popped == 0 || popped == -98) {
            draw_line_all_views(x, y, cx, cy, 0, c.last_pen.style, c.last_pen.weight);
            cx = x;
            cy = y;
        }
        if (popped == 0) continue;
        if (popped == -99) return false;
        if (popped == -98 && cx == w1x && cy == w1y) {
            // Only the start point is left and it is where the curve now ends: go on
            // from there in the pen of the part before it.
            discard_line(c);
            pen p = c.last_pen;
            object_header* h = nullptr;
            if (!c.parts.empty() && obj_get(c.parts.back(), &h) == 0) p = {h->layer, h->style, h->weight, h->color};
            if (!start_line(c, cx, cy, p)) return false;
            break;
        }
        discard_line(c);
        if (!reopen_last_part(c, &cx, &cy)) return false;
    }
    mark(c.w.x[3], c.w.y[3], false);
    for (int i = 3; i > 0; --i) {
        c.w.x[i] = c.w.x[i - 1];
        c.w.y[i] = c.w.y[i - 1];
    }
    const point first = c.history.size() >= 5 ? c.history[c.history.size() - 5] : c.history.front();
    c.w.x[0] = first.x;
    c.w.y[0] = first.y;
    mark(c.w.x[0], c.w.y[0], true);
    mark(c.w.x[2], c.w.y[2], true);
    c.last_x = cx;
    c.last_y = cy;
    c.history.pop_back();
    return true;
}

enum class got { point, none, undo };

// One point of the contour. While starting, Undo is handed back to the caller; later it
// takes the last span back, or drops the contour when too few points are left to hold one.
got get_point(contour& c, bool starting, int32_t* x, int32_t* y) {
    for (;;) {
        const cmd_answer a = cmd_ask_msg(starting && c.history.empty() ? 3003 : 3004, x, y);
        if (a == cmd_answer::point) {
            mark(*x, *y, true);
            return got::point;
        }
        if (a == cmd_answer::esc) return got::none;
        if (a == cmd_answer::other) {
            c.end = true;
            return got::none;
        }
        if (starting) return got::undo;
        if (c.history.size() < 4) {
            discard_line(c);
            unmark_window(c);
            c.history.clear();
            return got::none;
        }
        if (!step_back(c)) {
            c.end = true;
            return got::none;
        }
    }
}

bool contour_start(contour& c) {
    c.parts.clear();
    undo_end_group();
    undo_begin_group();
    c.history.clear();
    int i = 0;
    while (i < 4) {
        int32_t x = 0, y = 0;
        const got g = get_point(c, true, &x, &y);
        if (g == got::point) {
            c.w.x[i] = x;
            c.w.y[i] = y;
            c.history.push_back({x, y});
            ++i;
            continue;
        }
        if (g == got::undo && i > 0) {
            --i;
            mark(c.w.x[i], c.w.y[i], false);
            c.history.pop_back();
            continue;
        }
        unmark_window(c, i);
        return false;
    }
    return span(c, contour_span_kind::first) && span(c, contour_span_kind::middle);
}

bool contour_finish(contour& c) {
    if (!c.building) return true;
    if (!span(c, contour_span_kind::last)) return false;
    const int32_t id = end_line(c);
    unmark_window(c);
    return id > 0;
}

}  // namespace

int32_t cmd_curve_contour() {
    contour c;
    c.history.reserve(kHistoryMax);
    c.resolution = contour_resolution_fixed(cur_krd->contour_resolution);
    cur_krd->contour_resolution = c.resolution;
    macro_record_pause(&c.recording);
    undo_begin_group();
    while (contour_start(c)) {
        for (;;) {
            int32_t x = 0, y = 0;
            if (get_point(c, false, &x, &y) != got::point) break;
            mark(c.w.x[0], c.w.y[0], false);
            for (int i = 0; i < 3; ++i) {
                c.w.x[i] = c.w.x[i + 1];
                c.w.y[i] = c.w.y[i + 1];
            }
            c.w.x[3] = x;
            c.w.y[3] = y;
            if (!history_add(c, {x, y}) || !span(c, contour_span_kind::middle)) {
                c.end = true;
                break;
            }
        }
        if (c.end) {
            if (c.building) discard_line(c);
            break;
        }
        if (!contour_finish(c)) break;
    }
    undo_end_group();
    macro_record_resume(c.recording);
    return 0;
}
