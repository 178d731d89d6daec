// The layer properties grid: building the dialog with 255 layers and painting it whole.
// The goal is under 20 ms for the two together.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "../ostrel/layer_setup.h"
#include "common/drawing_mix.h"
#include "core/layer_entry.h"
#include "win32.h"

namespace {

void BM_LayerGridOpenAndPaint(benchmark::State& state) {
    // A drawing gives the lengths their unit and the colours their palette.
    krdlist* drawing = bench_drawing_open();
    const int count = 256;
    std::vector<layer_entry> entries(count);
    std::vector<char> names(static_cast<size_t>(count) * kLayerNameSize);
    for (int n = 1; n < count; ++n) {
        entries[n] = layer_entry{n * 10, n * 10 + 100, static_cast<int16_t>(n % 2), static_cast<int16_t>(n % 256),
                                 static_cast<int16_t>(n % 16 - 1), static_cast<int16_t>(n % 8), 0, 1, 1, 0};
        std::snprintf(&names[static_cast<size_t>(n) * kLayerNameSize], kLayerNameSize, "Layer %d", n);
    }
    int16_t header[4] = {count, 1, -1, kLayerNameSize};
    for (auto _ : state) {
        void* dialog_state = nullptr;
        HWND dialog = layer_setup_open(header, entries.data(), names.data(), HWND(), &dialog_state);
        if (!dialog) {
            state.SkipWithError("the layer dialog could not be made");
            break;
        }
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        HWND grid = GetDlgItem(dialog, 1001);
        RedrawWindow(grid, nullptr, HRGN(), RDW_INVALIDATE | RDW_UPDATENOW);
        layer_setup_close(dialog, dialog_state);
    }
    bench_drawing_close(drawing);
}
BENCHMARK(BM_LayerGridOpenAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
