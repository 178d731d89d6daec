// Pictures and bitmaps on the clipboard: their rendering, their size, and the aux objects
// a pasted picture or bitmap becomes.
#include "clipboard/clip_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "api/api_edit.h"
#include "symbols/symbol_interface.h"
#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "display/draw_lists.h"
#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/vector_capture.h"
#include "display/view_map_inline.h"
#include "display/view_map.h"
#include "input/constraints.h"
#include "input/osl_ops.h"
#include "input/rubber_band.h"
#include "input/point3d_drag.h"
#include "input/rubber_band.h"
#include "store/osl.h"
#include "display/proj3d.h"
#include "clipboard/clip_vectors.h"
#include "kro_constants.h"
#include "ole/cadaux.h"
#include "store/aux_records.h"
#include "store/store.h"
#include "kro_records.h"
#include "win32.h"
#include "text/truetype.h"

namespace {

constexpr int kPictureSubtype = 3;
constexpr size_t kPictureHeadBytes = 22;
// Pictures and bitmaps draw in their own colours and never turn.
constexpr int32_t kPictureFlags = AUX_NOCOLORS | AUX_NOROTATION;

void put16(std::vector<uint8_t>& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
}
void put32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
int32_t extent16(LONG v) { return std::clamp<LONG>(v, INT16_MIN, INT16_MAX); }

// Makes a CADAUX aux data object of the data and places one instance of it at `position`
// with the two scales: the instance's id, or KRO_ERROR with nothing left made.
int32_t place_cadaux(const std::vector<uint8_t>& data, int32_t flags, const int32_t position[3],
                     const double scales[2]) {
    const object_id master = aux_create_object("CADAUX", data.data(), static_cast<int32_t>(data.size()), flags,
                                               static_cast<int16_t>(app->mode_3d ? 11 : 10));
    if (!objid_is_stored(master)) return KRO_ERROR;
    const KRO_DDD_POINT at{position[0], position[1], position[2]};
    const int32_t instance =
        KroPutInstance(master, &at, scales[0], scales[1], 1.0, 0.0, 0.0, 0.0, static_cast<int16_t>(KRO_TRUE));
    if (!objid_is_stored(instance)) {
        KroEditDelete(master);
        return KRO_ERROR;
    }
    return instance;
}

// Draws the objects of a list in their own colours, leaving the list's scan where it was;
// in 3D as the current view projects them. Objects on hidden layers are left out.
void draw_list(osl* list) {
    if (app->mode_3d) {
        osl_draw3d(list, -1);
        return;
    }
    const osl_scan_keep kept(list);
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) {
        object_header* r = nullptr;
        // The picture shows what the view shows: objects on hidden layers stay out.
        if (vcount > 0 || obj_get(id, &r) != 0 || layer_walk_test(0, 1, 0, r->layer) != 0) continue;
        draw_obj_2d(r, -1);
    }
}

constexpr int kBitmapSubtype = 2;
constexpr size_t kBitmapHeadBytes = 26;

// What a picture or bitmap rendering borrows and gives back: the view, the drawing's
// pen and output state, and the output resolution of line weights.
struct BorrowedView {
    krv view{};
    HPEN pen;
    int16_t pen_kept = 0, output_mode = 0, draw_all_views = 0, redraw_to_copy = 0;
    int16_t units_per_inch = 0;
    double step_inches = 0.0;
};

void forget_pen(krd* d) {
    // The device contexts hold another pen than the drawing believes: the next object
    // drawn selects its own again.
    d->pen_color = -1;
    d->pen_style = -1;
    d->pen_made_width = -1;
}

