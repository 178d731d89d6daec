// One step of the 3D orbit: the station turned 5 degrees about the vertical through the
// focal point, the view looked at again and the 100,000-face model redrawn into a
// 1280x1024 view, as the orbit does when it ends a movement. Wall time per step; the
// goal is under 100 ms. KR_BENCH_SMALL draws a small model that only checks the
// benchmark works.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/bench_check.h"
#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "display/redraw.h"
#include "display/view3d_orient.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "store/builders.h"
#include "store/store.h"

namespace {

// Triangular faces of 80 units on a grid of 100, in rows of 320, on floors 1000 apart,
// 20,000 to a layer.
int64_t build_faces(int64_t count) {
    int64_t made = 0;
    for (int64_t i = 0; i < count; ++i) {
        const int32_t x = static_cast<int32_t>(i % 320) * 100, y = static_cast<int32_t>((i / 320) % 320) * 100;
        const int32_t z = static_cast<int32_t>(i / (320 * 320)) * 1000 + static_cast<int32_t>(i % 7) * 10;
        const int32_t a[3] = {x, y, z}, b[3] = {x + 80, y, z}, c[3] = {x + 80, y + 80, z + 40};
        // Spread over layers: each layer's pages hold a part of the model.
        cur_settings->active_layer = static_cast<int16_t>(1 + i / 20000);
        if (face3d_begin(a, b, 2) != 0) break;
        face3d_add_vertex(2, c);
        if (face3d_end(1) <= 0) break;
        ++made;
    }
    return made;
}

void BM_OrbitStep(benchmark::State& state) {
    bench_view view = bench_view_open(1280, 1024);
    app->mode_3d = 1;
    cur_krv->grid3d_display = 0;
    const int64_t wanted = bench_small() ? 2000 : 100000;
    const int64_t faces = build_faces(wanted);
    bench_check(state, faces == wanted, "the model was not built: " + std::to_string(faces) + " faces");
    drawing_recalc_extents();
    krv* v = cur_krv;
    const int32_t focal[3] = {16000, 16000, 0};
    const int32_t eye[3] = {56000, -24000, 40000};
    const double up[3] = {0, 0, 1};
    std::memcpy(v->focal, focal, sizeof focal);
    std::memcpy(v->eye, eye, sizeof eye);
    view_look_at(v->eye, v->focal, up, 0);
    v->projection = -1;
    view_set_projection_kind(1, 1);
    view_set_scale_centre(40.0, 0, 0);
    redraw_views(0);
    for (auto _ : state) {
        point_rotate_about_axis(v->eye, v->focal, 5.0, up);
        view_look_at(v->eye, v->focal, up, 1);
        redraw_views(0);
    }
    state.counters["faces"] = static_cast<double>(faces);
    app->mode_3d = 0;
    bench_view_close(view);
}
BENCHMARK(BM_OrbitStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

KR_BENCH_MAIN()
