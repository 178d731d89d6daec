// Pictures on the clipboard: their size, and the aux objects a pasted picture becomes.
#include "store/clip_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "api/api_edit.h"
#include "api/api_symbols.h"
#include "frame/app_record.h"
#include "frame/context_fields.h"
#include "frame/drawing_records.h"
#include "frame/settings_record.h"
#include "display/drawers.h"
#include "display/view_map.h"
#include "input/osl.h"
#include "store/clip_vectors.h"
#include "kro_constants.h"
#include "store/aux_records.h"

namespace {

// Converts pictures both ways between the clipboard and the drawing. An incoming metafile is sized
// in drawing units from its mapping mode, then its raw bits are stored behind a fixed
// little-endian head in an aux object that one instance places. In the other direction a world
// rectangle is scaled to hundredths of a millimetre and the objects of a list are drawn into a
// metafile. That drawing borrows the current view, so the view, the drawing's view flag and the
// list's scan position are saved before it and put back after it.
constexpr int kPictureSubtype = 3;
// Must equal the bytes the put calls of aux_create_picture write: 2+2+4+4+2+2+2+4 = 22. The
// metafile bits are read in at this offset.
constexpr size_t kPictureHeadBytes = 22;
constexpr int32_t kPictureFlags = AUX_NOCOLORS | AUX_NOROTATION;

// Writes the low byte first and drops bits above 16. The shift is done unsigned so negative values
// keep their two's complement bytes: -2 gives FE FF.
void put16(std::vector<uint8_t>& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
}
void put32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
// Clamps to what the 16-bit fields of the head can hold: 40000 is stored as 32767, where cutting
// off the high bits would give -25536.
int32_t extent16(LONG v) { return std::clamp<LONG>(v, INT16_MIN, INT16_MAX); }

}  // namespace

