// The drawing calls of aux types.
#include "display/aux_draw.h"

#include <algorithm>

#include "core/api_address.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "geometry/xform_stack.h"

// Draws bitmaps, metafile pictures, frames and single lines for aux types, turning drawing corners
// into screen rectangles view by view. The bitmap, picture and frame calls go through each_view,
// which switches cur_krv and puts it back afterwards. Image draws go through aux_each_image_view,
// which also points aux_draw_dc at the view's context, and AuxDrawScreenLine draws only while that
// handle is set.
HDC aux_draw_dc{};

namespace {

// Runs `draw` in the current view, or in every view from the first when the drawing
// draws in all views; the view current before is current again at the end.
template <typename F>
void each_view(F draw) {
    if (cur_krd == nullptr) return;
    krv* const saved = cur_krv;
    if (cur_krd->draw_all_views) {
        for (krv* v = dwg_view_next(cur_krd, nullptr); v != nullptr; v = dwg_view_next(cur_krd, v)) {
            cur_krv = v;
            draw();
        }
    } else if (cur_krv != nullptr) {
        draw();
    }
    cur_krv = saved;
}

}  // namespace

int16_t aux_colour_index(int16_t colour) {
    const int16_t highlight = app->highlight_color;
    switch (colour) {
        case -1: return 0;
        case -2: return highlight;
        // The colour below the highlight must not reach 0, which is the background: a highlight of
        // 14 gives 13, while 0 and 1 both give 2.
        case -4: return highlight < 2 ? int16_t{2} : static_cast<int16_t>(highlight - 1);
        default: return colour;
    }
}

void aux_each_image_view(void (*draw)(void* context), void* context) {
    if (cur_krd == nullptr || cur_krv == nullptr) return;
    krv* const saved = cur_krv;
    const HDC saved_dc = aux_draw_dc;
    const bool all = cur_krd->draw_all_views && !cur_krd->output_mode;
    krv* previous = nullptr;
    // The copy to the window waits until the next view is reached or the loop ends, with previous
    // as the view just drawn. A view without dc2 was drawn straight into its window and needs no
    // copy.
    auto put_copy_on_window = [&]() {
        if (previous == nullptr || !previous->dc2 || app->redraw_in_progress) return;
        view_cursor_take_off.send();
        BitBlt(previous->dc, 0, 0, previous->width, previous->height, previous->dc2, 0, 0, SRCCOPY);
    };
    // With all false the loop runs once, for the saved view, because the step then yields null.
    for (krv* v = all ? dwg_view_next(cur_krd, nullptr) : saved; v != nullptr;
         v = all ? dwg_view_next(cur_krd, v) : nullptr) {
        if (all && v->minimised) continue;
        put_copy_on_window();
        cur_krv = v;
        aux_draw_dc = v->dc2 ? v->dc2 : v->dc;
        draw(context);
        previous = v;
    }
    put_copy_on_window();
    cur_krv = saved;
    aux_draw_dc = saved_dc;
}

extern "C" {

void KroTransformPoint(int32_t* point) {
    if (point == nullptr) return;
    if (app->mode_3d) {
        // The input is copied first because the result is written over the same array. Only this
        // branch touches a third coordinate.
        const int32_t in[3] = {point[0], point[1], point[2]};
        xf3_transform_point(in, point);
    } else {
        xf2_transform_point(point[0], point[1], &point[0], &point[1]);
    }
}

int32_t KroDrawBitmap(int32_t* corner1, int32_t* corner2, HBITMAP bitmap, int32_t source_width,
                      int32_t source_height, DWORD rop) {
    if (corner1 == nullptr || corner2 == nullptr) return 0;
    for (int i = 0; i < 2; ++i)
        if (corner1[i] > corner2[i]) std::swap(corner1[i], corner2[i]);
    // The corners are mapped again for each view while it is current. After the ordering above, y1
    // comes from the smaller drawing y, and the fill takes y2 before y1.
    each_view([&] {
        int32_t x1, y1, x2, y2;
        world_to_screen(corner1[0], corner1[1], &x1, &y1);
        world_to_screen(corner2[0], corner2[1], &x2, &y2);
        if (bitmap)
            gdi_blit_bitmap(x1, y1, x2, y2, bitmap, source_width, source_height, rop);
        else
            fill_rect_color(x1, y2, x2, y1, 0);
    });
    return 0;
}

int32_t KroDrawPicture(const int32_t* corner1, const int32_t* corner2, const aux_picture* picture) {
    if (corner1 == nullptr || corner2 == nullptr || picture == nullptr) return 0;
    each_view([&] {
        int32_t x1, y1, x2, y2;
        world_to_screen(corner1[0], corner1[1], &x1, &y1);
        world_to_screen(corner2[0], corner2[1], &x2, &y2);
        // The picture's top-left corner is the rectangle's: the smaller x, the smaller y.
        gdi_play_picture(std::min(x1, x2), std::max(y1, y2), std::max(x1, x2), std::min(y1, y2),
                         picture->mapping_mode, picture->metafile);
    });
    return 0;
}

int32_t KroDrawFrame(int32_t* corner1, int32_t* corner2, int16_t colour) {
    if (corner1 == nullptr || corner2 == nullptr || cur_krd == nullptr) return 0;
    if (!api_array_fits(corner1, 2, sizeof *corner1) || !api_array_fits(corner2, 2, sizeof *corner2)) return 0;
    const int16_t index = aux_colour_index(colour);
    set_xor_mode(0);
    each_view([&] {
        int32_t x1, y1, x2, y2;
        world_to_screen(corner1[0], corner1[1], &x1, &y1);
        world_to_screen(corner2[0], corner2[1], &x2, &y2);
        // The frame insets from the left and from the bottom on screen: x1 left, y1 bottom.
        gdi_object_frame(std::min(x1, x2), std::max(y1, y2), std::max(x1, x2), std::min(y1, y2), index);
    });
    return 0;
}

int32_t AuxDrawScreenLine(int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y) {
    if (!aux_draw_dc || cur_krd == nullptr) return 0;
    MoveToEx(aux_draw_dc, from_x, from_y, nullptr);
    LineTo(aux_draw_dc, to_x, to_y);
    // LineTo stops short of its end point, so SetPixel adds that pixel, and a line of zero length
    // is still one pixel. The value returned is the colour set, or -1 when SetPixel fails; a black
    // pixel also gives 0.
    return static_cast<int32_t>(SetPixel(aux_draw_dc, to_x, to_y, gdi_colour_value(cur_krd, cur_krd->pen_color)));
}

}  // extern "C"
