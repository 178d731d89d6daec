// Display services of the frame's windows and start-up, in their least forms: views
// have no device contexts and draw nothing until the display builds them. Each is weak,
// so that the display's own definition takes its place as soon as it is linked in.
#include "display/least_frame_display.h"

#include "display/least_view_map.h"
#include "frame/drawing_records.h"

// least form: views get their device contexts with the display.
[[gnu::weak]] void view_dc_setup() {}

// least form: the view mapping comes with the display; the view keeps its new size.
[[gnu::weak]] void view_resize(int16_t width, int16_t height) {
    if (cur_krv == nullptr) return;
    cur_krv->width = width;
    cur_krv->height = height;
}

// least form: the pixel density is taken with the display's device contexts.
[[gnu::weak]] void update_device_density() {}

// least form: line styles are loaded into the slots with the display.
[[gnu::weak]] void load_line_styles_all() {}

// least form: the view mapping comes with the display; the world window moves by the
// change of its centre.
[[gnu::weak]] void view_set_scale_centre_int(int32_t, int32_t cx, int32_t cy) {
    if (cur_krv == nullptr) return;
    int32_t* w = cur_krv->world;
    const int64_t dx = int64_t{cx} - (int64_t{w[0]} + w[2]) / 2;
    const int64_t dy = int64_t{cy} - (int64_t{w[1]} + w[3]) / 2;
    w[0] = static_cast<int32_t>(w[0] + dx);
    w[2] = static_cast<int32_t>(w[2] + dx);
    w[1] = static_cast<int32_t>(w[1] + dy);
    w[3] = static_cast<int32_t>(w[3] + dy);
}

// least form: views draw nothing yet.
[[gnu::weak]] void redraw_all_windows() {}

// least form: the work plane is drawn with the 3D display.
[[gnu::weak]] void draw_work_plane(int16_t) {}

// least form: no full redraw runs until views draw.
[[gnu::weak]] bool redraw_in_progress() { return false; }

// least form: no full redraw runs until views draw; nothing waits.
[[gnu::weak]] void invalidate_list_add(HWND) {}

// least form: views have no off-screen copy until the display makes one.
[[gnu::weak]] void view_copy_offscreen(krv*, const RECT*) {}

// least form: views have no device context to fill until the display makes one.
[[gnu::weak]] void view_fill_background(krv*, const RECT*) {}
