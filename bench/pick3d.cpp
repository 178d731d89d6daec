// 3D picking: a model of 100,000 3D faces (a town of boxes, four walls and a roof each,
// spread over a 3D grid), picked at one point in an axonometric view, and selected by a
// volume around one box. Each run checks that the face under the pick is found and that
// the volume holds exactly the faces of its box.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "display/proj3d.h"
#include "display/scan3d.h"
#include "display/view3d_orient.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "store/store.h"

namespace {

constexpr int32_t kPitch = 2000;  // between the boxes
constexpr int32_t kSize = 1000;   // a box's side and height

struct model {
    krdlist* drawing = nullptr;
    int faces = 0;
    object_id probe_face = 0;      // the roof of the box the pick aims at
    int32_t probe_origin[3] = {0, 0, 0};
};

object_id add_face(const std::vector<std::array<int32_t, 3>>& p) {
    if (face3d_begin(p[0].data(), p[1].data(), kPenDraw) != 0) return 0;
    for (size_t i = 2; i < p.size(); ++i) face3d_add_vertex(kPenDraw, p[i].data());
    return face3d_end(1);
}

// Boxes of five faces on a grid of columns x rows x levels until `faces` are made.
model& town(int faces) {
    static model m;
    if (m.drawing != nullptr && m.faces == faces) return m;
    if (m.drawing != nullptr) bench_drawing_close(m.drawing);
    m = model{};
    m.drawing = bench_drawing_open();
    app->mode_3d = 1;
    cur_krd->mode_3d = 1;
    cur_settings->grid3d_filter = 0;
    cur_settings->active_layer = 1;
    const int boxes = faces / 5;
    const int side = static_cast<int>(std::ceil(std::cbrt(boxes)));
    int made = 0;
    for (int b = 0; b < boxes; ++b) {
        const int32_t x = (b % side) * kPitch, y = (b / side % side) * kPitch, z = (b / (side * side)) * kPitch;
        const int32_t X = x + kSize, Y = y + kSize, Z = z + kSize;
        add_face({{x, y, z}, {X, y, z}, {X, y, Z}, {x, y, Z}});
        add_face({{X, y, z}, {X, Y, z}, {X, Y, Z}, {X, y, Z}});
        add_face({{X, Y, z}, {x, Y, z}, {x, Y, Z}, {X, Y, Z}});
        add_face({{x, Y, z}, {x, y, z}, {x, y, Z}, {x, Y, Z}});
        const object_id roof = add_face({{x, y, Z}, {X, y, Z}, {X, Y, Z}, {x, Y, Z}});
        made += 5;
        if (b == boxes / 2) {
            m.probe_face = roof;
            m.probe_origin[0] = x, m.probe_origin[1] = y, m.probe_origin[2] = z;
        }
    }
    m.faces = made;
    // Seen from above and aside, the whole town in the view.
    const int32_t extent = side * kPitch;
    const int32_t focal[3] = {extent / 2, extent / 2, extent / 2};
    const int32_t eye[3] = {focal[0] + 3 * extent, focal[1] - 2 * extent, focal[2] + 2 * extent};
    const double up[3] = {0, 0, 1};
    std::copy(eye, eye + 3, cur_krv->eye);
    std::copy(focal, focal + 3, cur_krv->focal);
    view_look_at(eye, focal, up, 0);
    cur_krv->projection = -1;
    view_set_projection_kind(1, 1);
    app->pick_aperture = 3;
    set_pick_aperture_pixels(3);
    return m;
}

int scan_all(pick3d_scan* scan, std::set<int32_t>* ids) {
    pick3d_hit hits[20];
    int total = 0;
    for (;;) {
        const object_header* o = nullptr;
        const int n = pick3d_scan_next(scan, &o, hits, 20);
        if (n == 0) return total;
        total += n;
        for (int i = 0; i < n; ++i) ids->insert(hits[i].id);
    }
}

void BM_PickPoint(benchmark::State& state) {
    model& m = town(bench_small() ? 5000 : 100000);
    bench_drawing_use(m.drawing);
    // The middle of the probe box's roof edge, where it shows in the view.
    const int32_t edge[3] = {m.probe_origin[0] + kSize / 2, m.probe_origin[1], m.probe_origin[2] + kSize};
    int32_t at[3] = {0, 0, 0};
    view_project_3d_point(edge, &at[0], &at[1]);
    bool found = true;
    for (auto _ : state) {
        pick3d_scan scan;
        walk_filter_selectable(1);
        pick3d_scan_init(1, kPickScreen, at, at, 0, &scan);
        std::set<int32_t> ids;
        scan_all(&scan, &ids);
        walk_filter_selectable(0);
        found = found && ids.count(m.probe_face) == 1;
    }
    bench_check(state, found, "the face under the pick was not found");
    state.counters["faces"] = m.faces;
}
BENCHMARK(BM_PickPoint)->Unit(benchmark::kMillisecond);

void BM_PickVolume(benchmark::State& state) {
    model& m = town(bench_small() ? 5000 : 100000);
    bench_drawing_use(m.drawing);
    const int32_t lo[3] = {m.probe_origin[0] - 10, m.probe_origin[1] - 10, m.probe_origin[2] - 10};
    const int32_t hi[3] = {lo[0] + kSize + 20, lo[1] + kSize + 20, lo[2] + kSize + 20};
    bool exact = true;
    for (auto _ : state) {
        pick3d_scan scan;
        walk_filter_selectable(1);
        pick3d_scan_init(0, kPickCube, lo, hi, 0, &scan);
        std::set<int32_t> ids;
        scan_all(&scan, &ids);
        walk_filter_selectable(0);
        exact = exact && ids.size() == 5 && ids.count(m.probe_face) == 1;
    }
    bench_check(state, exact, "the volume did not hold exactly the five faces of its box");
    state.counters["faces"] = m.faces;
}
BENCHMARK(BM_PickVolume)->Unit(benchmark::kMillisecond);

}  // namespace

KR_BENCH_MAIN()
