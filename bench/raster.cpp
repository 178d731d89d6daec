// Lines per second through the device-context interface into a 1280x1024 surface:
// short (about 10 pixels) and long lines, solid, dotted and dashed pens, copy and XOR.
// Wall time; KR_BENCH_SMALL runs a short pass that only checks the benchmark works.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "common/bench_check.h"
#include "common/line_set.h"
#include "kr/screen.h"
#include "win32.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

bool small_run() { return std::getenv("KR_BENCH_SMALL") != nullptr; }

using Line = bench_line;

std::vector<Line> make_lines(bool short_lines) {
    return bench_lines(short_lines, kWidth, kHeight, small_run() ? 1024 : 65536);
}

struct Target {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    bool screen;

    explicit Target(bool on_screen) : screen(on_screen) {
        HDC s = GetDC(HWND());
        if (on_screen) {
            dc = s;
            bitmap = HBITMAP();
            old = HGDIOBJ();
        } else {
            dc = CreateCompatibleDC(s);
            bitmap = CreateCompatibleBitmap(s, kWidth, kHeight);
            old = SelectObject(dc, bitmap);
            ReleaseDC(HWND(), s);
        }
    }
    ~Target() {
        if (screen) {
            ReleaseDC(HWND(), dc);
            return;
        }
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// args: 0 short / 1 long; pen style; raster operation; 0 memory bitmap / 1 screen
void BM_Lines(benchmark::State& state) {
    bool short_lines = state.range(0) == 0;
    int style = static_cast<int>(state.range(1));
    int rop = static_cast<int>(state.range(2));
    kr::screen_init(kWidth, kHeight);
    Target t(state.range(3) == 1);
    std::vector<Line> lines = make_lines(short_lines);
    HPEN pen = CreatePen(style, 1, RGB(30, 200, 90));
    HGDIOBJ old = SelectObject(t.dc, pen);
    SetROP2(t.dc, rop);
    size_t i = 0;
    for (auto _ : state) {
        const Line& l = lines[i];
        MoveToEx(t.dc, l.x0, l.y0, nullptr);
        LineTo(t.dc, l.x1, l.y1);
        if (++i == lines.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    SelectObject(t.dc, old);
    DeleteObject(pen);
    kr::screen_take_changes();
}

void line_args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"long", "style", "rop", "screen"});
    for (int length : {0, 1})
        for (int style : {PS_SOLID, PS_DOT, PS_DASH})
            for (int rop : {R2_COPYPEN, R2_XORPEN}) b->Args({length, style, rop, 0});
    b->Args({0, PS_SOLID, R2_COPYPEN, 1});
    b->Args({0, PS_SOLID, R2_XORPEN, 1});
}

// A polyline of short segments: one call for many lines.
void BM_Polyline(benchmark::State& state) {
    kr::screen_init(kWidth, kHeight);
    Target t(false);
    // A walk of short steps: each segment about 10 pixels, like the lines above.
    std::vector<Line> lines = make_lines(true);
    std::vector<POINT> pts;
    POINT p{kWidth / 2, kHeight / 2};
    for (const Line& l : lines) {
        int dx = l.x1 - l.x0, dy = l.y1 - l.y0;
        if (p.x + dx < 0 || p.x + dx >= kWidth) dx = -dx;
        if (p.y + dy < 0 || p.y + dy >= kHeight) dy = -dy;
        p = POINT{p.x + dx, p.y + dy};
        pts.push_back(p);
    }
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(30, 200, 90));
    HGDIOBJ old = SelectObject(t.dc, pen);
    for (auto _ : state) Polyline(t.dc, pts.data(), static_cast<int>(pts.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size() - 1));
    SelectObject(t.dc, old);
    DeleteObject(pen);
}

}  // namespace

BENCHMARK(BM_Lines)->Apply(line_args)->UseRealTime();
BENCHMARK(BM_Polyline)->UseRealTime();
KR_BENCH_MAIN()
