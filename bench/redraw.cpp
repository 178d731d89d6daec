// Full redraws (redraw_views) of the benchmark drawings into a 1280x1024 view with its
// off-screen copy, as the program redraws a window: the 100,000-object mix of
// bench/common/drawing_mix and the ~900,000-object drawing of full pages of
// bench/common/full_pages, with the whole drawing in view and zoomed to a tenth of it
// (the middle of the drawing). Wall time per redraw; KR_BENCH_SMALL runs small drawings
// that only check the benchmark works. With KR_BENCH_PICTURES=FOLDER each benchmark also
// writes its picture there (redraw_F_Z.png), so that a faster drawer can be shown to draw
// the same pixels as before. Each benchmark compares its picture with the one the general
// drawers draw of the same drawing, and fails when they differ.
//
// `kept`: 1 the objects collected in the window are kept from one redraw to the next (the
// program's way; the drawing does not change between the measured redraws), 0 every
// redraw collects them again. With 1 the benchmark also checks that the measured redraws
// drew the kept objects, and that a change of one record between two of them reaches the
// kept ones: that redraw gives the general drawers' picture of the changed drawing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "common/full_pages.h"
#include "display/drawers.h"
#include "common/bench_view.h"
#include "display/gdi_layer.h"
#include "display/line_styles.h"
#include "display/redraw.h"
#include "display/redraw_under.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "geometry/data_records.h"
#include "kr/png.h"
#include "store/store.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// Records written straight into pages carry what a drawing file carries: the
// displayable flag, arc ends on the arc (the generator writes them relative to the
// centre) and the extents of their kind.
int64_t settle_records() {
    int64_t n = 0;
    for (int p = 0; p <= cur_settings->highest_page; ++p) {
        uint8_t* first = nullptr;
        uint8_t* end = nullptr;
        if (page_get(p, &first, &end) == nullptr || first == nullptr) continue;
        for (uint8_t* at = first; at + kObjHeaderBytes <= end;) {
            auto* r = reinterpret_cast<object_header*>(at);
            if (r->segid == 0 || r->bytecn <= 0) break;
            r->flags = static_cast<int16_t>(r->flags | OBJ_NEW);
            if (r->type == KIND_ARC) {
                arc_data a = arc_data_read(obj_data(r));
                a.start_x += r->pos_x, a.start_y += r->pos_y, a.end_x += r->pos_x, a.end_y += r->pos_y;
                arc_data_write(a, obj_data(r));
            }
            int32_t x1, y1, x2, y2;
            extents_start(&x1, &y1, &x2, &y2);
            obj_extents_2d(r, &x1, &y1, &x2, &y2);
            if (x1 <= x2 && y1 <= y2) r->x1 = x1, r->y1 = y1, r->x2 = x2, r->y2 = y2;
            at += r->bytecn;
            ++n;
        }
    }
    return n;
}

// One drawing with a view of 1280x1024 pixels drawing into a memory bitmap through its
// off-screen copy, and the objects of one of the benchmark drawings.
struct Drawing {
    bench_view view;
    int64_t objects = 0;
    int32_t extents[4] = {0, 0, 0, 0};

    explicit Drawing(bool full_pages) {
        view = bench_view_open(kWidth, kHeight);
        cur_krv->grid2d_display = 0;
        if (full_pages) {
            bench_fill_full_pages(bench_small() ? 40 : kMaxPages, 11);
            objects = settle_records();
        } else {
            objects = static_cast<int64_t>(bench_add_mix(bench_small() ? 2000 : 100000, 7).size());
        }
        drawing_recalc_extents();
        for (int i = 0; i < 4; ++i) extents[i] = cur_settings->extents[i];
    }
    ~Drawing() {
        bench_view_close(view);
    }

    // The whole drawing in view (zoom 1), or the tenth of its width at its middle.
    void show(int zoom) {
        int32_t cx, cy;
        double scale;
        view_fit_rect(extents[0], extents[1], extents[2], extents[3], &cx, &cy, &scale);
        view_set_scale_centre(scale / zoom, cx, cy);
    }
};

// The redraw measured (callgrind: --toggle-collect='*measured_redraw*').
[[gnu::noinline]] void measured_redraw() { redraw_views(0); }

// A digest of the picture's pixels.
uint64_t picture_digest(HDC dc, HBITMAP bitmap) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (GetDIBits(dc, bitmap, 0, kHeight, pixels.data(), &info, DIB_RGB_COLORS) != kHeight) return 0;
    uint64_t h = 0xcbf29ce484222325ULL;
    for (uint32_t p : pixels) h = (h ^ p) * 0x100000001b3ULL;
    return h;
}

