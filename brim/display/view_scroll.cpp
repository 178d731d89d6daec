// The views' own scroll bars: a step is the drawing's scroll distance (INI ScrollBy) as
// a percentage of the world window's extent along the bar; the range is the drawing's
// scroll step count (INI ScrollPosNum) and the thumb starts in the middle.
#include <algorithm>

#include "display/drawers.h"
#include "core/window_ids.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "display/view_scroll.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "display/gdi_layer.h"
#include "display/workplane.h"
#include "display/line_styles.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "win32.h"

namespace {

HWND long_window(HWND window, int index) { return HWND(static_cast<uint32_t>(GetWindowLongPtr(window, index))); }

// How many steps (positive towards the end of the bar) a request moves from `pos`.
int32_t steps_of(int code, int32_t pos, int32_t max, int32_t thumb, int32_t extent, int32_t step) {
    switch (code) {
        case SB_LINEUP: return pos > 0 ? -1 : 0;
        case SB_LINEDOWN: return pos < max ? 1 : 0;
        case SB_PAGEUP:
        case SB_PAGEDOWN: {
            // As many whole steps as fit in the extent less one; with no step, to the end.
            const int32_t fit = step > 0 ? std::max<int32_t>(0, (extent - 1) / step) : max;
            return code == SB_PAGEUP ? -std::min(fit, pos) : std::min(fit, max - pos);
        }
        case SB_THUMBPOSITION: return thumb - pos;
        case SB_TOP: return -pos;
        case SB_BOTTOM: return max - pos;
        default: return 0;  // SB_THUMBTRACK, SB_ENDSCROLL
    }
}

}  // namespace

void view_scroll(HWND window, UINT message, WPARAM wparam) {
    krv* view = window_view(window);
    if (view == nullptr) return;
    const bool horizontal = message == WM_HSCROLL;
    HWND bar = long_window(window, horizontal ? kLongHScroll : kLongVScroll);
    if (!bar) return;
    const int code = LOWORD(wparam);
    if (code == SB_THUMBTRACK || code == SB_ENDSCROLL) return;
    const bool switched = view != cur_krv && kr_viewswitch(view);
    if (view != cur_krv || cur_krd == nullptr) {
        if (switched) kr_viewrestore();
        return;
    }
    const int32_t pos = GetScrollPos(bar, SB_CTL);
    int min = 0, max = 0;
    GetScrollRange(bar, SB_CTL, &min, &max);
    const int64_t extent64 = horizontal ? int64_t{view->world[2]} - view->world[0]
                                        : int64_t{view->world[3]} - view->world[1];
    const int32_t extent = static_cast<int32_t>(std::clamp<int64_t>(extent64, 0, INT32_MAX));
    // Truncated toward zero.
    const int32_t step = static_cast<int32_t>(static_cast<double>(extent) * cur_krd->scroll_step * 0.01);
    const int32_t steps = steps_of(code, pos, max, static_cast<int16_t>(HIWORD(wparam)), extent, step);
    if (steps != 0) {
        SetScrollPos(bar, SB_CTL, pos + steps, TRUE);
        int64_t cx = (int64_t{view->world[0]} + view->world[2]) / 2;
        int64_t cy = (int64_t{view->world[1]} + view->world[3]) / 2;
        // Towards the end of a bar: right, or down (towards smaller y).
        if (horizontal) cx += int64_t{steps} * step;
        else cy -= int64_t{steps} * step;
        view_set_scale_centre_int(view->int_scale, static_cast<int32_t>(std::clamp<int64_t>(cx, INT32_MIN, INT32_MAX)),
                                  static_cast<int32_t>(std::clamp<int64_t>(cy, INT32_MIN, INT32_MAX)));
        redraw_views(0);
    }
    if (switched) kr_viewrestore();
}

void view_set_scroll(int16_t flags, int32_t position) {
    if (cur_krv == nullptr || !cur_krv->window) return;
    const int32_t middle = cur_krd != nullptr ? cur_krd->scroll_positions / 2 : 0;
    const int32_t at = position == -1 ? middle : position;
    if (flags & 1) {
        if (HWND bar = long_window(cur_krv->window, kLongVScroll)) SetScrollPos(bar, SB_CTL, at, TRUE);
    }
    if (flags & 2) {
        if (HWND bar = long_window(cur_krv->window, kLongHScroll)) SetScrollPos(bar, SB_CTL, at, TRUE);
    }
}

void view_place_scroll_bars(HWND window, int32_t width, int32_t height) {
    const int v = app->vscroll_width, h = app->hscroll_height;
    if (HWND bar = long_window(window, kLongVScroll)) MoveWindow(bar, width, 0, v, height + 1, TRUE);
    if (HWND bar = long_window(window, kLongHScroll)) MoveWindow(bar, 0, height, width + 1, h, TRUE);
    if (HWND box = long_window(window, kLongSizeBox)) MoveWindow(box, width, height, v, h, TRUE);
}