// Makes `dc`, `width` x `height` device units, the current view's only device, drawn
// into as output with line weights at `units_per_inch` and `step_inches` a weight step;
// pens are made for `dc` alone. The caller sets the view's window and scale.
void borrow_view(BorrowedView& kept, HDC dc, int32_t width, int32_t height, int16_t units_per_inch,
                 double step_inches) {
    krv* v = cur_krv;
    krd* d = cur_krd;
    kept.view = *v;
    kept.pen = d->pen;
    kept.pen_kept = d->pen_kept;
    kept.output_mode = d->output_mode;
    kept.draw_all_views = d->draw_all_views;
    kept.redraw_to_copy = app->redraw_to_copy;
    kept.units_per_inch = gdi_output_units_per_inch();
    kept.step_inches = gdi_output_step_inches();
    view_aim_at_dc(v, dc, static_cast<int16_t>(width), static_cast<int16_t>(height));
    v->device_x = v->device_y = 0;
    gdi_set_output_resolution(units_per_inch, step_inches);
    d->pen = HPEN();
    d->pen_kept = 0;
    forget_pen(d);
    d->output_mode = 1;
    d->draw_all_views = 0;
    app->redraw_to_copy = 0;
}

// Puts back what borrow_view took; the pen made for `dc` goes with it.
void give_back_view(const BorrowedView& kept, HDC dc) {
    krd* d = cur_krd;
    SelectObject(dc, GetStockObject(NULL_PEN));
    if (d->pen && !d->pen_kept) DeleteObject(d->pen);
    d->pen = kept.pen;
    d->pen_kept = kept.pen_kept;
    // The views' device contexts still hold the drawing's own pen; what it was made
    // of is forgotten, so the next line selects one for certain.
    forget_pen(d);
    d->output_mode = kept.output_mode;
    d->draw_all_views = kept.draw_all_views;
    app->redraw_to_copy = kept.redraw_to_copy;
    gdi_set_output_resolution(kept.units_per_inch, kept.step_inches);
    *cur_krv = kept.view;
}

// A bitmap rendering: its bitmap and what it borrowed.
struct BitmapRendering {
    bool open = false;
    HBITMAP bitmap;
    HGDIOBJ old_bitmap;
    BorrowedView kept;
    bool redirected = false;
};
BitmapRendering g_bitmap;

// A metafile picture being rendered: its size (hundredths of a millimetre) and what it
// borrowed.
struct PictureRendering {
    bool open = false;
    int32_t width = 0, height = 0;
    BorrowedView kept;
    bool redirected = false;
};
PictureRendering g_picture;

// A metafile picture's line weights: 2540 dots an inch (its hundredths of a
// millimetre), a quarter of a millimetre a weight step.
constexpr int16_t kPictureUnitsPerInch = 2540;
constexpr double kPictureStepInches = 1.0 / 101.6;

}  // namespace

void clip_picture_size(const METAFILEPICT& picture, double size[2]) {
    const double per_unit = cur_settings ? cur_settings->points_per_unit * cur_settings->drawing_scale : 1.0;
    double inches[2] = {0, 0};  // inches per unit of the mapping mode, x and y
    switch (picture.mm) {
        case MM_TEXT: {
            HDC screen = GetDC(HWND());
            inches[0] = 1.0 / std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
            inches[1] = 1.0 / std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
            ReleaseDC(HWND(), screen);
            break;
        }
        case MM_LOMETRIC: inches[0] = inches[1] = 0.003937007874015748; break;
        case MM_HIMETRIC: inches[0] = inches[1] = 0.0003937007874015748; break;
        case MM_LOENGLISH: inches[0] = inches[1] = 0.01; break;
        case MM_HIENGLISH: inches[0] = inches[1] = 0.001; break;
        case MM_TWIPS: inches[0] = inches[1] = 1.0 / 1440; break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            // Hundredths of a millimetre when the picture names its size; unconverted otherwise.
            inches[0] = inches[1] = picture.xExt >= 1 ? 0.0003937007874015748 : 0.0;
            break;
        default: break;
    }
    for (int a = 0; a < 2; ++a) {
        const double ext = std::fabs(static_cast<double>(a == 0 ? picture.xExt : picture.yExt));
        size[a] = inches[a] > 0 ? ext * per_unit * inches[a] : ext;
    }
    int32_t min_x, min_y, max_x, max_y;
    ctx_world_limits(&min_x, &min_y, &max_x, &max_y);
    size[0] = std::min<double>(size[0], max_x);
    size[1] = std::min<double>(size[1], max_y);
}

