// The 3D drag cursor's table and its drawing with the 3D cursor.
#include "input/point3d_drag.h"

#include <cstring>

#include "display/drawers.h"
#include "display/primitives.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "geometry/geo2d.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "store/store.h"

namespace {

int16_t screen16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

drag_cursor_entry g_table[kDragCursorEntries];
int g_count = 0;
int g_mark = 0;

int16_t drag_colour() {
    return static_cast<int16_t>((cur_settings != nullptr ? cur_settings->cursor_color : 7) + 1024);
}

void place(const int32_t p[3], int16_t relative, const int32_t base[3], int32_t out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = relative ? geo::clamp32(int64_t{base[k]} + p[k]) : p[k];
}

}  // namespace

int drag_cursor_add3d(int16_t kind, const int32_t p1[3], int16_t relative1, const int32_t p2[3], int16_t relative2) {
    if (g_count >= kDragCursorEntries || p1 == nullptr || p2 == nullptr) return -99;
    drag_cursor_entry& e = g_table[g_count++];
    e.kind = kind;
    std::memcpy(e.p1, p1, sizeof e.p1);
    std::memcpy(e.p2, p2, sizeof e.p2);
    e.relative1 = relative1 != 0 ? 1 : 0;
    e.relative2 = relative2 != 0 ? 1 : 0;
    return 0;
}

int drag_cursor_add2d(int16_t kind, int32_t x1, int32_t y1, int16_t relative1, int32_t x2, int32_t y2,
                      int16_t relative2) {
    // The view commands pass their kind again as the point flags: anything but 0 is an
    // offset from the cursor.
    const int32_t a[3] = {x1, y1, 0}, b[3] = {x2, y2, 0};
    return drag_cursor_add3d(kind, a, relative1, b, relative2);
}

void drag_cursor_mark(int16_t restore) {
    if (restore) {
        g_count = g_mark;
        g_mark = 0;
    } else {
        g_mark = g_count;
    }
}

void drag_cursor_clear() { g_count = g_mark = 0; }

int drag_cursor_count() { return g_count; }
int drag_cursor_mark_index() { return g_mark; }
const drag_cursor_entry& drag_cursor_at(int i) { return g_table[i]; }

void drag_cursor_draw(int16_t sx, int16_t sy, const int32_t point[3], bool on_plane) {
    if (g_mark >= g_count || cur_krv == nullptr) return;
    const int16_t colour = drag_colour();
    // Cursor-relative view-plane points start at the cursor's point on the view plane.
    int32_t vx = 0, vy = 0;
    screen_to_world(sx, sy, &vx, &vy);
    const int32_t view_base[3] = {vx, vy, 0};
    for (int i = g_mark; i < g_count; ++i) {
        const drag_cursor_entry& e = g_table[i];
        int32_t a[3], b[3];
        switch (e.kind) {
            case 1:
                place(e.p1, e.relative1, point, a);
                place(e.p2, e.relative2, point, b);
                draw_line_3d_temp_style(a, b, colour, 0, 0);
                break;
            case 2:
                place(e.p1, e.relative1, view_base, a);
                place(e.p2, e.relative2, view_base, b);
                draw_rect_temp_style(a[0], a[1], b[0], b[1], colour, 0, 0);
                break;
            case 3:
                if (!on_plane) break;
                place(e.p1, e.relative1, point, a);
                place(e.p2, e.relative2, point, b);
                draw_box_3d(a, b, colour, 0, 0);
                break;
            case -1:
            case -2: {
                // Offsets from the cursor come from callers unchecked: summed wide.
                const int32_t x1 = e.relative1 ? geo::clamp32(int64_t{sx} + e.p1[0]) : e.p1[0];
                const int32_t y1 = e.relative1 ? geo::clamp32(int64_t{sy} + e.p1[1]) : e.p1[1];
                const int32_t x2 = e.relative2 ? geo::clamp32(int64_t{sx} + e.p2[0]) : e.p2[0];
                const int32_t y2 = e.relative2 ? geo::clamp32(int64_t{sy} + e.p2[1]) : e.p2[1];
                // Screen points as drawing points of the view, so the XOR pen and the
                // clipping of the temporary drawers apply alike.
                int32_t w1x, w1y, w2x, w2y;
                screen_to_world(screen16(x1), screen16(y1), &w1x, &w1y);
                screen_to_world(screen16(x2), screen16(y2), &w2x, &w2y);
                if (e.kind == -1)
                    draw_line_temp_style(w1x, w1y, w2x, w2y, colour, 0, 0);
                else
                    draw_rect_temp_style(w1x, w1y, w2x, w2y, colour, 0, 0);
                break;
            }
            default: break;
        }
    }
}

extern "C" {

int16_t KroMake3DCursor(osl* list, int16_t type, const int32_t* point1, int16_t flag1, const int32_t* point2,
                        int16_t flag2) {
    if (point1 == nullptr) return static_cast<int16_t>(KRO_ERROR);
    // The points are records a macro may hold anywhere: read by value, byte by byte.
    int32_t p1[3], p2[3];
    std::memcpy(p1, point1, sizeof p1);
    if (point2 != nullptr) std::memcpy(p2, point2, sizeof p2);
    if (type == 0) {
        // The drag image of every whole object of the list (the drawing's own for NULL),
        // relative to point 1; a full table ends it.
        osl* l = list != nullptr ? static_cast<osl*>(list) : (cur_krd != nullptr ? cur_krd->selection : nullptr);
        if (l == nullptr) return static_cast<int16_t>(KRO_OK);
        const osl_scan_keep kept(l);
        osl_scan_reset(l);
        int32_t id = 0;
        int16_t vcount = 0;
        while (osl_scan_next(l, &id, &vcount) == 0) {
            object_header* r = nullptr;
            if (vcount > 0 || obj_lookup(id, &r) != 0) continue;
            if (drag_cursor_add_object3d(r, p1) != 0) break;
        }
        return static_cast<int16_t>(KRO_OK);
    }
    if (point2 == nullptr || (flag1 != 0 && flag1 != 1) || (flag2 != 0 && flag2 != 1))
        return static_cast<int16_t>(KRO_ERROR);
    const int16_t kind = type == 1 ? 1 : type == 6 ? 3 : 0;
    if (kind == 0 || drag_cursor_add3d(kind, p1, flag1, p2, flag2) != 0) return static_cast<int16_t>(KRO_ERROR);
    return static_cast<int16_t>(KRO_OK);
}

}  // extern "C"
