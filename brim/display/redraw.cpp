// The redraw of views, the invalidate list, the notice of a redraw to the registered
// selection lists, the redraw of every window and the temporary selection of a view.
#include "display/redraw.h"
#include "display/redraw_under.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "core/drawing_context.h"
#include "core/key_poll.h"
#include "core/settings_ini.h"
#include "core/views_notice.h"
#include "display/draw_interface.h"
#include "display/draw_lists.h"
#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/grid_draw.h"
#include "core/drawing_records.h"
#include "fonts/stroke_font.h"
#include "display/view_map.h"
#include "display/view_picture.h"
#include "display/view_state.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/reference.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "zrd/drawing_files.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"
#include "store/store.h"

namespace {

constexpr int kMsgNoBitmap = 8811;
constexpr int kInvalidateBlock = 512;
constexpr int32_t kInvalidateMax = 127;
constexpr int kAbortEvery = 200;  // objects drawn between two polls of the keyboard
constexpr int kVertexMarksMode = 1001;

krv* g_temporary_from = nullptr;  // the view view_select_temporary left

// The scan position of a list, kept across the drawing that scans it again.
struct scan_position {
    int32_t slot, count, limit, run_length, run_pos, run_start;
    explicit scan_position(const osl* l)
        : slot(l->scan_slot), count(l->scan_count), limit(l->scan_limit), run_length(l->run_length),
          run_pos(l->run_pos), run_start(l->run_start) {}
    void restore(osl* l) const {
        l->scan_slot = slot;
        l->scan_count = count;
        l->scan_limit = limit;
        l->run_length = run_length;
        l->run_pos = run_pos;
        l->run_start = run_start;
    }
};

// The window repaints all of its client area (erased first) from its view's copy.
void invalidate_window(HWND window) { InvalidateRect(window, nullptr, TRUE); }

bool on_screen() { return cur_krd != nullptr && !cur_krd->output_mode; }

// Step 4: erase each view to be redrawn and draw its grid. Returns whether the views
// were erased (not in 2D vertex display mode).
bool erase_and_grid() {
    if (!app->mode_3d && app->vertex_display) return false;
    krv* const saved = cur_krv;
    auto one = [] {
        krv* v = cur_krv;
        view_erase();
        if (app->mode_3d)
            draw_grid_3d(&v->grid3d, cur_settings->grid3d_color, v->grid3d_display,
                         cur_settings->cursor_lock != 0 ? int16_t{1} : int16_t{0});
        else if (v->grid2d_display)
            draw_grid_2d(1);
    };
    if (cur_krd->draw_all_views && dwg_view_next(cur_krd, nullptr) != nullptr) {
        for (krv* v = dwg_view_next(cur_krd, nullptr); v != nullptr; v = dwg_view_next(cur_krd, v)) {
            cur_krv = v;
            one();
        }
    } else {
        one();
    }
    cur_krv = saved;
    return true;
}

// The window of a header cull as the store's walk takes it, with the kinds it passes over.
walk_view cull_view(const header_cull& cull) {
    walk_view v;
    v.left = cull.left, v.bottom = cull.bottom, v.right = cull.right, v.top = cull.top;
    for (int kind = 0; kind < 256; ++kind)
        if (culled_by_extents(static_cast<int16_t>(kind))) v.bounded[kind >> 6] |= uint64_t{1} << (kind & 63);
    return v;
}

// The keyboard polled while the objects are drawn: a count of the objects drawn since the
// last poll, members of instances too (one instance may hold a nested expansion of
// millions), and whether Esc has stopped the part being walked.
struct stop_poll {
    int counter = 0;
    bool stopped = false;
};
stop_poll g_stop;
bool g_objects_stopped = false;  // Esc ended a part of the last objects drawn

// While a region paint runs: the parts it draws one by one (disjoint client rectangles,
// right and bottom excluded), the part being drawn, the whole clip (the region within
// the clip the view's context had) and the clip the context had.
struct region_paint {
    bool on = false;
    std::vector<RECT> parts;
    RECT part{};
    HRGN whole{};
    HRGN kept{};
    bool had_clip = false;
};
region_paint g_region;
// What the last whole redraw of a view on the screen drew from: a paint of a part may
// draw alone only while the rest of the window still shows what a redraw would draw, that
// is while nothing it draws from changed since (a command whose result is shown by the
// next whole paint, a layer recoloured, the view moved). Marks drawn over the window and
// not in the drawing are painted away by whoever drew them (their area invalidated).
struct whole_drawn {
    const krv* view = nullptr;
    const krd* drawing = nullptr;
    uint64_t changes = 0;
    int32_t world[4] = {};
    int32_t width = 0, height = 0;
    std::vector<uint8_t> settings, layers;
};
whole_drawn g_drawn;

whole_drawn drawn_now() {
    whole_drawn d;
    d.view = cur_krv;
    d.drawing = cur_krd;
    d.changes = store_changes();
    std::memcpy(d.world, cur_krv->world, sizeof d.world);
    d.width = cur_krv->width;
    d.height = cur_krv->height;
    const auto* settings = reinterpret_cast<const uint8_t*>(cur_settings);
    d.settings.assign(settings, settings + sizeof(settings_record));
    // What a print sets (its scale, window and the colour its pens left current) draws
    // nothing of the drawing on the screen.
    const auto forget = [&](size_t at, size_t size) {
        std::fill_n(d.settings.begin() + static_cast<ptrdiff_t>(at), size, uint8_t{0});
    };
    forget(offsetof(settings_record, plot_scale), sizeof cur_settings->plot_scale);
    forget(offsetof(settings_record, plot_window), sizeof cur_settings->plot_window);
    forget(offsetof(settings_record, scale_text), sizeof cur_settings->scale_text);
    forget(offsetof(settings_record, current_color), sizeof cur_settings->current_color);
    if (cur_krd->layers != nullptr) {
        const auto* layers = reinterpret_cast<const uint8_t*>(cur_krd->layers);
        d.layers.assign(layers, layers + sizeof(layer_entry) * static_cast<size_t>(kLayerCount));
    }
    return d;
}

bool same_drawn(const whole_drawn& a, const whole_drawn& b) {
    return a.view == b.view && a.drawing == b.drawing && a.changes == b.changes &&
           std::memcmp(a.world, b.world, sizeof a.world) == 0 && a.width == b.width && a.height == b.height &&
           a.settings == b.settings && a.layers == b.layers;
}

// How far past its mapped extents an object's pixels may reach: a curve's outline a pixel,
// and the truncation of the mapping back to the world a pixel.
constexpr int kRegionMargin = 3;

int64_t rect_area(const RECT& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

// A region's rectangles, as the region keeps them: disjoint, in bands.
std::vector<RECT> region_rects(HRGN region) {
    std::vector<char> data(GetRegionData(region, 0, nullptr));
    if (data.size() < sizeof(RGNDATAHEADER)) return {};
    GetRegionData(region, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    const auto* head = reinterpret_cast<const RGNDATAHEADER*>(data.data());
    std::vector<RECT> rects(head->nCount);
    if (!rects.empty()) std::memcpy(rects.data(), data.data() + sizeof(RGNDATAHEADER), rects.size() * sizeof(RECT));
    return rects;
}

// The union of rectangles as a region of its own (the caller deletes it).
HRGN region_of_rects(const std::vector<RECT>& rects) {
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
        HRGN one = CreateRectRgnIndirect(&r);
        CombineRgn(all, all, one, RGN_OR);
        DeleteObject(one);
    }
    return all;
}

// The rectangles of a region gathered into a few boxes, each box taking in the rectangles
// it nearly fills (a dialog's area comes in pieces round its controls), then made
// disjoint again: every box is drawn with a clip of one rectangle, whose raster is the
// quick one, and walks only the objects that may reach it. The boxes hold the region and a
// little more, drawn as a whole redraw draws it.
std::vector<RECT> region_parts(HRGN region) {
    std::vector<RECT> boxes = region_rects(region);
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; ++i)
            for (size_t j = i + 1; j < boxes.size() && !merged; ++j) {
                const RECT& a = boxes[i];
                const RECT& b = boxes[j];
                const RECT u{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                             std::max(a.bottom, b.bottom)};
                const int64_t waste = rect_area(u) - rect_area(a) - rect_area(b);
                if (waste > std::max<int64_t>(1024, rect_area(u) / 4)) continue;
                boxes[i] = u;
                boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(j));
                merged = true;
            }
    }
    HRGN all = region_of_rects(boxes);
    std::vector<RECT> parts = region_rects(all);
    DeleteObject(all);
    return parts;
}