int32_t aux_create_picture(const METAFILEPICT& picture, const int32_t position[3], const double size[2],
                           const double scales[2]) {
    const UINT bytes = GetMetaFileBitsEx(picture.hMF, 0, nullptr);
    if (bytes == 0 || bytes > INT32_MAX - kPictureHeadBytes) return KRO_ERROR;
    std::vector<uint8_t> data;
    data.reserve(kPictureHeadBytes + bytes);
    put16(data, kPictureSubtype);
    put16(data, 0);
    put32(data, static_cast<int32_t>(std::lround(size[0])));
    put32(data, static_cast<int32_t>(std::lround(size[1])));
    put16(data, picture.mm);
    put16(data, extent16(picture.xExt));
    put16(data, extent16(picture.yExt));
    put32(data, static_cast<int32_t>(bytes));
    data.resize(kPictureHeadBytes + bytes);
    if (GetMetaFileBitsEx(picture.hMF, bytes, data.data() + kPictureHeadBytes) != bytes) return KRO_ERROR;
    return place_cadaux(data, kPictureFlags, position, scales);
}

bool clip_render_rect(const int32_t extents[6], int32_t min[2], int32_t max[2]) {
    if (!app->mode_3d) {
        min[0] = extents[0];
        min[1] = extents[1];
        max[0] = extents[3];
        max[1] = extents[4];
    } else {
        project_box_3d_extents(extents, extents + 3, &min[0], &min[1], &max[0], &max[1]);
    }
    // What the view shows of it.
    if (const krv* v = cur_krv) {
        min[0] = std::max(min[0], v->world[kWorldLeft]);
        min[1] = std::max(min[1], v->world[kWorldBottom]);
        max[0] = std::min(max[0], v->world[kWorldRight]);
        max[1] = std::min(max[1], v->world[kWorldTop]);
    }
    return min[0] <= max[0] && min[1] <= max[1];
}

void clip_picture_extent(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y, int32_t* width,
                         int32_t* height) {
    double w = static_cast<double>(max_x) - min_x, h = static_cast<double>(max_y) - min_y;
    if (w == 0) w = 2;
    if (h == 0) h = 2;
    // World units per hundredth of a millimetre.
    const double per = cur_settings ? cur_settings->points_per_unit * cur_settings->drawing_scale / 2540.0 : 1.0;
    double pw = std::trunc(w / (per > 0 ? per : 1.0)), ph = std::trunc(h / (per > 0 ? per : 1.0));
    if (pw > kPictureMaxSide || ph > kPictureMaxSide) {
        if (pw >= ph) {
            ph = std::trunc(ph * kPictureMaxSide / pw);
            pw = kPictureMaxSide;
        } else {
            pw = std::trunc(pw * kPictureMaxSide / ph);
            ph = kPictureMaxSide;
        }
    }
    *width = std::max<int32_t>(1, static_cast<int32_t>(pw));
    *height = std::max<int32_t>(1, static_cast<int32_t>(ph));
}