void clip_picture_size(const METAFILEPICT& picture, double size[2]) {
    // Drawing units per inch; without settings an inch counts as one unit.
    const double per_unit = cur_settings ? cur_settings->points_per_unit * cur_settings->drawing_scale : 1.0;
    double inches[2] = {0, 0};  // inches per unit of the mapping mode, x and y
    switch (picture.mm) {
        case MM_TEXT: {
            // MM_TEXT extents are device pixels, so the screen's density gives the inches: 192
            // pixels at 96 per inch are 2 inches. The max with 1 prevents a division by zero.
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
        // Extents may be negative, so only their magnitude counts. In MM_LOMETRIC an extent of 254
        // is one inch and becomes per_unit drawing units.
        const double ext = std::fabs(static_cast<double>(a == 0 ? picture.xExt : picture.yExt));
        size[a] = inches[a] > 0 ? ext * per_unit * inches[a] : ext;
    }
    int32_t min_x, min_y, max_x, max_y;
    ctx_world_limits(&min_x, &min_y, &max_x, &max_y);
    // Each side is capped on its own, so the proportion can change here.
    size[0] = std::min<double>(size[0], max_x);
    size[1] = std::min<double>(size[1], max_y);
}

int32_t aux_create_picture(const METAFILEPICT& picture, const int32_t position[3], const double size[2],
                           const double scales[2]) {
    // Called without a buffer, this only reports the size, and 0 means failure. The upper limit
    // keeps head and bits together within the int32 length passed on below.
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
    // Makes room behind the head for the second call to fill; a count that differs from the first
    // one is treated as failure.
    data.resize(kPictureHeadBytes + bytes);
    if (GetMetaFileBitsEx(picture.hMF, bytes, data.data() + kPictureHeadBytes) != bytes) return KRO_ERROR;
    const object_id master = aux_create_object("CADAUX", data.data(), static_cast<int32_t>(data.size()), kPictureFlags,
                                               static_cast<int16_t>(app->mode_3d ? 11 : 10));
    if (!objid_is_stored(master)) return KRO_ERROR;
    const KRO_DDD_POINT at{position[0], position[1], position[2]};
    const int32_t instance =
        KroPutInstance(master, &at, scales[0], scales[1], 1.0, 0.0, 0.0, 0.0, static_cast<int16_t>(KRO_TRUE));
    // The master exists by now, so it is deleted again rather than left without an instance.
    if (!objid_is_stored(instance)) {
        KroEditDelete(master);
        return KRO_ERROR;
    }
    return instance;
}

void clip_picture_extent(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y, int32_t* width,
                         int32_t* height) {
    // Widened to double first, because the difference of two int32 coordinates can overflow.
    double w = static_cast<double>(max_x) - min_x, h = static_cast<double>(max_y) - min_y;
    if (w == 0) w = 2;
    if (h == 0) h = 2;
    // World units per hundredth of a millimetre.
    const double per = cur_settings ? cur_settings->points_per_unit * cur_settings->drawing_scale / 2540.0 : 1.0;
    double pw = std::trunc(w / (per > 0 ? per : 1.0)), ph = std::trunc(h / (per > 0 ? per : 1.0));
    // The smaller side shrinks by the same factor: 60960 by 20320 becomes 30480 by 10160. A very
    // thin rectangle can reach 0 on its short side, which the final max raises to 1.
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

HGLOBAL clip_render_picture(osl* list, const int32_t min[2], const int32_t max[2]) {
    if (cur_krv == nullptr || cur_krd == nullptr) return HGLOBAL();
    if (list == nullptr) list = cur_krd->selection;
    int32_t width = 0, height = 0;
    clip_picture_extent(min[0], min[1], max[0], max[1], &width, &height);
    HDC meta = CreateMetaFile(nullptr);
    if (!meta) return HGLOBAL();
    SetWindowOrgEx(meta, 0, 0, nullptr);
    // The window size is recorded in the metafile, so a player can scale the picture to its own
    // viewport.
    SetWindowExtEx(meta, width, height, nullptr);
    SelectObject(meta, GetStockObject(NULL_BRUSH));
    SetBkMode(meta, TRANSPARENT);

    // The view draws into the metafile, a picture-sized device with no off-screen copy,
    // showing the rectangle grown by 1 on every side.
    const krv saved = *cur_krv;
    // This flag belongs to the drawing, so the copy of the view does not cover it.
    const int16_t all_views = cur_krd->draw_all_views;
    krv* v = cur_krv;
    v->dc = meta;
    v->dc2 = HDC();
    v->minimised = 0;
    // Fits in 16 bits because clip_picture_extent caps both sides at 30480.
    v->width = static_cast<int16_t>(width);
    v->height = static_cast<int16_t>(height);
    cur_krd->draw_all_views = 0;
    clip_rendering_set(true);
    // A side of no length is grown by 2 instead of 1: from 5 to 5 becomes 3 to 7.
    const int32_t w0 = min[0] == max[0] ? 1 : 0, h0 = min[1] == max[1] ? 1 : 0;
    view_set_window(min[0] - w0 - 1, min[1] - h0 - 1, max[0] + w0 + 1, max[1] + h0 + 1);
    // Drawing walks the caller's own list, so its scan position is kept and only those fields are
    // written back afterwards.
    const osl saved_scan = *list;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0)
        if (vcount <= 0) draw_obj_2d_by_id(id, -1);
    list->scan_slot = saved_scan.scan_slot;
    list->scan_count = saved_scan.scan_count;
    list->scan_limit = saved_scan.scan_limit;
    list->run_length = saved_scan.run_length;
    list->run_pos = saved_scan.run_pos;
    list->run_start = saved_scan.run_start;
    clip_rendering_set(false);
    cur_krd->draw_all_views = all_views;
    *cur_krv = saved;
    update_device_density();

    // Closing ends the metafile's device context, so the view must have its own back by now.
    const HMETAFILE mf = CloseMetaFile(meta);
    if (!mf) return HGLOBAL();
    const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* pict = static_cast<METAFILEPICT*>(GlobalLock(mem));
    // A failed allocation also ends up here, since locking a null handle gives null. The metafile
    // has no other holder yet and is deleted; on success it travels with the returned block.
    if (pict == nullptr) {
        if (mem) GlobalFree(mem);
        DeleteMetaFile(mf);
        return HGLOBAL();
    }
    *pict = METAFILEPICT{MM_ANISOTROPIC, width, height, mf};
    GlobalUnlock(mem);
    return mem;
}