// The view's clip set to one part of a region paint, or (null) to the whole region.
void region_clip(const RECT* part) {
    HDC dc = cur_krv->dc;
    if (part == nullptr) {
        SelectClipRgn(dc, g_region.whole);
        return;
    }
    HRGN one = CreateRectRgnIndirect(part);
    SelectClipRgn(dc, one);
    if (g_region.had_clip) ExtSelectClipRgn(dc, g_region.kept, RGN_AND);
    DeleteObject(one);
    g_region.part = *part;
}

header_cull region_cull(header_cull c) {
    if (!g_region.on || !c.on) return c;
    const RECT& box = g_region.part;
    int32_t left, bottom, right, top;
    screen_to_world(static_cast<int16_t>(box.left - kRegionMargin), static_cast<int16_t>(box.bottom + kRegionMargin),
                    &left, &bottom);
    screen_to_world(static_cast<int16_t>(box.right + kRegionMargin), static_cast<int16_t>(box.top - kRegionMargin),
                    &right, &top);
    c.left = std::max(c.left, std::min(left, right));
    c.right = std::min(c.right, std::max(left, right));
    c.bottom = std::max(c.bottom, std::min(bottom, top));
    c.top = std::min(c.top, std::max(bottom, top));
    return c;
}

// Steps 5 to 9: the objects of the reference drawings, then the drawing's own, on
// displayed layers. Esc ends the part being walked.
void draw_objects() {
    walk_filter_displayed(1);
    app->walk_restart = 1;
    app->full_redraw = 1;
    drawers_redraw_begin();
    const int16_t raster_loaded = cur_krd->raster_loaded;
    cur_krd->raster_loaded = 0;
    g_stop = stop_poll{};
    auto abort_due = [] { return redraw_stop_requested(); };
    auto draw = [](const object_header* r) {
        if (app->mode_3d)
            draw_obj_3d(r, -1);
        else
            draw_obj_2d(r, -1);
    };
    // What lies wholly outside the window by its header extents is passed over here, at
    // the cost of one comparison, as draw_obj_2d would pass it over; the drawing's own
    // walk passes over whole pages that lie outside it.
    const header_cull cull = region_cull(header_cull_2d());
    object_header* r = nullptr;
    while (!abort_due() && ref_walk_next(&r, 1) == 0)
        if (!header_outside(cull, r)) draw(r);
    cur_krd->raster_loaded = raster_loaded;
    g_objects_stopped = g_stop.stopped;
    g_stop.stopped = false;
    const walk_view view = cull_view(cull);
    app->walk_restart = 1;
    // A region paint draws in order: the objects kept from a whole redraw are not its.
    if (g_region.on || !redraw_under_own(cull, view, [] { return redraw_stop_requested(); })) {
        const object_header* own = nullptr;
        while (!abort_due() && obj_walk_view_next(&own, cull.on ? &view : nullptr) == 0)
            if (!header_outside(cull, own)) draw(own);
    }
    app->full_redraw = 0;
    g_objects_stopped = g_objects_stopped || g_stop.stopped;
    g_stop = stop_poll{};
    drawers_redraw_end();
    walk_filter_displayed(0);
    cur_krd->raster_loaded = 0;
}

