// The pictures views show in place of their objects.
#include "display/view_picture.h"

#include <algorithm>
#include <vector>

#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "display/gdi_layer.h"
#include "display/line_styles.h"
#include "display/view_map.h"

namespace {

// Keeps lists of coloured, styled lines, at most one list per view, and draws them in place of the
// view's objects. A picture is begun, then filled line by line through the shared g_building
// pointer, and later looked up by view record and window when it is asked for or drawn. Drawing
// clips and maps each line in the current view, which may differ from the view that owns the
// picture.
struct picture_line {
    int16_t colour, style;
    int32_t x1, y1, x2, y2;
};

struct view_picture {
    const krv* view = nullptr;
    HWND window{};  // with the record's address, so that a later view at that address is not taken for it
    std::vector<picture_line> lines;
};

std::vector<view_picture> g_pictures;
view_picture* g_building = nullptr;

view_picture* find(const krv* view) {
    if (view == nullptr) return nullptr;
    for (view_picture& p : g_pictures)
        if (p.view == view && p.window == view->window) return &p;
    return nullptr;
}

}  // namespace

void view_picture_begin(const krv* view) {
    view_picture_forget(view);
    g_building = nullptr;
    if (view == nullptr) return;
    g_pictures.push_back(view_picture{view, view->window, {}});
    // Taken only after push_back, which may move the elements when the vector grows.
    g_building = &g_pictures.back();
}

void view_picture_add(int16_t colour, int16_t style, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (g_building != nullptr) g_building->lines.push_back(picture_line{colour, style, x1, y1, x2, y2});
}

void view_picture_forget(const krv* view) {
    if (g_pictures.empty()) return;
    // The erase can shift pictures within the vector, so the pointer into it is dropped first.
    // Forgetting one view therefore ends the building of whatever picture is under way, and later
    // adds do nothing.
    g_building = nullptr;
    g_pictures.erase(std::remove_if(g_pictures.begin(), g_pictures.end(),
                                    [view](const view_picture& p) { return p.view == view; }),
                     g_pictures.end());
}

bool view_picture_shown(const krv* view) { return find(view) != nullptr; }

void view_picture_draw_line(int16_t colour, int16_t style, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (clip_segment_to_view_inplace(&x1, &y1, &x2, &y2) == 0) return;
    int16_t sx1, sy1, sx2, sy2;
    if (world_to_screen_clamped(x1, y1, &sx1, &sy1) == 0 && world_to_screen_clamped(x2, y2, &sx2, &sy2) == 0) {
        set_pen_color(colour);
        set_style_pen_for_slot(style);
        draw_styled_segment(sx1, sy1, sx2, sy2, style);
    }
}

void view_picture_draw(const krv* shown_by) {
    const view_picture* p = find(shown_by);
    if (p == nullptr) return;
    for (const picture_line& l : p->lines) view_picture_draw_line(l.colour, l.style, l.x1, l.y1, l.x2, l.y2);
}
