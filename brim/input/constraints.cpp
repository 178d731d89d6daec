// Pick constraints and the shared input helpers.
#include "input/constraints.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "display/grid_draw.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "geometry/geo2d.h"
#include "lumerk.h"
#include "store/transform.h"
#include "geometry/data_records.h"
#include "store/vertex_layout.h"

namespace {

struct limits {
    int32_t min_x, min_y, max_x, max_y;
};

constexpr int32_t kNoVertex = -990;  // KRO_OFF

limits world_limits() {
    if (cur_krd != nullptr) return {cur_krd->min_x, cur_krd->min_y, cur_krd->max_x, cur_krd->max_y};
    return {krd_template.min_x, krd_template.min_y, krd_template.max_x, krd_template.max_y};
}

// The allowed direction nearest to `angle` (tenths, 0 to 3599) around the circle, so that
// a direction just below 360 degrees can snap to 0: below 90 degrees the multiples of the
// snap below 360; above, the snap's remainder by 90 degrees in each quadrant. A tie goes
// anticlockwise.
int32_t nearest_snap_angle(int32_t angle, int32_t s) {
    std::vector<int32_t> allowed;
    if (s < 900) {
        for (int32_t a = 0; a < 3600; a += s) allowed.push_back(a);
    } else {
        for (int k = 0; k <= 3; ++k) allowed.push_back(s % 900 + k * 900);
    }
    int32_t best = allowed.front(), best_distance = 3601;
    bool best_ahead = false;
    for (const int32_t a : allowed) {
        const int32_t ahead = ((a - angle) % 3600 + 3600) % 3600;
        const int32_t distance = ahead <= 1800 ? ahead : 3600 - ahead;
        const bool is_ahead = ahead <= 1800 && ahead != 0;
        if (distance < best_distance || (distance == best_distance && is_ahead && !best_ahead)) {
            best = a;
            best_distance = distance;
            best_ahead = is_ahead;
        }
    }
    return best;
}

}  // namespace

void round_to_step(int32_t* value, int32_t step) {
    const limits l = world_limits();
    round_to_step_within(value, step, l.min_x, l.max_x);
}

void ortho_pick_axis(int32_t ax, int32_t ay, int32_t* x, int32_t* y) {
    const int64_t dx = std::llabs(int64_t{*x} - ax), dy = std::llabs(int64_t{*y} - ay);
    if (dx < dy)
        *x = ax;
    else
        *y = ay;
}

int angle_snap_by(int16_t s, int32_t ax, int32_t ay, int32_t* x, int32_t* y) {
    if (s == 0) return 0;
    if (s % 900 == 0) {
        ortho_pick_axis(ax, ay, x, y);
        return 0;
    }
    const double dx = double(*x) - ax, dy = double(*y) - ay;
    int32_t angle = static_cast<int32_t>(std::atan2(dy, dx) * 180.0 / M_PI * 10.0);
    if (angle < 0) angle += 3600;
    angle = nearest_snap_angle(angle, s);
    if (angle % 3600 == 900) {
        ortho_pick_axis(ax, ay, x, y);
        return 0;
    }
    const double t = angle / 10.0;
    const limits l = world_limits();
    const int32_t old_x = *x, old_y = *y;
    // The coordinate is computed along the axis the snapped direction leans to: a pick
    // that leans the other way would multiply by a tangent beyond 1 (near 90 degrees
    // huge), throwing the point far past the pick. Beyond that the results saturate.
    const bool x_leaning = std::fabs(dx) >= std::fabs(dy);
    const bool snapped_x_leaning = std::fabs(cos_deg(t)) >= std::fabs(sin_deg(t)) - 1e-12;
    const bool snapped_y_leaning = std::fabs(sin_deg(t)) >= std::fabs(cos_deg(t)) - 1e-12;
    if (x_leaning ? snapped_x_leaning : !snapped_y_leaning) {
        *y = geo::trunc32(ay + tan_deg(t) * dx);
        if (*y < l.min_y || *y > l.max_y) {
            *y = old_y;
            *x = geo::trunc32(ax + tan_deg(90.0 - t) * dy);
        }
    } else {
        *x = geo::trunc32(ax + tan_deg(90.0 - t) * dy);
        if (*x < l.min_x || *x > l.max_x) {
            *x = old_x;
            *y = geo::trunc32(ay + tan_deg(t) * dx);
        }
    }
    return 0;
}

int angle_snap(int32_t ax, int32_t ay, int32_t* x, int32_t* y) {
    const int16_t s = cur_settings != nullptr ? cur_settings->snap_angle : 0;
    return angle_snap_by(s, ax, ay, x, y);
}

void cursor_grid_lock(int32_t* x, int32_t* y) {
    grid_lock_point(x, y);
    const krv* v = cur_krv;
    if (v == nullptr || app->digitizer_poll_state == 2) return;
    int32_t sx, sy;
    world_to_screen(*x, *y, &sx, &sy);
    if (sx < 0) *x = geo::clamp32(int64_t{*x} + v->grid_x);
    if (sx > v->width) *x = geo::clamp32(int64_t{*x} - v->grid_x);
    // Screen y grows downwards: above the view is a world point too high.
    if (sy < 0) *y = geo::clamp32(int64_t{*y} - v->grid_y);
    if (sy > v->height) *y = geo::clamp32(int64_t{*y} + v->grid_y);
}

int32_t lineset_set_vertex(object_header* record, int32_t x, int32_t y, int n) {
    vertex_layout v;
    if (record == nullptr || !lineset_layout_of(record, &v) || n < 1 || n > v.count + 1) return kNoVertex;
    // The layout points into the record itself: its entries are written in place.
    uint8_t* entries = const_cast<uint8_t*>(v.entries);
    const int skip = v.stride == 14 ? 2 : 0;
    if (n == 1) {
        const int64_t ddx = int64_t{record->pos_x} - x, ddy = int64_t{record->pos_y} - y;
        for (int i = 0; i < v.count; ++i) {
            uint8_t* e = entries + i * v.stride + skip;
            put_le32(e, geo::clamp32(get_le32(e) + ddx));
            put_le32(e + 4, geo::clamp32(get_le32(e + 4) + ddy));
        }
        record->pos_x = x;
        record->pos_y = y;
    } else {
        uint8_t* e = entries + (n - 2) * v.stride + skip;
        put_le32(e, geo::clamp32(int64_t{x} - record->pos_x));
        put_le32(e + 4, geo::clamp32(int64_t{y} - record->pos_y));
    }
    obj_recalc_extents(record->segid);
    return record->segid;
}

void name_8dot3(char* name, const char* default_extension) {
    char base[9] = "", ext[4] = "";
    const char* dot = std::strchr(name, '.');
    const size_t base_len = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
    std::snprintf(base, sizeof base, "%.*s", static_cast<int>(base_len < 8 ? base_len : 8), name);
    const char* e = dot ? dot + 1 : (default_extension && default_extension[0] == '.' ? default_extension + 1 : default_extension);
    std::snprintf(ext, sizeof ext, "%.3s", e ? e : "");
    std::snprintf(name, 13, "%s.%s", base, ext);
    for (char* p = name; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

int verify_overwrite(const char* path) {
    if (!file_exists(path)) return 0;
    return yes_no_box(get_string(6501), 1) ? 0 : -99;
}
