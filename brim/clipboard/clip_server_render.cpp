// The renderings of a drawing served to a container, which the clipboard owns: the whole
// drawing as a native block (every object, the layers and the settings), its paste back
// in place, and its pictures.
#include <algorithm>
#include <cstring>
#include <vector>

#include "api/api_scans.h"
#include "clipboard/clip_block.h"
#include "clipboard/clip_pictures.h"
#include "files/file_commands.h"
#include "files/file_services.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "ole/ole_server_document.h"
#include "store/osl.h"

namespace {

std::vector<int32_t> all_objects() {
    std::vector<int32_t> ids;
    KroObjScanInit(0);
    for (int32_t id = KroObjScan(); id >= 0 && id != KRO_ERROR; id = KroObjScan()) ids.push_back(id);
    return ids;
}

bool native_all(std::vector<uint8_t>* out, int32_t extents[6]) {
    const std::vector<int32_t> ids = all_objects();
    // An empty drawing is an empty block: nothing to paste back.
    if (ids.empty()) {
        out->clear();
        for (int i = 0; i < 6; ++i) extents[i] = 0;
        return true;
    }
    return clip_native_bytes(nullptr, &ids, out, extents);
}

int32_t paste_native(const uint8_t* block, size_t length) {
    double size[3] = {0, 0, 0};
    if (clip_native_size(block, length, size) != 0 || length < sizeof(clip_head)) return 0;
    clip_head head;
    std::memcpy(&head, block, sizeof head);
    const int32_t origin[3] = {head.origin[0], head.origin[1], head.origin[2]};
    const double scales[3] = {1.0, 1.0, 1.0};
    return clip_paste_native(block, length, origin, size, scales, 1, nullptr);
}

// The objects of the drawing in a list, and the world rectangle to show: the given one,
// or the drawing's extents.
bool render_setup(const int32_t* rect, osl** list, int32_t min[2], int32_t max[2]) {
    const std::vector<int32_t> ids = all_objects();
    if (ids.empty()) return false;
    if (rect != nullptr) {
        min[0] = std::min(rect[0], rect[2]), min[1] = std::min(rect[1], rect[3]);
        max[0] = std::max(rect[0], rect[2]), max[1] = std::max(rect[1], rect[3]);
    } else {
        std::vector<uint8_t> block;
        int32_t extents[6];
        if (!clip_native_bytes(nullptr, &ids, &block, extents)) return false;
        min[0] = extents[0], min[1] = extents[1], max[0] = extents[3], max[1] = extents[4];
    }
    *list = osl_new(0);
    if (*list == nullptr) return false;
    for (int32_t id : ids) {
        KRO_OSL_OBJECT item{id, 0, 0};
        osl_add(*list, &item, 0);
    }
    return true;
}

HGLOBAL picture(const int32_t* rect) {
    osl* list = nullptr;
    int32_t min[2], max[2];
    if (!render_setup(rect, &list, min, max)) return HGLOBAL{};
    HGLOBAL made = clip_render_picture(list, min, max);
    osl_delete(list);
    return made;
}

HBITMAP bitmap(const int32_t* rect) {
    osl* list = nullptr;
    int32_t min[2], max[2];
    if (!render_setup(rect, &list, min, max)) return HBITMAP{};
    HBITMAP made = clip_render_bitmap(list, min, max);
    osl_delete(list);
    return made;
}

int32_t open_file(const char* path) { return drawing_open_file(path, 0, 0) == 0 ? 1 : 0; }

struct fill {
    fill() {
        olesrv_render_set({native_all, paste_native, clip_native_size, picture, bitmap, open_file, KroWriteCADERR});
    }
} const filled;

}  // namespace
