// Hidden-line removal and shading of a grid of boxes (six faces each) in an axonometric
// view: the visibility pass of 10,000 and 100,000 faces through the grid over the
// components' boxes, the same pass comparing every pair of components (10,000 faces),
// and the banded depth buffer filled with 100,000 screen triangles at 1280x1024.
// The indexed pass is checked against the pairwise one (same visible pieces), and the
// shaded picture must cover the screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "display/view3d_orient.h"
#include "display/view_map.h"
#include "render/hidden_line.h"
#include "render/shade.h"
#include "render/tri_file.h"

namespace {

constexpr int32_t kPitch = 1500;
constexpr int32_t kSize = 1000;

struct scene_cache {
    krdlist* drawing = nullptr;
    std::map<int, hl_scene> scenes;
};
scene_cache g_cache;

using pt = std::array<int32_t, 3>;

void look_at_grid(int32_t extent) {
    const int32_t focal[3] = {extent / 2, extent / 2, 0};
    const int32_t eye[3] = {focal[0] + 3 * extent, focal[1] - 2 * extent, 2 * extent};
    const double up[3] = {0, 0, 1};
    std::copy(eye, eye + 3, cur_krv->eye);
    std::copy(focal, focal + 3, cur_krv->focal);
    view_look_at(eye, focal, up, 0);
    cur_krv->projection = -1;
    view_set_projection_kind(1, 1);
}

// Boxes of six faces on a square grid, as the triangulation pass makes them.
const hl_scene& grid_of_boxes(int faces) {
    if (g_cache.drawing == nullptr) g_cache.drawing = bench_drawing_open();
    bench_drawing_use(g_cache.drawing);
    const int boxes = (faces + 5) / 6;
    const int side = int(std::ceil(std::sqrt(double(boxes))));
    look_at_grid(side * kPitch);
    auto found = g_cache.scenes.find(faces);
    if (found != g_cache.scenes.end()) return found->second;
    std::vector<polygon> polys;
    for (int b = 0; b < boxes; ++b) {
        const int32_t x = (b % side) * kPitch, y = (b / side) * kPitch, h = kSize / 2 + (b * 37 % 5) * 200;
        const int32_t X = x + kSize, Y = y + kSize;
        const std::vector<std::vector<pt>> f = {
            {{x, y, 0}, {X, y, 0}, {X, Y, 0}, {x, Y, 0}},   {{x, y, h}, {X, y, h}, {X, Y, h}, {x, Y, h}},
            {{x, y, 0}, {X, y, 0}, {X, y, h}, {x, y, h}},   {{x, Y, 0}, {X, Y, 0}, {X, Y, h}, {x, Y, h}},
            {{x, y, 0}, {x, Y, 0}, {x, Y, h}, {x, y, h}},   {{X, y, 0}, {X, Y, 0}, {X, Y, h}, {X, y, h}},
        };
        for (const auto& face : f) {
            polygon p;
            if (!polygon_from_points(std::vector<std::array<int32_t, 3>>(face.begin(), face.end()), nullptr, true, p))
                continue;
            p.rec.kind = kKindFace3d;
            p.rec.colour = 1;
            for (int k = 0; k < 3; ++k) {
                const std::vector<double>& a = k == 0 ? p.x : k == 1 ? p.y : p.d;
                p.rec.min[k] = *std::min_element(a.begin(), a.end());
                p.rec.max[k] = *std::max_element(a.begin(), a.end());
            }
            polys.push_back(std::move(p));
        }
    }
    double lo = 1e300;
    for (const polygon& p : polys) lo = std::min(lo, p.rec.min[2]);
    tri_setup s;
    s.norm = depth_norm{lo, 1.0, false};
    hl_scene& scene = g_cache.scenes[faces];
    scene.head.scale = 1.0;
    for (const polygon& p : polys) {
        hl_component c;
        component_from_polygon(p, s, c);
        scene.comps.push_back(std::move(c));
    }
    scene_planes(scene);
    return scene;
}

size_t pieces_of(const hl_scene& scene, bool indexed, int* result) {
    size_t n = 0;
    *result = hidden_visibility_run(scene, indexed, [&](const comp_head&, const hl_piece&) { ++n; }, nullptr);
    return n;
}

void hidden(benchmark::State& state, int faces, bool indexed) {
    const hl_scene& scene = grid_of_boxes(bench_small() ? std::min(faces, 600) : faces);
    size_t n = 0;
    int result = 0;
    for (auto _ : state) n = pieces_of(scene, indexed, &result);
    bench_check(state, result == 0, "the pass did not finish");
    // Boxes in a row hide each other: far fewer pieces than edges are left.
    size_t edges = 0;
    for (const hl_component& c : scene.comps) edges += c.edges.size();
    bench_check(state, n > 0 && n < edges, "no edge was hidden, or none was drawn");
    if (indexed && (bench_small() || faces <= 10000)) {
        int r2 = 0;
        bench_check(state, pieces_of(scene, false, &r2) == n, "the grid found other pieces than every pair");
    }
    state.counters["faces"] = double(scene.comps.size());
    state.counters["pieces"] = double(n);
}

void BM_HiddenIndexed10k(benchmark::State& state) { hidden(state, 10000, true); }
void BM_HiddenPairwise10k(benchmark::State& state) { hidden(state, 10000, false); }
void BM_HiddenIndexed100k(benchmark::State& state) { hidden(state, 100000, true); }
BENCHMARK(BM_HiddenIndexed10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenPairwise10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenIndexed100k)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 triangles of about 40 pixels across, spread over the picture at many depths.
void BM_Shade100k(benchmark::State& state) {
    const int count = bench_small() ? 5000 : 100000;
    shade_head h{};
    h.width = 1280, h.height = 1024, h.limit_x = 1280, h.limit_y = 1024;
    std::vector<screen_tri> tris(static_cast<size_t>(count));
    uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (screen_tri& t : tris) {
        const int x = next(1280), y = next(1024), d = next(60000) - 30000;
        const int16_t v[3][3] = {{int16_t(x), int16_t(y), int16_t(d)},
                                 {int16_t(std::min(x + 40, 1279)), int16_t(y), int16_t(d)},
                                 {int16_t(x), int16_t(std::min(y + 40, 1023)), int16_t(d)}};
        std::memcpy(t.v, v, sizeof v);
        t.min_x = int16_t(x), t.min_y = int16_t(y), t.max_x = v[1][0], t.max_y = v[2][1];
        t.index = int16_t(1 + next(16));
    }
    shade_picture pic;
    for (auto _ : state) shade_rasterise(h, tris, {}, 17, 16, pic, nullptr);
    size_t covered = 0;
    for (int16_t k : pic.index) covered += k != 0;
    bench_check(state, covered > pic.index.size() / 2, "the triangles left most of the picture empty");
    state.counters["triangles"] = count;
}
BENCHMARK(BM_Shade100k)->Unit(benchmark::kMillisecond);

}  // namespace

KR_BENCH_MAIN()
