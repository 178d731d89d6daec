// What the primitives' files share: the loop over the views, the temporary line-style
// type, and one line in the current view.
#pragma once
#include <cstdint>

#include "display/line_styles.h"
#include "display/view_map_inline.h"
#include "core/drawing_records.h"

namespace display {

settings_record* prim_settings();
// The type of a slot of the current drawing (0 without one).
int16_t slot_type(int16_t slot);
inline bool is_pattern(int16_t type) { return type == kStyleContinued || type == kStyleFitted; }
// The arc generation step of the current output, in tenths of a degree (0: the graphics
// interface may draw curves).
int16_t arc_step();

// Whether a primitive runs over every view of the drawing: lines and node marks only in
// 2D mode, curves and texts in both.
inline bool lines_in_all_views() { return cur_krd && cur_krd->draw_all_views && !app->mode_3d; }
inline bool curves_in_all_views() { return cur_krd && cur_krd->draw_all_views; }

// Runs `fn` for the current view, or for every view of the drawing in list order; the
// current view is the same afterwards.
template <typename Fn>
void for_views(bool all, Fn fn) {
    if (!all) {
        fn();
        return;
    }
    krv* const saved = cur_krv;
    krv* v = dwg_view_next(cur_krd, nullptr);
    if (v == nullptr) {  // a drawing outside the list of drawings (a temporary one)
        fn();
        return;
    }
    for (; v != nullptr; v = dwg_view_next(cur_krd, v)) {
        cur_krv = v;
        fn();
    }
    cur_krv = saved;
}

// The drawing's current line-style slot with its type replaced while this lives.
struct TempType {
    explicit TempType(int16_t type);
    ~TempType();
    TempType(const TempType&) = delete;
    TempType& operator=(const TempType&) = delete;
    int16_t slot = 0;
    lstyle_rec* style = nullptr;
    int16_t saved = 0;
};

// One line in the current view: clipped, pen set, drawn with the slot's pattern.
void line_in_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t slot, int16_t weight);

}  // namespace display
