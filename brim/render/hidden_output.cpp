// Drawing and capturing the visible pieces of hidden-line removal.
#include "render/hidden_output.h"

#include <algorithm>

#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "display/gdi_layer.h"
#include "display/line_styles.h"
#include "display/vector_capture.h"
#include "display/view_picture.h"
#include "display/view_map.h"

hidden_picture_hooks hidden_pictures{};
bool hidden_capture_one_call_at_a_time = false;

namespace {

// The vector format's slot among the registered clipboard formats.
constexpr int kVectorFormatSlot = 1;

struct capture_state {
    bool clipboard = false;
    bool vectors = false;
    HDC metafile{};
    HDC bitmap{};
    int32_t min[2] = {0, 0}, max[2] = {0, 0};
    int32_t meta_width = 1, meta_height = 1;
    // The pens of the pieces' colours, made once for the capture; the bitmap keeps the
    // last one selected (its pixels are the same whatever is selected between pieces).
    HPEN pens[256] = {};
    int bitmap_colour = -1;
};
capture_state g_capture;

// A point of the window in the metafile's own units (y down from the top).
void to_metafile(int32_t x, int32_t y, int* mx, int* my) {
    const double w = std::max<double>(1.0, double(g_capture.max[0]) - g_capture.min[0]);
    const double h = std::max<double>(1.0, double(g_capture.max[1]) - g_capture.min[1]);
    const double k = std::max(w / g_capture.meta_width, h / g_capture.meta_height);
    *mx = int((double(x) - g_capture.min[0]) / k);
    *my = int((double(g_capture.max[1]) - y) / k);
}

COLORREF colour_value(int16_t colour) {
    return cur_krd != nullptr ? cur_krd->colors[std::clamp<int>(colour, 0, 255)] : RGB(255, 255, 255);
}

// One piece through the general calls: a pen made, selected, the line and its end pixel,
// the null pen selected again and the pen deleted (the reference the capture's picture
// is checked against).
void draw_into(HDC dc, int16_t colour, int x1, int y1, int x2, int y2) {
    const COLORREF c = colour_value(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    // The line stops short of its end point.
    SetPixel(dc, x2, y2, c);
    SelectObject(dc, GetStockObject(NULL_PEN));
    (void)old;
    DeleteObject(pen);
}

HPEN capture_pen(int16_t colour) {
    HPEN& pen = g_capture.pens[std::clamp<int>(colour, 0, 255)];
    if (!pen) pen = CreatePen(PS_SOLID, 1, colour_value(colour));
    return pen;
}

// The piece into the picture: the calls of draw_into with the colour's pen kept, so that
// the picture's records are the same.
void draw_into_picture(HDC dc, int16_t colour, int x1, int y1, int x2, int y2) {
    HPEN pen = capture_pen(colour);
    if (!pen) return draw_into(dc, colour, x1, y1, x2, y2);
    SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SetPixel(dc, x2, y2, colour_value(colour));
    SelectObject(dc, GetStockObject(NULL_PEN));
}

// The piece into the bitmap: its pen selected only when the colour changes.
void draw_into_bitmap(HDC dc, int16_t colour, int x1, int y1, int x2, int y2) {
    HPEN pen = capture_pen(colour);
    if (!pen) return draw_into(dc, colour, x1, y1, x2, y2);
    if (g_capture.bitmap_colour != colour) {
        SelectObject(dc, pen);
        g_capture.bitmap_colour = colour;
    }
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SetPixel(dc, x2, y2, colour_value(colour));
}

// The bitmap's pen taken out as draw_into leaves it, and the kept pens deleted.
void capture_pens_free() {
    if (g_capture.bitmap && g_capture.bitmap_colour >= 0) SelectObject(g_capture.bitmap, GetStockObject(NULL_PEN));
    g_capture.bitmap_colour = -1;
    for (HPEN& pen : g_capture.pens)
        if (pen) DeleteObject(pen), pen = HPEN();
}

}  // namespace

int32_t hidden_capture_begin() {
    g_capture = capture_state{};
    const krv* v = cur_krv;
    if (v == nullptr) return 0;
    g_capture.min[0] = v->world[kWorldLeft], g_capture.min[1] = v->world[kWorldBottom];
    g_capture.max[0] = v->world[kWorldRight], g_capture.max[1] = v->world[kWorldTop];
    if (!OpenClipboard(app->frame_window)) return 0;
    g_capture.clipboard = true;
    EmptyClipboard();
    if (clipvec_begin() != 1) {
        CloseClipboard();
        g_capture.clipboard = false;
        return -99;
    }
    g_capture.vectors = true;
    if (hidden_pictures.metafile_begin != nullptr)
        g_capture.metafile =
            hidden_pictures.metafile_begin(g_capture.min, g_capture.max, &g_capture.meta_width, &g_capture.meta_height);
    if (g_capture.meta_width < 1) g_capture.meta_width = 1;
    if (g_capture.meta_height < 1) g_capture.meta_height = 1;
    if (hidden_pictures.bitmap_begin != nullptr) g_capture.bitmap = hidden_pictures.bitmap_begin(g_capture.min, g_capture.max);
    return 0;
}

void hidden_draw_segment(int16_t layer, int16_t colour, int16_t style, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2) {
    if (clip_segment_to_view_inplace(&x1, &y1, &x2, &y2) == 0) return;
    // An edge seen end-on draws nothing and would be a line without length on the clipboard.
    if (g_capture.vectors && (x1 != x2 || y1 != y2)) {
        clipvec_set_pen(layer);
        clipvec_add(x1, y1, x2, y2, colour, style, 0);
    }
    // The view keeps what it shows, for a print of it.
    view_picture_add(colour, style, x1, y1, x2, y2);
    view_picture_draw_line(colour, style, x1, y1, x2, y2);
    if (g_capture.metafile) {
        int a, b, c, d;
        to_metafile(x1, y1, &a, &b);
        to_metafile(x2, y2, &c, &d);
        if (hidden_capture_one_call_at_a_time) draw_into(g_capture.metafile, colour, a, b, c, d);
        else draw_into_picture(g_capture.metafile, colour, a, b, c, d);
    }
    if (g_capture.bitmap) {
        // The bitmap covers the view's window at the view's own pixels.
        int32_t a, b, c, d;
        world_to_screen(x1, y1, &a, &b);
        world_to_screen(x2, y2, &c, &d);
        if (hidden_capture_one_call_at_a_time) draw_into(g_capture.bitmap, colour, a, b, c, d);
        else draw_into_bitmap(g_capture.bitmap, colour, a, b, c, d);
    }
}

void hidden_capture_end() {
    capture_pens_free();
    if (g_capture.vectors) {
        HGLOBAL block = clipvec_end();
        if (block && !SetClipboardData(UINT(app->clipboard_formats[kVectorFormatSlot]), block)) GlobalFree(block);
    }
    if (g_capture.metafile && hidden_pictures.metafile_end != nullptr) {
        HGLOBAL picture = hidden_pictures.metafile_end(g_capture.metafile);
        if (picture && !SetClipboardData(CF_METAFILEPICT, picture)) GlobalFree(picture);
    }
    if (g_capture.bitmap && hidden_pictures.bitmap_end != nullptr) {
        HBITMAP bitmap = hidden_pictures.bitmap_end(g_capture.bitmap);
        if (bitmap && !SetClipboardData(CF_BITMAP, HGLOBAL(bitmap))) DeleteObject(bitmap);
    }
    if (g_capture.clipboard) CloseClipboard();
    g_capture = capture_state{};
}
