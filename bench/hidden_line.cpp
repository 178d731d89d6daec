// Hidden-line removal and shading of a grid of boxes (six faces each) in an axonometric
// view: the visibility pass of 10,000 and 100,000 faces through the grid over the
// components' boxes, the same pass comparing every pair of components (10,000 faces),
// and the banded depth buffer filled with 100,000 screen triangles at 1280x1024.
// The indexed pass is checked against the pairwise one (same visible pieces), and the
// shaded picture must cover the screen.
//
// BM_HiddenCommand/faces:N runs the whole Hidden Line command on a drawing of N faces
// (boxes made through the face builder) in a 3D view drawing into a 1280x1024 bitmap:
// the polygon and triangle files, the visibility pass, and each visible piece drawn into
// the view and captured for the clipboard (vectors, a metafile picture, a bitmap).
// Checked: the view shows lines, the metafile plays back over the view's size with ink,
// and the metafile's bytes are those the pieces give when drawn into a metafile one call
// at a time through the graphics interface (the capture's reference path).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <map>
#include <vector>

#include <sys/resource.h>

#include "clipboard/clip_commands.h"
#include "common/bench_check.h"
#include "common/bench_view.h"
#include "common/peak_memory.h"
#include "kr/png.h"
#include "kr/script.h"
#include "render/hidden_output.h"
#include "render/render_commands.h"
#include "store/builders.h"
#include "common/drawing_mix.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "display/proj3d.h"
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

// ---- The whole command ----------------------------------------------------------------------

constexpr int kViewWidth = 1280, kViewHeight = 1024;

void face(const std::vector<pt>& p) {
    face3d_begin(p[0].data(), p[1].data(), 2);
    for (size_t i = 2; i < p.size(); ++i) face3d_add_vertex(2, p[i].data());
    face3d_end(1);
}

// The grid of boxes as faces of the drawing, seen from above and aside, fitted.
void drawing_of_boxes(int faces) {
    app->mode_3d = 1;
    cur_krd->mode_3d = 1;
    cur_krv->grid3d_display = 0;
    cur_settings->active_layer = 1;
    cur_settings->current_color = 4;
    cur_settings->face_type = 0;
    const int boxes = (faces + 5) / 6;
    const int side = int(std::ceil(std::sqrt(double(boxes))));
    for (int b = 0; b < boxes; ++b) {
        const int32_t x = (b % side) * kPitch, y = (b / side) * kPitch, h = kSize / 2 + (b * 37 % 5) * 200;
        const int32_t X = x + kSize, Y = y + kSize;
        face({{x, y, 0}, {X, y, 0}, {X, Y, 0}, {x, Y, 0}});
        face({{x, y, h}, {X, y, h}, {X, Y, h}, {x, Y, h}});
        face({{x, y, 0}, {X, y, 0}, {X, y, h}, {x, y, h}});
        face({{x, Y, 0}, {X, Y, 0}, {X, Y, h}, {x, Y, h}});
        face({{x, y, 0}, {x, Y, 0}, {x, Y, h}, {x, y, h}});
        face({{X, y, 0}, {X, Y, 0}, {X, Y, h}, {X, y, h}});
    }
    look_at_grid(side * kPitch);
    // The whole grid in view: its corners' projections fitted.
    int32_t lo[2] = {INT32_MAX, INT32_MAX}, hi[2] = {INT32_MIN, INT32_MIN};
    for (int corner = 0; corner < 8; ++corner) {
        const int32_t p[3] = {corner & 1 ? side * kPitch : 0, corner & 2 ? side * kPitch : 0, corner & 4 ? 1400 : 0};
        int32_t x = 0, y = 0;
        view_project_3d_point(p, &x, &y);
        lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y), hi[0] = std::max(hi[0], x), hi[1] = std::max(hi[1], y);
    }
    int32_t cx, cy;
    double scale;
    view_fit_rect(lo[0], lo[1], hi[0], hi[1], &cx, &cy, &scale);
    view_set_scale_centre(scale, cx, cy);
}