// Step 10: the object under construction, the highlighted selection and event 8.
void draw_selection_and_notify() {
    osl* selection = cur_krd->selection;
    std::optional<scan_position> kept;
    if (selection != nullptr) kept.emplace(selection);
    if (app->mode_3d)
        draw_cursor_obj_3d(-1);
    else
        draw_cursor_obj_2d(-1);
    if (selection != nullptr && (selection->flags & kOslHighlighted)) {
        if (app->mode_3d)
            osl_draw3d(selection, app->highlight_color);
        else
            osl_draw_vertex_marks(selection, app->highlight_color, kVertexMarksMode);
    }
    osl_notify_redrawn();
    if (kept && cur_krd->selection == selection) kept->restore(selection);
}

// Step 13: the cursor taken off, and the copy to the window.
void show_copy(bool erased) {
    krv* v = cur_krv;
    if (v != nullptr && v->dc2 && v->dc) {
        // The new copy holds no cursor. The 2D cursor lives in the window only: it is taken
        // off the old picture before the copy covers it, since erasing it afterwards would
        // XOR a stray cross onto a picture that never held it. The 3D cursor was drawn into
        // the copy too, which the erase wiped, and drawing it "off" now would go into the
        // new copy: it is forgotten. Either way the next input draws it again.
        if (app->mode_3d)
            view_cursor3d_lost.send();
        else
            view_cursor_take_off.send();
        BitBlt(v->dc, 0, 0, v->width, v->height, v->dc2, 0, 0, SRCCOPY);
    } else if (erased) {
        // The erased picture took the XOR 3D cursor with it: drawing it "off" now would
        // put it back as a stray mark. It is drawn again by the next input.
        if (app->mode_3d)
            view_cursor3d_lost.send();
        else
            view_cursor_take_off.send();
    }
}

}  // namespace

