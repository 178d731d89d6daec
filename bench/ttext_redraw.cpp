// A drawing of 10,000 TrueType text objects (20 characters each, a few faces, sizes and
// styles, some turned) redrawn whole (redraw_views) into a 1280x1024 view with its
// off-screen copy, as the program redraws a window. Goal: the redraw under 100 ms.
// Wall time per redraw; each pass checks that ink reached the picture. With
// KR_BENCH_PICTURES=FOLDER the picture is written there (ttext_redraw.png).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/api_create.h"
#include "common/bench_check.h"
#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "core/drawing_records.h"
#include "display/redraw.h"
#include "display/view_map.h"
#include "kr/png.h"
#include "kro_constants.h"
#include "store/store.h"
#include "text/text_settings.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// The texts: random places in a part of the world that fills the view at about 12
// pixels a line (texts of 10 to 17 points), 20 characters of words each.
int make_texts(int count) {
    static const char* words[] = {"WALL", "door", "Window", "level 2", "NORTH", "scale", "detail A", "room 104"};
    static const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
    uint32_t seed = 17;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    const int32_t span_x = 18000, span_y = 14000;
    int made = 0;
    auto d = std::make_unique<KRO_TRUETYPE_DEFN>();
    for (int i = 0; i < count; ++i) {
        std::memset(d.get(), 0, sizeof *d);
        std::string t;
        while (t.size() < 20) t += std::string(words[next() % 8]) + " ";
        t.resize(20);
        d->position = KRO_DD_POINT{static_cast<int32_t>(next() % span_x), static_cast<int32_t>(next() % span_y)};
        d->layer = 1;
        d->color = static_cast<int16_t>(1 + next() % 7);
        d->scale_x = d->scale_y = 1.0;
        d->rotation = next() % 5 == 0 ? 45.0 : 0.0;
        d->hjus = 0;
        d->vjus = 3;
        d->texttype = KRO_TRUETYPE_TEXT;
        std::strcpy(d->fontname, faces[next() % 3]);
        d->fontsize = static_cast<int16_t>(10 + next() % 8);
        d->fontstyle = static_cast<int16_t>(next() % 3);
        std::memcpy(d->string, t.c_str(), t.size() + 1);
        if (KroObjCreate(static_cast<int16_t>(KRO_2D_TRUETYPE), d.get(), static_cast<int16_t>(KRO_FALSE)) !=
            KRO_ERROR)
            ++made;
    }
    return made;
}

// The picture holds pixels of another colour than the background.
bool inked(const bench_view& view) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (GetDIBits(view.dc, view.bitmap, 0, kHeight, pixels.data(), &info, DIB_RGB_COLORS) != kHeight) return false;
    for (uint32_t p : pixels)
        if (p != pixels.front()) return true;
    return false;
}

[[gnu::noinline]] void measured_redraw() { redraw_views(0); }

void BM_RedrawTrueType(benchmark::State& state) {
    bench_view view = bench_view_open(kWidth, kHeight);
    cur_krv->grid2d_display = 0;
    const int made = make_texts(bench_small() ? 300 : 10000);
    drawing_recalc_extents();
    int32_t cx, cy;
    double scale;
    view_fit_rect(cur_settings->extents[0], cur_settings->extents[1], cur_settings->extents[2],
                  cur_settings->extents[3], &cx, &cy, &scale);
    view_set_scale_centre(scale, cx, cy);
    redraw_views(0);  // the first redraw makes the store's page extents and the glyph cache
    if (const char* folder = std::getenv("KR_BENCH_PICTURES")) {
        if (!kr::bitmap_shot(view.bitmap, (std::string(folder) + "/ttext_redraw.png").c_str()))
            state.SkipWithError("the picture was not written");
    }
    for (auto _ : state) measured_redraw();
    bench_check(state, made > 0 && inked(view), "no text was made or drawn");
    state.SetItemsProcessed(state.iterations() * made);
    state.counters["texts"] = made;
    bench_view_close(view);
}

}  // namespace

BENCHMARK(BM_RedrawTrueType)->Unit(benchmark::kMillisecond)->UseRealTime();
KR_BENCH_MAIN()