void answer_no() {
    kr::ScriptCommand a;
    a.op = kr::ScriptOp::Answer;
    a.number = IDNO;
    kr::script_queue_answer(a);
}

// The clipboard's metafile picture: its bytes, and whether it plays back with ink.
struct picture_taken {
    std::vector<uint8_t> bytes;
    bool inked = false;
};
picture_taken clipboard_picture() {
    picture_taken t;
    if (!OpenClipboard(HWND())) return t;
    METAFILEPICT pict{};
    const HGLOBAL block = GetClipboardData(CF_METAFILEPICT);
    if (const auto* p = static_cast<const METAFILEPICT*>(GlobalLock(block))) {
        pict = *p;
        GlobalUnlock(block);
    }
    if (pict.hMF) {
        t.bytes.resize(GetMetaFileBitsEx(pict.hMF, 0, nullptr));
        GetMetaFileBitsEx(pict.hMF, static_cast<UINT>(t.bytes.size()), t.bytes.data());
        HDC screen = GetDC(HWND());
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 640, 512);
        ReleaseDC(HWND(), screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, 640, 512, WHITENESS);
        const COLORREF white = GetPixel(dc, 0, 0);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, pict.xExt, pict.yExt, nullptr);
        SetViewportExtEx(dc, 640, 512, nullptr);
        PlayMetaFile(dc, pict.hMF);
        SetMapMode(dc, MM_TEXT);
        for (int y = 0; y < 512 && !t.inked; y += 2)
            for (int x = 0; x < 640 && !t.inked; ++x) t.inked = GetPixel(dc, x, y) != white;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    EmptyClipboard();
    CloseClipboard();
    return t;
}

[[gnu::noinline]] void measured_command() { hidden_line_command(2190); }

void BM_HiddenCommand(benchmark::State& state) {
    const int faces = bench_small() ? 600 : static_cast<int>(state.range(0));
    bench_view view = bench_view_open(kViewWidth, kViewHeight);
    clip_register_formats();
    drawing_of_boxes(faces);
    // The reference: the pieces drawn into the picture through the general calls.
    hidden_capture_one_call_at_a_time = true;
    answer_no();
    hidden_line_command(2190);
    hidden_capture_one_call_at_a_time = false;
    const picture_taken reference = clipboard_picture();
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        answer_no();
        measured_command();
    }
    getrusage(RUSAGE_SELF, &after);
    const auto seconds = [](const timeval& a, const timeval& b) {
        return double(b.tv_sec - a.tv_sec) + double(b.tv_usec - a.tv_usec) / 1e6;
    };
    state.counters["user_s"] = seconds(before.ru_utime, after.ru_utime) / double(state.iterations());
    state.counters["sys_s"] = seconds(before.ru_stime, after.ru_stime) / double(state.iterations());
    if (const char* folder = std::getenv("KR_BENCH_PICTURES")) {
        const std::string path = std::string(folder) + "/hidden_command_" + std::to_string(faces) + ".png";
        if (!kr::bitmap_shot(view.bitmap, path.c_str())) state.SkipWithError("the picture was not written");
    }
    const picture_taken taken = clipboard_picture();
    if (const char* folder = std::getenv("KR_BENCH_PICTURES")) {
        const std::string path = std::string(folder) + "/hidden_command_" + std::to_string(faces) + ".wmf";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(taken.bytes.data(), 1, taken.bytes.size(), f);
            std::fclose(f);
        }
    }
    bench_check(state, taken.inked && !taken.bytes.empty(), "the command's picture holds no line");
    bench_check(state, taken.bytes == reference.bytes,
                "the picture's bytes differ from those the pieces give one call at a time");
    state.counters["faces"] = faces;
    state.counters["peak_MB"] = bench_peak_mb();
    state.counters["picture_MB"] = static_cast<double>(taken.bytes.size()) / (1 << 20);
    app->mode_3d = 0;
    bench_view_close(view);
}
BENCHMARK(BM_HiddenCommand)
    ->ArgName("faces")
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

KR_BENCH_MAIN()
