// The 2D vectors of a 3D selection, captured for the clipboard, and the paste of such a
// block as line sets.
#include "clipboard/clip_vectors.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "api/api_builders.h"
#include "api/api_edit.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "display/draw_lists.h"
#include "display/vector_capture.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "store/objid.h"
#include "store/osl.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo.h"

namespace {
constexpr int16_t kPenDrawn = 2;
}  // namespace

HGLOBAL clipvec_render(osl* list) {
    if (cur_krd == nullptr || cur_krv == nullptr || clipvec_begin() != 1) return HGLOBAL();
    // Only the current view's projection: the drawer sends its segments here, not to the screen.
    const int16_t all_views = cur_krd->draw_all_views;
    const int16_t capture = app->clip_capture;
    cur_krd->draw_all_views = 0;
    app->clip_capture = 1;
    osl_draw3d(list, -1);
    app->clip_capture = capture;
    cur_krd->draw_all_views = all_views;
    return clipvec_end();
}

int32_t clipvec_paste(const uint8_t* block, size_t length, const int32_t origin[3], const double scales[3],
                      std::vector<int32_t>* made) {
    clipvec_head h;
    if (!clipvec_read_head(block, length, h) || cur_krd == nullptr) return KRO_ERROR;
    // Every point is mapped before anything is made, so that a block that cannot land in
    // this world is refused whole.
    auto map = [&](int32_t x, int32_t y, KRO_DD_POINT& out) {
        const double mx = std::round(origin[0] + (static_cast<double>(x) - h.min_x) * scales[0]);
        const double my = std::round(origin[1] + (static_cast<double>(y) - h.min_y) * scales[1]);
        if (!(std::fabs(mx) <= INT32_MAX && std::fabs(my) <= INT32_MAX)) return false;
        out.x = static_cast<int32_t>(mx);
        out.y = static_cast<int32_t>(my);
        return true;
    };
    bool all = true;
    std::vector<int32_t> local;
    undo_begin_group();
    size_t at = kClipvecHeadBytes;
    for (int32_t i = 0; i < h.count && all; ++i) {
        const uint8_t* r = block + at;
        const int16_t n = read_i16(r + 16);
        at += kClipvecRecordBytes + 8 * static_cast<size_t>(n);
        KRO_DD_POINT p{};
        // A line seen end-on (a hidden-line picture of an edge along the view's direction)
        // has no length: it is dropped, the rest of the picture pasted.
        bool has_length = false;
        KRO_DD_POINT q{};
        if (!map(read_i32(r), read_i32(r + 4), p)) {
            all = false;
            break;
        }
        for (int16_t k = 0; k < n && !has_length && all; ++k) {
            all = map(read_i32(r + 18 + 8 * k), read_i32(r + 22 + 8 * k), q);
            has_length = q.x != p.x || q.y != p.y;
        }
        if (!all) break;
        if (!has_length) continue;
        if (!map(read_i32(r), read_i32(r + 4), p) ||
            KroObjStartline(&p, read_i16(r + 8), read_i16(r + 12), read_i16(r + 14), read_i16(r + 10)) != static_cast<int16_t>(KRO_OK)) {
            all = false;
            break;
        }
        for (int16_t k = 0; k < n && all; ++k)
            if (!map(read_i32(r + 18 + 8 * k), read_i32(r + 22 + 8 * k), p) || KroObjAddtoline(&p, kPenDrawn) == KRO_ERROR)
                all = false;
        const int32_t id = KroObjEndline(static_cast<int16_t>(all ? KRO_TRUE : KRO_FALSE),
                                         static_cast<int16_t>(KRO_FALSE), -3);
        if (!all) break;
        if (!objid_is_stored(id)) {
            all = false;
            break;
        }
        local.push_back(id);
        if ((i & 1023) == 1023 && KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES) all = false;
    }
    if (!all) {
        // Nothing is left half-pasted: what was made goes again, in the same group.
        for (int32_t id : local) KroEditDelete(id);
        local.clear();
    }
    undo_end_group();
    if (made != nullptr) *made = local;
    return all ? KRO_OK : KRO_ERROR;
}
