// Outline text drawn through the device-context interface: a redraw of 10,000 texts of
// 20 characters at screen sizes (13 to 20 pixels, a few faces and styles, some turned)
// into a 1280x1024 memory bitmap. Goal: the redraw under 100 ms. Wall time; each pass
// checks that ink reached the bitmap.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/bench_check.h"
#include "kr/screen.h"
#include "win32.h"

namespace {

// Fonts, texts and a memory bitmap are prepared once per run; each pass then whitens the bitmap,
// draws all the texts in order and samples the pixels for ink. The texts come from a generator
// with a fixed seed, so the upright and the turned run draw the same strings at the same places.
// Clearing and sampling are inside the timed loop along with the drawing.
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// Only the presence of the variable counts; a value of 0 also selects the small run.
bool small_run() { return std::getenv("KR_BENCH_SMALL") != nullptr; }

// x and y are the left end of the baseline, as set by the text alignment below; font is an index
// into the benchmark's font list.
struct Item {
    int x, y, font;
    std::string text;
};

std::vector<Item> make_items(int count, int fonts) {
    static const char* words[] = {"WALL", "door", "Window", "level 2", "NORTH", "scale", "detail A", "room 104"};
    std::vector<Item> items;
    uint32_t seed = 11;
    // The product wraps at 32 bits. The shift drops the low eight bits, which repeat after short
    // cycles in such a generator. The first draw is 13862286, and modulo 8 that picks word 6,
    // "detail A".
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < count; ++i) {
        std::string t;
        while (t.size() < 20) t += std::string(words[next() % 8]) + " ";
        // Cuts the last word so that the length is exactly the 20 that TextOutA is told to draw.
        t.resize(20);
        // Braced initializers are evaluated left to right, so x, y and font take their draws in a
        // fixed order.
        items.push_back(Item{static_cast<int>(next() % (kWidth - 100)), static_cast<int>(next() % kHeight),
                             static_cast<int>(next() % fonts), t});
    }
    return items;
}

// args: 0 upright / 1 some turned
void BM_Redraw(benchmark::State& state) {
    const bool turned = state.range(0) == 1;
    kr::screen_init(kWidth, kHeight);
    HDC screen = GetDC(HWND());
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // would yield another one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(HWND(), screen);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    const char* faces[] = {"Arial", "Times New Roman", "Courier New", "Arial"};
    std::vector<HFONT> fonts;
    // A negative height asks for character height, here 13 to 20 pixels. Angles are in tenths of a
    // degree, so in the turned run fonts 3 and 7 stand at 45 degrees.
    for (int i = 0; i < 8; ++i)
        fonts.push_back(CreateFontA(-(13 + i), 0, turned && i % 4 == 3 ? 450 : 0, 0, i % 3 == 1 ? FW_BOLD : FW_NORMAL,
                                    i % 4 == 2, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_TT_ALWAYS, DRAFT_QUALITY, 4,
                                    faces[i % 4]));
    const std::vector<Item> items = make_items(small_run() ? 500 : 10000, static_cast<int>(fonts.size()));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    HGDIOBJ old_font = SelectObject(dc, fonts[0]);
    const kr::Surface& surface = *kr::bitmap_surface(bitmap);
    for (auto _ : state) {
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // No font has index -1, so the first text selects its font; after that a selection is made
        // only when the font changes.
        int current = -1;
        for (const Item& it : items) {
            if (it.font != current) {
                SelectObject(dc, fonts[static_cast<size_t>(it.font)]);
                current = it.font;
            }
            TextOutA(dc, it.x, it.y, it.text.data(), 20);
        }
        int64_t inked = 0;
        // Samples every seventh pixel of the middle column, 147 in all; a single one that is not
        // white is enough.
        for (int y = 0; y < kHeight; y += 7) inked += surface.at(kWidth / 2, y) != 0xFFFFFFu;
        if (!bench_check(state, inked > 0, "no text reached the bitmap")) break;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
    // The old objects go back first, since a font or bitmap should not be deleted while selected
    // into a context.
    SelectObject(dc, old_font);
    for (HFONT f : fonts) DeleteObject(f);
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace

BENCHMARK(BM_Redraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
KR_BENCH_MAIN()