HDC clip_metafile_begin(bool redirect, const int32_t min[2], const int32_t max[2]) {
    if (g_picture.open || (redirect && (cur_krv == nullptr || cur_krd == nullptr))) return HDC();
    int32_t width = 0, height = 0;
    clip_picture_extent(min[0], min[1], max[0], max[1], &width, &height);
    HDC meta = CreateMetaFile(nullptr);
    if (!meta) return HDC();
    SetWindowOrgEx(meta, 0, 0, nullptr);
    SetWindowExtEx(meta, width, height, nullptr);
    SelectObject(meta, GetStockObject(NULL_BRUSH));
    SetBkMode(meta, TRANSPARENT);
    g_picture = PictureRendering{};
    g_picture.open = true;
    g_picture.width = width;
    g_picture.height = height;
    if (!redirect) return meta;

    // The view draws into the metafile, a picture-sized device with no off-screen copy,
    // showing the rectangle grown by 1 on every side (and by 1 more on an empty side).
    g_picture.redirected = true;
    borrow_view(g_picture.kept, meta, width, height, kPictureUnitsPerInch, kPictureStepInches);
    krv* v = cur_krv;
    const int64_t w0 = min[0] == max[0] ? 1 : 0, h0 = min[1] == max[1] ? 1 : 0;
    const int64_t left = int64_t{std::min(min[0], max[0])} - w0 - 1;
    const int64_t right = int64_t{std::max(min[0], max[0])} + w0 + 1;
    const int64_t bottom = int64_t{std::min(min[1], max[1])} - h0 - 1;
    const int64_t top = int64_t{std::max(min[1], max[1])} + h0 + 1;
    v->world[kWorldLeft] = display::saturate32(left);
    v->world[kWorldRight] = display::saturate32(right);
    v->world[kWorldBottom] = display::saturate32(bottom);
    v->world[kWorldTop] = display::saturate32(top);
    v->centre_x = display::saturate32((left + right) / 2);
    v->centre_y = display::saturate32((bottom + top) / 2);
    // One scale on both axes (world units a hundredth of a millimetre), the one that
    // fits the whole window into the picture, which it fills along one axis and sits
    // centred on along the other.
    const double scale = std::max(static_cast<double>(right - left) / width, static_cast<double>(top - bottom) / height);
    v->scale = scale;
    v->device_x = static_cast<int16_t>((width - (right - left) / scale) / 2);
    v->device_y = static_cast<int16_t>(-(height - (top - bottom) / scale) / 2);
    v->int_scale = display::saturate32(std::max<int64_t>(1, static_cast<int64_t>(std::ceil(scale))));
    if (!app->mode_3d) clip_rendering_set(true);
    return meta;
}

HGLOBAL clip_metafile_end(bool redirect, HDC dc) {
    if (!g_picture.open) return HGLOBAL();
    if (redirect && g_picture.redirected && cur_krd != nullptr && cur_krv != nullptr) {
        clip_rendering_set(false);
        give_back_view(g_picture.kept, dc);
    }
    const int32_t width = g_picture.width, height = g_picture.height;
    g_picture = PictureRendering{};
    const HMETAFILE mf = CloseMetaFile(dc);
    if (!mf) return HGLOBAL();
    const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* pict = static_cast<METAFILEPICT*>(GlobalLock(mem));
    if (pict == nullptr) {
        if (mem) GlobalFree(mem);
        DeleteMetaFile(mf);
        return HGLOBAL();
    }
    *pict = METAFILEPICT{MM_ANISOTROPIC, width, height, mf};
    GlobalUnlock(mem);
    return mem;
}

HGLOBAL clip_render_picture(osl* list, const int32_t min[2], const int32_t max[2]) {
    if (cur_krd == nullptr) return HGLOBAL();
    if (list == nullptr) list = cur_krd->selection;
    HDC dc = clip_metafile_begin(true, min, max);
    if (!dc) return HGLOBAL();
    draw_list(list);
    return clip_metafile_end(true, dc);
}

