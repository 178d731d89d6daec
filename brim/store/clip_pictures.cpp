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
#include "kro_constants.h"
#include "store/aux_records.h"

namespace {

constexpr int kPictureSubtype = 3;
constexpr size_t kPictureHeadBytes = 22;
constexpr int32_t kPictureFlags = AUX_NOCOLORS | AUX_NOROTATION;

void put16(std::vector<uint8_t>& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
}
void put32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
int32_t extent16(LONG v) { return std::clamp<LONG>(v, INT16_MIN, INT16_MAX); }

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
    const object_id master = aux_create_object("CADAUX", data.data(), static_cast<int32_t>(data.size()), kPictureFlags,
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