bool redraw_in_progress() { return app->redraw_in_progress != 0; }

bool redraw_stop_requested() {
    if (!app->full_redraw) return false;
    if (g_stop.stopped) return true;
    if (g_stop.counter >= kAbortEvery) {
        g_stop.counter = 0;
        g_stop.stopped = KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES;
        return g_stop.stopped;
    }
    ++g_stop.counter;
    return false;
}

int redraw_views(int which) {
    if (cur_krd == nullptr || cur_krv == nullptr || cur_settings == nullptr) return 0;
    const bool screen = on_screen();
    if (app->redraw_in_progress) {
        if (!screen) view_erase();
        return 0;
    }
    app->redraw_in_progress = 1;
    if (cur_krv->dc2) app->redraw_to_copy = 1;
    HCURSOR previous = HCURSOR();
    if (screen) previous = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    krv* const view = cur_krv;
    const int16_t all_views = cur_krd->draw_all_views;
    if (which == 0) cur_krd->draw_all_views = 0;

    bool erased = false;
    if (g_region.on) {
        // Each part of a region paint alone, under a clip of one rectangle.
        for (const RECT& part : g_region.parts) {
            region_clip(&part);
            erased = erase_and_grid();
            draw_objects();
        }
        region_clip(nullptr);
    } else {
        if (screen) erased = erase_and_grid();
        draw_objects();
    }
    if (screen) draw_selection_and_notify();
    // The whole view drawn on the screen, to its end: a paint of a part may follow alone.
    if (screen && !g_region.on && !g_objects_stopped && !cur_krv->dc2 && cur_krv == view) g_drawn = drawn_now();

    cur_krv = view;
    if (which == 0) cur_krd->draw_all_views = all_views;
    if (cur_krd->draw_all_views)
        for (krv* v = dwg_view_next(cur_krd, nullptr); v != nullptr; v = dwg_view_next(cur_krd, v))
            if (v != view && v->dc2 && v->window) invalidate_window(v->window);
    if (screen) show_copy(erased);

    if (screen) SetCursor(previous);
    app->redraw_to_copy = 0;
    app->redraw_in_progress = 0;
    invalidate_list_flush();
    return 0;
}

int redraw_view_region(HRGN region) {
    krv* v = cur_krv;
    RECT box{};
    const int type = region ? GetRgnBox(region, &box) : NULLREGION;
    const bool part = type == SIMPLEREGION || type == COMPLEXREGION;
    if (v == nullptr || cur_krd == nullptr || cur_settings == nullptr || !on_screen() || v->dc2 || !v->dc ||
        app->mode_3d || app->redraw_in_progress || cur_settings->show_weights || view_picture_shown(v) || !part ||
        box.left < 0 ||
        box.top < 0 || box.right > v->width || box.bottom > v->height ||
        (box.left == 0 && box.top == 0 && box.right == v->width && box.bottom == v->height) ||
        !same_drawn(g_drawn, drawn_now())) {
        redraw_views(0);
        return 0;
    }
    std::vector<RECT> parts = region_parts(region);
    HRGN kept = CreateRectRgn(0, 0, 0, 0);
    HRGN whole = region_of_rects(parts);
    const int had_clip = kept && whole ? GetClipRgn(v->dc, kept) : -1;
    if (had_clip < 0 || parts.empty()) {
        if (kept) DeleteObject(kept);
        if (whole) DeleteObject(whole);
        redraw_views(0);
        return 0;
    }
    if (had_clip == 1) CombineRgn(whole, whole, kept, RGN_AND);
    g_region = region_paint{true, std::move(parts), RECT{}, whole, kept, had_clip == 1};
    redraw_views(0);
    g_region = region_paint{};
    SelectClipRgn(v->dc, had_clip == 1 ? kept : HRGN());
    DeleteObject(kept);
    DeleteObject(whole);
    return 1;
}