HDC clip_bitmap_begin(bool redirect, const int32_t min[2], const int32_t max[2]) {
    krv* v = cur_krv;
    krd* d = cur_krd;
    if (g_bitmap.open || v == nullptr || d == nullptr || !v->dc) return HDC();
    // The rectangle as the view shows it, its corners on the screen giving the pixels.
    const int32_t left = std::max(std::min(min[0], max[0]), v->world[kWorldLeft]);
    const int32_t right = std::min(std::max(min[0], max[0]), v->world[kWorldRight]);
    const int32_t bottom = std::max(std::min(min[1], max[1]), v->world[kWorldBottom]);
    const int32_t top = std::min(std::max(min[1], max[1]), v->world[kWorldTop]);
    if (left > right || bottom > top) return HDC();
    int32_t sx1, sy1, sx2, sy2;
    display::to_screen(left, top, &sx1, &sy1);
    display::to_screen(right, bottom, &sx2, &sy2);
    const int64_t width = int64_t{sx2} - sx1 + 1, height = int64_t{sy2} - sy1 + 1;
    if (width < 1 || height < 1 || width > kBitmapMaxSide || height > kBitmapMaxSide) return HDC();
    HDC memory = CreateCompatibleDC(v->dc);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(v->dc, static_cast<int>(width), static_cast<int>(height))
                            : HBITMAP();
    if (!bitmap) {
        if (memory) DeleteDC(memory);
        return HDC();
    }
    g_bitmap = BitmapRendering{};
    g_bitmap.open = true;
    g_bitmap.bitmap = bitmap;
    g_bitmap.old_bitmap = SelectObject(memory, bitmap);
    RECT all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    HBRUSH background = CreateSolidBrush(d->colors[0]);
    FillRect(memory, &all, background);
    DeleteObject(background);
    SelectObject(memory, GetStockObject(NULL_BRUSH));
    SetBkMode(memory, TRANSPARENT);
    SetBkColor(memory, d->colors[0]);
    if (!redirect) return memory;

    g_bitmap.redirected = true;
    // The view draws into the bitmap alone, pixel for pixel as the screen shows the
    // rectangle: the same scale, its window moved to the rectangle's first pixel. Drawn
    // as output: one pixel a weight step (2540 dots an inch, a 2540th of an inch a step).
    const int64_t scale = v->int_scale > 0 ? v->int_scale : 1;
    const int64_t world_left = int64_t{v->world[kWorldLeft]} + sx1 * scale;
    const int64_t world_bottom = int64_t{v->world[kWorldBottom]} + (int64_t{v->height} - sy1 - height) * scale;
    borrow_view(g_bitmap.kept, memory, static_cast<int32_t>(width), static_cast<int32_t>(height), 2540, 1.0 / 2540);
    v->world[kWorldLeft] = display::saturate32(world_left);
    v->world[kWorldBottom] = display::saturate32(world_bottom);
    v->world[kWorldRight] = display::saturate32(world_left + width * scale);
    v->world[kWorldTop] = display::saturate32(world_bottom + height * scale);
    v->scale = static_cast<double>(scale);
    if (!app->mode_3d) clip_rendering_set(true);
    return memory;
}

HBITMAP clip_bitmap_end(bool redirect, HDC dc) {
    if (!g_bitmap.open) return HBITMAP();
    krd* d = cur_krd;
    if (redirect && g_bitmap.redirected && d != nullptr && cur_krv != nullptr) {
        clip_rendering_set(false);
        give_back_view(g_bitmap.kept, dc);
    }
    SelectObject(dc, g_bitmap.old_bitmap);
    DeleteDC(dc);
    const HBITMAP bitmap = g_bitmap.bitmap;
    g_bitmap = BitmapRendering{};
    return bitmap;
}

HBITMAP clip_render_bitmap(osl* list, const int32_t min[2], const int32_t max[2]) {
    if (cur_krd == nullptr) return HBITMAP();
    if (list == nullptr) list = cur_krd->selection;
    HDC dc = clip_bitmap_begin(true, min, max);
    if (!dc) return HBITMAP();
    draw_list(list);
    return clip_bitmap_end(true, dc);
}

