// The picture and bitmap captures that hidden-line removal puts on the clipboard beside
// its vectors.
#include "clipboard/clip_pictures.h"
#include "render/hidden_output.h"

namespace {

HDC metafile_begin(const int32_t min[2], const int32_t max[2], int32_t* width, int32_t* height) {
    clip_picture_extent(min[0], min[1], max[0], max[1], width, height);
    return clip_metafile_begin(false, min, max);
}
HGLOBAL metafile_end(HDC dc) { return clip_metafile_end(false, dc); }
HDC bitmap_begin(const int32_t min[2], const int32_t max[2]) { return clip_bitmap_begin(false, min, max); }
HBITMAP bitmap_end(HDC dc) { return clip_bitmap_end(false, dc); }

struct fill {
    fill() { hidden_pictures = hidden_picture_hooks{metafile_begin, metafile_end, bitmap_begin, bitmap_end}; }
};
const fill filled;

}  // namespace