int redraw_view_unless_painting() {
    krv* v = cur_krv;
    if (v != nullptr && cur_krd != nullptr && on_screen() && !v->dc2 && v->window && !app->redraw_in_progress) {
        // Without a copy to show, the paint draws the view: the whole of it, whatever part
        // it was for (a paint of a part draws only that part).
        RECT waiting{};
        if (GetUpdateRect(v->window, &waiting, FALSE)) {
            InvalidateRect(v->window, nullptr, FALSE);
            return 1;
        }
    }
    redraw_views(0);
    return 0;
}

notice<> view_cursor_take_off{};
notice<> view_cursor3d_lost{};

int osl_notify_redrawn() {
    // Highlighted lists are drawn again, each before its own callback hears of the redraw.
    return osl_notify_callbacks(OSL_EVENT_REDRAWN, [](osl_reg_node* node) {
        if (node->list != nullptr && (node->list->flags & kOslHighlighted)) {
            const scan_position position(node->list);
            KroObjDraw(node->list, node->colour);
            position.restore(node->list);
        }
    });
}

int invalidate_list_add(HWND window) {
    if (app->invalidate_list == nullptr) {
        app->invalidate_list = static_cast<int32_t*>(mem_alloc(kInvalidateBlock));
        if (app->invalidate_list == nullptr) return 0;
    }
    int32_t* block = app->invalidate_list;
    if (block[0] >= kInvalidateMax) return 0;
    block[1 + block[0]] = static_cast<int32_t>(window.v);
    ++block[0];
    return 1;
}

void invalidate_list_flush() {
    int32_t* block = app->invalidate_list;
    if (block == nullptr) return;
    app->invalidate_list = nullptr;
    const int32_t n = block[0] < kInvalidateMax ? block[0] : kInvalidateMax;
    for (int32_t i = 0; i < n; ++i) {
        const HWND window(static_cast<uint32_t>(block[1 + i]));
        if (IsWindow(window)) invalidate_window(window);
    }
    mem_free(block);
}

void redraw_all_windows() {
    view_cursor_take_off.send();
    const HCURSOR previous = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    bool failed = false;
    for (krd* d = dwg_next(nullptr); d != nullptr && !failed; d = dwg_next(d))
        for (krv* v = dwg_view_next(d, nullptr); v != nullptr; v = dwg_view_next(d, v)) {
            view_offscreen_create(v);
            if (app->bitmap_redraw && !v->minimised && !v->offscreen) {
                error_box(get_string(kMsgNoBitmap));
                failed = true;
                break;
            }
        }
    if (!failed && app->bitmap_redraw) {
        krv* const previous_view = cur_krv;
        for (krd* d = dwg_next(nullptr); d != nullptr; d = dwg_next(d)) {
            krv* first = dwg_view_next(d, nullptr);
            if (first == nullptr || first->macro_window) continue;
            if (!kr_temp_contextswitch(first)) continue;
            const int16_t all_views = cur_krd->draw_all_views;
            cur_krd->draw_all_views = 1;
            redraw_views(1);
            cur_krd->draw_all_views = all_views;
        }
        if (previous_view != nullptr) kr_temp_contextswitch(previous_view);
    }
    SetCursor(previous);
}

void view_select_temporary(krv* view) {
    if (view != nullptr) {
        g_temporary_from = cur_krv;
        if (view != cur_krv) kr_temp_contextswitch(view);
        return;
    }
    if (g_temporary_from != nullptr && g_temporary_from != cur_krv) kr_temp_contextswitch(g_temporary_from);
}

namespace {
// A settings file loaded and applied: the current drawing's font, the pick aperture and
// every view follow it.
const notice_fill<> settings_loaded_fill{settings_loaded, [] {
    if (cur_settings) stroke_font_load(cur_settings->font_slot);
    set_pick_aperture_pixels(app->pick_aperture);
    redraw_views(1);
}};
}  // namespace

namespace {
// The selection lists of a discarded drawing are told, then its stored views cleared.
}  // namespace

namespace {
// The areas below ask for their redraws through the core's notice.
const notice_fill<int> redraw_wanted_fill{views_redraw_wanted, [](int which) { redraw_views(which); }};
}  // namespace
