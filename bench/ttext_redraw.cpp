// Drawings of 1,000, 10,000 and 100,000 TrueType text objects (20 characters each; Arial,
// Times New Roman and Courier New at 10 to 17 points, regular, bold and italic, one in
// five turned by 45 degrees) redrawn whole (redraw_views) into a 1280x1024 view with its
// off-screen copy, as the program redraws a window. The texts keep one density: the part
// of the world they lie in grows with their count, and the view shows all of it, so that
// 10,000 texts are about 12 pixels a line (drawn in glyphs) and 100,000 about 4 (each
// line drawn as the line along it, as a text too small to read is). Goal: 100,000 texts
// redrawn under 0.1 s. Wall time per redraw; the peak memory of the process and the
// bytes of the kept layouts as counters. Each benchmark checks that ink reached the
// picture and that the picture is the one the texts give when each is laid out again
// from its rich text. With KR_BENCH_PICTURES=FOLDER the picture is written there
// (ttext_redraw_N.png).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/api_create.h"
#include "common/bench_check.h"
#include "common/bench_view.h"
#include "common/peak_memory.h"
#include "common/drawing_mix.h"
#include "core/drawing_records.h"
#include "display/redraw.h"
#include "display/view_map.h"
#include "kr/png.h"
#include "kro_constants.h"
#include "store/store.h"
#include "text/text_settings.h"
#include "text/ttext_kept.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// The texts: random places in a part of the world that keeps 10,000 texts at about 12
// pixels a line in a view of all of it (texts of 10 to 17 points), 20 characters of
// words each.
int make_texts(int count) {
    static const char* words[] = {"WALL", "door", "Window", "level 2", "NORTH", "scale", "detail A", "room 104"};
    static const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
    uint32_t seed = 17;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    const double spread = std::sqrt(count / 10000.0);
    const auto span_x = static_cast<uint32_t>(18000 * spread), span_y = static_cast<uint32_t>(14000 * spread);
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

std::vector<uint32_t> picture(const bench_view& view) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (GetDIBits(view.dc, view.bitmap, 0, kHeight, pixels.data(), &info, DIB_RGB_COLORS) != kHeight) pixels.clear();
    return pixels;
}

// The picture holds pixels of another colour than the background.
bool inked(const std::vector<uint32_t>& pixels) {
    for (uint32_t p : pixels)
        if (p != pixels.front()) return true;
    return false;
}

[[gnu::noinline]] void measured_redraw() { redraw_views(0); }

// args: the count of texts; 1 the layouts kept (the program's way), 0 each text laid out
// again at every redraw (as before they were kept).
void BM_RedrawTrueType(benchmark::State& state) {
    const int count = bench_small() ? static_cast<int>(state.range(0) / 100) : static_cast<int>(state.range(0));
    bench_view view = bench_view_open(kWidth, kHeight);
    cur_krv->grid2d_display = 0;
    const int made = make_texts(count);
    drawing_recalc_extents();
    int32_t cx, cy;
    double scale;
    view_fit_rect(cur_settings->extents[0], cur_settings->extents[1], cur_settings->extents[2],
                  cur_settings->extents[3], &cx, &cy, &scale);
    view_set_scale_centre(scale, cx, cy);
    // The picture of the texts each laid out again from its rich text.
    ttext_layouts_kept = false;
    redraw_views(0);
    ttext_layouts_kept = true;
    const std::vector<uint32_t> laid_out = picture(view);
    ttext_layouts_kept = state.range(1) != 0;
    redraw_views(0);  // the first redraw makes the store's page extents and the glyph cache
    if (const char* folder = std::getenv("KR_BENCH_PICTURES")) {
        const std::string path = std::string(folder) + "/ttext_redraw_" + std::to_string(state.range(0)) + ".png";
        if (!kr::bitmap_shot(view.bitmap, path.c_str())) state.SkipWithError("the picture was not written");
    }
    for (auto _ : state) measured_redraw();
    ttext_layouts_kept = true;
    const std::vector<uint32_t> drawn = picture(view);
    bench_check(state, made == count && inked(drawn), "the texts were not all made, or none was drawn");
    bench_check(state, drawn == laid_out, "the redraw's picture differs from the texts laid out again");
    state.SetItemsProcessed(state.iterations() * made);
    state.counters["texts"] = made;
    state.counters["peak_MB"] = bench_peak_mb();
    state.counters["kept_MB"] = static_cast<double>(ttext_kept_bytes()) / (1 << 20);
    bench_view_close(view);
}

}  // namespace

BENCHMARK(BM_RedrawTrueType)
    ->ArgNames({"texts", "kept"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
KR_BENCH_MAIN()