// The same drawing redrawn through the general drawers: the drawers' general paths
// (g_drawers_general_only), and the raster's, which a clip of two rectangles (together
// the whole picture) leaves as the only ones; the picture's digest.
[[gnu::noinline]] uint64_t general_picture(const bench_view& view) {
    HDC copy = cur_krv->dc2;
    HRGN left = CreateRectRgn(0, 0, kWidth / 2, kHeight), right = CreateRectRgn(kWidth / 2, 0, kWidth, kHeight);
    CombineRgn(left, left, right, RGN_OR);
    if (copy) SelectClipRgn(copy, left);
    g_drawers_general_only = true;
    redraw_views(0);
    g_drawers_general_only = false;
    if (copy) SelectClipRgn(copy, HRGN());
    DeleteObject(left);
    DeleteObject(right);
    return picture_digest(view.dc, view.bitmap);
}

// The last record the redraw draws that lies in the view's window and is a few pixels
// across (drawn over every other: its pixels show), deleted (`deleted`) or restored
// through the store, which hands it out for writing. Null when the window holds none.
// The drawing's last record may lie outside a tenth of it, or be an arc within a pixel
// that gives none: deleting such a one changes no pixel.
object_header* delete_last(object_header* r, bool deleted) {
    const header_cull window = header_cull_2d();
    const auto shows = [&](const object_header* h) {
        int32_t width = 0, height = 0;
        world_to_pixels_dist(h->x2 - h->x1, &width);
        world_to_pixels_dist(h->y2 - h->y1, &height);
        return width >= 3 && height >= 3 &&
               (!window.on || (h->x2 >= window.left && h->x1 <= window.right && h->y2 >= window.bottom &&
                               h->y1 <= window.top));
    };
    if (r == nullptr)
        for (int p = 0; p <= cur_settings->highest_page; ++p) {
            uint8_t* first = nullptr;
            uint8_t* end = nullptr;
            if (page_get(p, &first, &end) == nullptr || first == nullptr) continue;
            for (uint8_t* at = first; at + kObjHeaderBytes <= end;) {
                auto* h = reinterpret_cast<object_header*>(at);
                if (h->segid == 0 || h->bytecn <= 0) break;
                if (h->x1 < h->x2 && !(h->flags & OBJ_DELETED) && shows(h)) r = h;
                at += h->bytecn;
            }
        }
    if (r == nullptr || obj_locate(r->segid, &r) != 0) return nullptr;
    r->flags = static_cast<int16_t>(deleted ? r->flags | OBJ_DELETED : r->flags & ~OBJ_DELETED);
    return r;
}

// args: 0 the 100,000-object mix, 1 the full pages; the zoom (1 whole, 10 a tenth); 1
// the collected objects kept between redraws, 0 collected at every one.
void BM_Redraw(benchmark::State& state) {
    Drawing drawing(state.range(0) == 1);
    drawing.show(static_cast<int>(state.range(1)));
    const bool kept = state.range(2) != 0;
    redraw_under_keep = kept;
    redraw_views(0);  // the first redraw makes the store's page extents, as the program's first does
    if (const char* folder = std::getenv("KR_BENCH_PICTURES")) {
        const std::string path = std::string(folder) + "/redraw_" + std::to_string(state.range(0)) + "_" +
                                 std::to_string(state.range(1)) + ".png";
        if (!kr::bitmap_shot(drawing.view.bitmap, path.c_str())) state.SkipWithError("the picture was not written");
    }
    const uint64_t general = general_picture(drawing.view);
    const size_t reused = redraw_under_items_reused;
    for (auto _ : state) measured_redraw();
    const size_t reused_measured = redraw_under_items_reused - reused;
    const uint64_t drawn = picture_digest(drawing.view.dc, drawing.view.bitmap);
    bench_check(state, general != 0 && drawn == general,
                "the redraw's picture differs from the one the general drawers draw");
    if (kept && drawing.objects >= static_cast<int64_t>(redraw_under_min)) {
        // Drawn last to first: every measured redraw drew the kept objects.
        bench_check(state, reused_measured == static_cast<size_t>(state.iterations()),
                    "the measured redraws collected the objects again");
        // A change between two redraws reaches the kept objects.
        object_header* r = delete_last(nullptr, true);
        redraw_views(0);
        const uint64_t changed = picture_digest(drawing.view.dc, drawing.view.bitmap);
        const uint64_t changed_general = general_picture(drawing.view);
        delete_last(r, false);
        redraw_views(0);
        const uint64_t back = picture_digest(drawing.view.dc, drawing.view.bitmap);
        // The deleted record shows (else nothing could tell a stale redraw), the redraw after
        // the change is the general drawers' picture, and after the restore the one before.
        bench_check(state, r != nullptr && changed_general != drawn,
                    "the record deleted for the check does not show in the view") &&
            bench_check(state, changed == changed_general,
                        "a redraw after a change drew the objects kept from before it") &&
            bench_check(state, back == drawn, "the redraw after the record was restored differs from the one before");
    }
    redraw_under_keep = true;
    state.SetItemsProcessed(state.iterations() * drawing.objects);
    state.counters["objects"] = static_cast<double>(drawing.objects);
}

}  // namespace

BENCHMARK(BM_Redraw)
    ->ArgNames({"full_pages", "zoom", "kept"})
    ->Args({0, 1, 1})
    ->Args({0, 10, 1})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Args({1, 10, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
KR_BENCH_MAIN()