bool clip_bitmap_read(HBITMAP bitmap, BITMAP* description, std::vector<uint8_t>* bits) {
    BITMAP bm{};
    if (!bitmap || GetObjectType(bitmap) != OBJ_BITMAP || GetObject(bitmap, sizeof bm, &bm) != sizeof bm) return false;
    if (bm.bmWidth < 1 || bm.bmHeight < 1 || bm.bmWidth > kBitmapMaxSide || bm.bmHeight > kBitmapMaxSide ||
        bm.bmPlanes != 1 || bm.bmBitsPixel < 1 || bm.bmBitsPixel > 32 || bm.bmWidthBytes < 1 ||
        bm.bmWidthBytes > INT16_MAX)
        return false;
    const int64_t bytes = int64_t{bm.bmWidthBytes} * bm.bmHeight * bm.bmPlanes;
    if (bytes > INT32_MAX - static_cast<int64_t>(kBitmapHeadBytes)) return false;
    bits->assign(static_cast<size_t>(bytes), 0);
    if (GetBitmapBits(bitmap, static_cast<LONG>(bytes), bits->data()) != bytes) return false;
    bm.bmBits = nullptr;
    *description = bm;
    return true;
}

int32_t clip_bitmap_size(HBITMAP bitmap, double size[2]) {
    BITMAP bm{};
    if (!bitmap || GetObjectType(bitmap) != OBJ_BITMAP || GetObject(bitmap, sizeof bm, &bm) != sizeof bm ||
        bm.bmWidth < 1 || bm.bmHeight < 1 || bm.bmWidth > kBitmapMaxSide || bm.bmHeight > kBitmapMaxSide)
        return -99;
    // One pixel of the current view covers its scale in world units.
    const double pixel = cur_krv != nullptr && cur_krv->int_scale > 0 ? cur_krv->int_scale : 1.0;
    size[0] = bm.bmWidth * pixel;
    size[1] = bm.bmHeight * pixel;
    int32_t min_x, min_y, max_x, max_y;
    ctx_world_limits(&min_x, &min_y, &max_x, &max_y);
    return size[0] <= static_cast<double>(max_x) - min_x && size[1] <= static_cast<double>(max_y) - min_y ? 0 : -99;
}

int32_t aux_create_bitmap(HBITMAP bitmap, const int32_t position[3], const double size[2], const double scales[2]) {
    BITMAP bm{};
    std::vector<uint8_t> bits;
    if (!clip_bitmap_read(bitmap, &bm, &bits)) return KRO_ERROR;
    std::vector<uint8_t> data;
    data.reserve(kBitmapHeadBytes + bits.size());
    put16(data, kBitmapSubtype);
    put16(data, 0);
    put32(data, static_cast<int32_t>(std::lround(size[0])));
    put32(data, static_cast<int32_t>(std::lround(size[1])));
    put16(data, bm.bmType);
    put16(data, bm.bmWidth);
    put16(data, bm.bmHeight);
    put16(data, bm.bmWidthBytes);
    data.push_back(static_cast<uint8_t>(bm.bmPlanes));
    data.push_back(static_cast<uint8_t>(bm.bmBitsPixel));
    put32(data, 0);
    data.insert(data.end(), bits.begin(), bits.end());
    return place_cadaux(data, kPictureFlags, position, scales);
}

void clip_frame_text(osl* list, HGLOBAL* rtf, HGLOBAL* text) {
    *rtf = *text = HGLOBAL();
    if (cur_krd == nullptr) return;
    if (list == nullptr) list = cur_krd->selection;
    // Exactly one object, its vertices aside.
    int32_t first = 0, count = 0;
    {
        const osl_scan_keep kept(list);
        osl_scan_reset(list);
        int32_t id = 0;
        int16_t vcount = 0;
        while (count < 2 && osl_scan_next(list, &id, &vcount) == 0)
            if (vcount <= 0 && id != first && count++ == 0) first = id;
    }
    object_header* h = nullptr;
    object_header* aux = nullptr;
    const uint8_t* placement = nullptr;
    uint8_t* data = nullptr;
    if (count != 1 || obj_get(first, &h) != 0 || aux_instance_subtype(h, &placement, &aux) != kCadauxTextFrame ||
        aux == nullptr || aux_load_data(aux, &data) != 0 || data == nullptr)
        return;
    const aux_record* head = aux_head(aux);
    if (head != nullptr) ttext_rtf_and_plain(data, head->length, rtf, text);
}
