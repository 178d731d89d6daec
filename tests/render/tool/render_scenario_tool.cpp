// Writes the model of the hidden-line and shading scenario:
//
//   render_scenario_tool model FILE   in plain units, on layer 2: a cube of 1000 with a
//                                     square hole through its front and back faces (clear
//                                     faces in their planes, and the hole's four walls),
//                                     a cylinder of 24 faces and a plate under both
//   render_scenario_tool crossing FILE two square faces of 1000 that pass through each
//                                     other: a level one (colour 1) and an upright one
//                                     (colour 2, narrower) standing through its middle
//   render_scenario_tool pixel PNG X Y          the colour of a pixel, RRGGBB
//   render_scenario_tool colours PNG X0 Y0 X1 Y1 [MIN]
//                                     the colours of a rectangle that cover at least MIN
//                                     pixels (default 1), most first, one a line with its count
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../objects/tool/scratch_drawing.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "files/file_commands.h"
#include "store/builders.h"
#include "store/store.h"
#include "kr/png.h"
#include "zrd/zrd.h"

#include <algorithm>
#include <map>

namespace {

using xyz = std::array<int32_t, 3>;

int fail(const std::string& text) {
    std::fprintf(stderr, "render_scenario_tool: %s\n", text.c_str());
    return 1;
}

bool face(const std::vector<xyz>& p, int16_t colour, int16_t type = 0) {
    cur_settings->current_color = colour;
    cur_settings->face_type = type;
    if (face3d_begin(p[0].data(), p[1].data(), 2) != 0) return false;
    for (size_t i = 2; i < p.size(); ++i) face3d_add_vertex(2, p[i].data());
    return face3d_end(1) > 0;
}

// The cube 0..1000 with the hole 400..600 in x and z running through it along y.
bool cube() {
    const int16_t c = 4;
    const int32_t a = 0, b = 1000, h0 = 400, h1 = 600;
    bool ok = true;
    ok &= face({{a, a, a}, {b, a, a}, {b, b, a}, {a, b, a}}, c);  // bottom
    ok &= face({{a, a, b}, {b, a, b}, {b, b, b}, {a, b, b}}, c);  // top
    ok &= face({{a, a, a}, {a, b, a}, {a, b, b}, {a, a, b}}, c);  // left
    ok &= face({{b, a, a}, {b, b, a}, {b, b, b}, {b, a, b}}, c);  // right
    ok &= face({{a, a, a}, {b, a, a}, {b, a, b}, {a, a, b}}, c);  // front
    ok &= face({{a, b, a}, {b, b, a}, {b, b, b}, {a, b, b}}, c);  // back
    // The hole: clear faces in the front and back faces, and its walls.
    ok &= face({{h0, a, h0}, {h1, a, h0}, {h1, a, h1}, {h0, a, h1}}, c, 2);
    ok &= face({{h0, b, h0}, {h1, b, h0}, {h1, b, h1}, {h0, b, h1}}, c, 2);
    ok &= face({{h0, a, h0}, {h1, a, h0}, {h1, b, h0}, {h0, b, h0}}, c);
    ok &= face({{h0, a, h1}, {h1, a, h1}, {h1, b, h1}, {h0, b, h1}}, c);
    ok &= face({{h0, a, h0}, {h0, b, h0}, {h0, b, h1}, {h0, a, h1}}, c);
    ok &= face({{h1, a, h0}, {h1, b, h0}, {h1, b, h1}, {h1, a, h1}}, c);
    return ok;
}

bool cylinder() {
    const int n = 24;
    const double cx = 2000, cy = 500, r = 400;
    std::vector<xyz> ring;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        ring.push_back({int32_t(std::lround(cx + r * std::cos(t))), int32_t(std::lround(cy + r * std::sin(t))), 0});
    }
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const xyz p = ring[i], q = ring[(i + 1) % n];
        ok &= face({p, q, {q[0], q[1], 800}, {p[0], p[1], 800}}, 2);
    }
    std::vector<xyz> top;
    for (const xyz& p : ring) top.push_back({p[0], p[1], 800});
    ok &= face(top, 2);
    return ok;
}

// The settings both drawings are made in: layer 2, solid lines, one unit a point.
void plain_units() {
    cur_settings->open_mark = 1;
    cur_settings->active_layer = 2;
    cur_settings->current_style = 0;
    cur_settings->unit_type = 7;
    cur_settings->points_per_unit = 1;
}

// The drawing saved with its view centred at (x, y), `scale` units a pixel, no grid.
int save_viewed(const char* path, const char* name, int32_t x, int32_t y, int32_t scale) {
    cur_krv->centre_x = x;
    cur_krv->centre_y = y;
    cur_krv->int_scale = scale;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    const int result = zrd_write(path, name);
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

int model(const char* path) {
    scratch s("krrendertool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    plain_units();
    bool ok = cube() && cylinder();
    ok = ok && face({{-500, -700, -10}, {3000, -700, -10}, {3000, 1700, -10}, {-500, 1700, -10}}, 3);
    if (!ok) return fail("a face was refused");
    return save_viewed(path, "MODEL.ZRD", 1250, 500, 5);
}

int crossing(const char* path) {
    scratch s("krrendertool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    plain_units();
    bool ok = face({{0, 0, 500}, {1000, 0, 500}, {1000, 1000, 500}, {0, 1000, 500}}, 1);
    ok = ok && face({{500, 200, 150}, {500, 800, 150}, {500, 800, 1000}, {500, 200, 1000}}, 2);
    if (!ok) return fail("a face was refused");
    return save_viewed(path, "CROSSING.ZRD", 500, 500, 2);
}

bool read_png(const char* path, kr::Image& image) {
    std::string error;
    if (kr::png_read(path, image, &error)) return true;
    fail(error);
    return false;
}

int pixel(const char* path, int x, int y) {
    kr::Image image;
    if (!read_png(path, image)) return 1;
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return fail("outside the picture");
    std::printf("%06X\n", image.pixels[size_t(y) * size_t(image.width) + size_t(x)] & 0xFFFFFFu);
    return 0;
}

int colours(const char* path, int x0, int y0, int x1, int y1, int least) {
    kr::Image image;
    if (!read_png(path, image)) return 1;
    std::map<uint32_t, int> count;
    for (int y = std::max(y0, 0); y <= std::min(y1, image.height - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, image.width - 1); ++x)
            ++count[image.pixels[size_t(y) * size_t(image.width) + size_t(x)] & 0xFFFFFFu];
    std::vector<std::pair<int, uint32_t>> order;
    for (auto& [c, n] : count)
        if (n >= least) order.push_back({-n, c});
    std::sort(order.begin(), order.end());
    for (auto& [n, c] : order) std::printf("%06X %d\n", c, -n);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "model") == 0) return model(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "crossing") == 0) return crossing(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "pixel") == 0) return pixel(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if ((argc == 7 || argc == 8) && std::strcmp(argv[1], "colours") == 0)
        return colours(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                       argc == 8 ? std::atoi(argv[7]) : 1);
    std::fprintf(stderr, "usage: render_scenario_tool model FILE\n");
    return 2;
}
