// Arcs drawn as chords find their chords by the pixels they change (a redraw of many
// small arcs would otherwise evaluate every step of a tenth of a degree): the picture
// must be the one the chords drawn one by one give, on the screen and in output into a
// bitmap (the Copy command's bitmap, or a real scale with a device offset). The chords one
// by one are drawn here from the rule itself.
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

#include "display/line_styles.h"
#include "display/primitives.h"
#include "display/view_map.h"
#include "drawers_fixture.h"
#include "geometry/geo2d.h"
#include "clipboard/clip_pictures.h"

namespace {

class ArcChords : public DrawersTest {
protected:
    std::vector<uint32_t> pixels() { return window().pixels(); }

    // Every chord on the step multiples from the start to the end point, one by one.
    void chords_one_by_one(int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                           int16_t colour, int16_t step, int16_t weight = 0, bool circle = false) {
        auto hundredths = [](double d) { return static_cast<int32_t>(std::trunc(100.0 * d + 0.5)); };
        int32_t as = 0, ae = 36000;
        if (circle) {
            sx = ex = static_cast<int32_t>(std::clamp<int64_t>(int64_t{cx} + r, INT32_MIN, INT32_MAX));
            sy = ey = cy;
        } else {
            as = hundredths(seg_angle_deg(cx, cy, sx, sy)), ae = hundredths(seg_angle_deg(cx, cy, ex, ey));
            if (as == ae) return;
            if (ae <= as) ae += 36000;
            if (as > 35999 && ae > 35999) as -= 36000, ae -= 36000;
        }
        const int32_t u = step <= 0 ? 1 : step;
        const int32_t first = u * ((u + as / 10) / u), last = u * ((ae / 10) / u);
        set_pen_color(colour);
        set_line_weight_pen(weight);
        set_style_pen_for_slot(0);
        int32_t px = sx, py = sy;
        auto chord = [&](int32_t x, int32_t y) {
            int32_t a = px, b = py, c = x, d = y;
            px = x, py = y;
            if (clip_line_to_screen(&a, &b, &c, &d)) draw_styled_segment(a, b, c, d, 0);
        };
        for (int32_t t = first; t <= last; t += u)
            chord(geo_round(cx + r * cos_deg(t / 10.0)), geo_round(cy + r * sin_deg(t / 10.0)));
        chord(ex, ey);
    }

    // The bits of the bitmap a Copy of the whole view draws with `draw`.
    std::vector<uint8_t> copy_bitmap(const std::function<void()>& draw) {
        const int32_t* w = cur_krv->world;
        const int32_t min[2] = {w[kWorldLeft], w[kWorldBottom]}, max[2] = {w[kWorldRight], w[kWorldTop]};
        HDC dc = clip_bitmap_begin(true, min, max);
        EXPECT_TRUE(dc);
        draw();
        HBITMAP bitmap = clip_bitmap_end(true, dc);
        BITMAP bm{};
        std::vector<uint8_t> bits;
        EXPECT_TRUE(clip_bitmap_read(bitmap, &bm, &bits));
        DeleteObject(bitmap);
        return bits;
    }

    // An arc (or a circle) in the table of shapes below.
    struct Shape {
        bool circle;
        int32_t cx, cy, r, sx, sy, ex, ey;
    };
    // Arcs and circles of every size at the given scale in the 200 x 150 view centred on
    // (100, 75) x scale: random ones (some crossing the window's edge, some with a negative
    // radius, which gives the search no first guess), below a pixel, larger than the
    // window, centred off it, whole turns and sweeps whose ends nearly meet.
    static std::vector<Shape> shapes(int scale, std::mt19937& rng) {
        std::vector<Shape> out;
        auto arc = [&](int32_t cx, int32_t cy, int32_t r, double a, double b) {
            out.push_back(Shape{false, cx, cy, r, geo_round(cx + r * cos_deg(a)), geo_round(cy + r * sin_deg(a)),
                                geo_round(cx + r * cos_deg(b)), geo_round(cy + r * sin_deg(b))});
        };
        for (int i = 0; i < 40; ++i) {
            const int32_t r = (i % 6 == 5 ? -1 : 1) * scale * static_cast<int32_t>(1 + rng() % 60);
            arc(scale * static_cast<int32_t>(70 + rng() % 60), scale * static_cast<int32_t>(70 + rng() % 10), r,
                rng() % 3600 / 10.0, rng() % 3600 / 10.0);
        }
        const int32_t c = 100 * scale, m = 75 * scale;
        for (int32_t r : {0, 1, scale / 3, scale, 3 * scale / 2, 2 * scale, 5 * scale}) {
            arc(c + 7, m - 3, r, 0, 90);
            arc(c - 11, m + 5, r, 200, 170);
            out.push_back(Shape{true, c + 1, m + 2, r, 0, 0, 0, 0});
        }
        arc(c, m, 70 * scale, 10, 350);       // nearly a whole turn, inside
        arc(c, m, 70 * scale, 359.9, 0);      // a sweep of a tenth of a degree
        arc(c, m, 90 * scale, 0, 180);        // crossing the top and sides
        arc(c, m, 500 * scale, 80, 100);      // far larger than the window
        arc(c + 180 * scale, m, 120 * scale, 90, 270);  // centred off the window
        out.push_back(Shape{true, c, m, 74 * scale, 0, 0, 0, 0});
        out.push_back(Shape{true, c, m, 120 * scale, 0, 0, 0, 0});
        out.push_back(Shape{true, c - 30 * scale, m, 40 * scale, 0, 0, 0, 0});
        out.push_back(Shape{true, INT32_MAX - 10, m, 40, 0, 0, 0, 0});  // its box saturates
        return out;
    }

    void draw_shape(const Shape& s, int16_t colour, int16_t weight) {
        raster_arc(s.circle ? kKindCircle : kKindArc, s.cx, s.cy, s.r, s.sx, s.sy, s.ex, s.ey, colour, 0, weight);
    }
    void reference_shape(const Shape& s, int16_t colour, int16_t weight, int16_t step) {
        chords_one_by_one(s.cx, s.cy, s.r, s.sx, s.sy, s.ex, s.ey, colour, step, weight, s.circle);
    }
};

TEST_F(ArcChords, SameAsTheChordsOneByOne) {
    std::mt19937 rng(20260105);
    // A dotted pen restarts its pattern at each chord, so its chords cannot go as one run;
    // colour 4 + 1024 is drawn in XOR.
    const struct {
        int16_t type, step, colour;
    } cases[] = {
        {kStyleSolid, 1, 4}, {kStyleSolid, 7, 4}, {kStyleSolid, 50, 4}, {kStyleDot, 1, 4}, {kStyleSolid, 1, 1028},
    };
    for (const auto& c : cases) {
        const int16_t step = c.step;
        cur_krd->line_styles[line_style_slot(0)].type = c.type;
        cur_settings->screen_arc_generation = step;
        for (int scale : {1, 40}) {
            show(scale, 100 * scale, 75 * scale);
            for (int i = 0; i < 60; ++i) {
                // A negative radius (a damaged record) gives the search no first guess.
                const int32_t r = (i % 6 == 5 ? -1 : 1) * scale * static_cast<int32_t>(1 + rng() % 60);
                const int32_t cx = scale * static_cast<int32_t>(70 + rng() % 60);
                const int32_t cy = scale * static_cast<int32_t>(70 + rng() % 10);
                const double a = rng() % 3600 / 10.0, b = rng() % 3600 / 10.0;
                const int32_t sx = geo_round(cx + r * cos_deg(a)), sy = geo_round(cy + r * sin_deg(a));
                const int32_t ex = geo_round(cx + r * cos_deg(b)), ey = geo_round(cy + r * sin_deg(b));
                window().fill(background());
                raster_arc(kKindArc, cx, cy, r, sx, sy, ex, ey, c.colour, 0, 0);
                const std::vector<uint32_t> drawn = pixels();
                window().fill(background());
                chords_one_by_one(cx, cy, r, sx, sy, ex, ey, c.colour, step);
                ASSERT_EQ(drawn, pixels())
                    << "type " << c.type << " step " << step << " colour " << c.colour << " scale " << scale
                    << " arc " << i;
            }
        }
    }
}

// The Copy command's bitmap draws in output, one pixel a weight step: thin pens find
// their chords by pixels there too, wide ones draw every chord.
TEST_F(ArcChords, InTheCopysBitmapSameAsTheChordsOneByOne) {
    std::mt19937 rng(20261215);
    const struct {
        int16_t type, step, colour, weight;
    } cases[] = {
        {kStyleSolid, 1, 4, 0}, {kStyleSolid, 7, 4, 0}, {kStyleSolid, 50, 4, 0}, {kStyleDot, 1, 4, 0},
        {kStyleSolid, 1, 1028, 0}, {kStyleSolid, 1, 4, 1}, {kStyleSolid, 1, 4, 3}, {kStyleDot, 3, 1028, 2},
    };
    int inked = 0, shapes_drawn = 0;
    for (const auto& c : cases) {
        cur_krd->line_styles[line_style_slot(0)].type = c.type;
        cur_settings->plot_arc_generation = c.step;
        for (int scale : {1, 40}) {
            show(scale, 100 * scale, 75 * scale);
            const std::vector<Shape> table = shapes(scale, rng);
            for (size_t i = 0; i < table.size(); ++i) {
                const Shape& s = table[i];
                const std::vector<uint8_t> drawn = copy_bitmap([&] { draw_shape(s, c.colour, c.weight); });
                const std::vector<uint8_t> expected =
                    copy_bitmap([&] { reference_shape(s, c.colour, c.weight, c.step); });
                ASSERT_EQ(drawn, expected) << "type " << c.type << " step " << c.step << " colour " << c.colour
                                           << " weight " << c.weight << " scale " << scale << " shape " << i;
                ++shapes_drawn;
                inked += std::any_of(drawn.begin(), drawn.end(), [&](uint8_t b) { return b != drawn[0]; });
            }
        }
    }
    // The table draws: most shapes leave ink.
    EXPECT_GT(inked, shapes_drawn * 3 / 4);
}

// Output at a real scale with a device offset (as a print lays out a page), into the
// view's own bitmap.
TEST_F(ArcChords, InOutputAtARealScaleSameAsTheChordsOneByOne) {
    std::mt19937 rng(15122026);
    gdi_set_output_resolution(2540, 1.0 / 2540);
    cur_krd->output_mode = 1;
    cur_settings->plot_arc_generation = 1;
    int inked = 0, shapes_drawn = 0;
    for (const double scale : {0.37, 1.0, 2.5, 41.3}) {
        const int unit = std::max(1, static_cast<int>(scale));
        show(unit, 100 * unit, 75 * unit);
        cur_krv->scale = scale;
        cur_krv->device_x = 3;
        cur_krv->device_y = -2;
        for (const Shape& s : shapes(unit, rng)) {
            window().fill(background());
            draw_shape(s, 4, 0);
            const std::vector<uint32_t> drawn = pixels();
            window().fill(background());
            reference_shape(s, 4, 0, 1);
            ASSERT_EQ(drawn, pixels()) << "scale " << scale << " shape " << shapes_drawn;
            ++shapes_drawn;
            inked += std::any_of(drawn.begin(), drawn.end(), [&](uint32_t p) { return p != drawn[0]; });
        }
    }
    cur_krd->output_mode = 0;
    EXPECT_GT(inked, shapes_drawn / 2);
}

// On a PDF page the chords of a small arc mostly fall on one device point, and a line of
// no length drawn again where the same one ended adds nothing: the chords skip such
// repeats. The file must be the one the chords one by one write, byte for byte, across
// the page's content pieces (sent on between shapes), for pens that skip and pens that
// cannot (dotted: each chord starts its dots afresh).
TEST_F(ArcChords, OnAPdfPageSameAsTheChordsOneByOne) {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/arc_chords_pdf_" +
                            std::to_string(getpid());
    std::filesystem::create_directories(dir);
    gdi_set_output_resolution(600, 1.0 / 600);
    cur_settings->plot_arc_generation = 1;
    const struct {
        int16_t type, weight;
    } cases[] = {{kStyleSolid, 0}, {kStyleSolid, 3}, {kStyleDot, 0}};
    auto print = [&](const std::string& name, bool reference) {
        const std::string out = dir + "/" + name + ".pdf";
        HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", nullptr);
        EXPECT_TRUE(dc);
        DOCINFOA info{sizeof(DOCINFOA), "Arcs", out.c_str(), nullptr, 0};
        EXPECT_GT(StartDocA(dc, &info), 0);
        EXPECT_GT(StartPage(dc), 0);
        const HDC window_dc = cur_krv->dc, copy_dc = cur_krv->dc2;
        cur_krv->dc = dc;
        cur_krv->dc2 = HDC();
        cur_krd->output_mode = 1;
        std::mt19937 rng(17122026);
        for (const auto& c : cases) {
            cur_krd->line_styles[line_style_slot(0)].type = c.type;
            for (const double scale : {0.37, 2.5, 41.3, 120.0}) {
                const int unit = std::max(1, static_cast<int>(scale));
                show(unit, 100 * unit, 75 * unit);
                cur_krv->scale = scale;
                cur_krv->device_x = 30;
                cur_krv->device_y = 20;
                for (const Shape& s : shapes(unit, rng)) {
                    if (reference)
                        reference_shape(s, 4, c.weight, 1);
                    else
                        draw_shape(s, 4, c.weight);
                }
            }
        }
        cur_krd->output_mode = 0;
        cur_krv->dc = window_dc;
        cur_krv->dc2 = copy_dc;
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string drawn = print("drawn", false), expected = print("expected", true);
    std::filesystem::remove_all(dir);
    ASSERT_GT(expected.size(), 1000u);
    // The page went out in several pieces.
    EXPECT_NE(expected.find("/Contents ["), std::string::npos);
    EXPECT_TRUE(drawn == expected) << "the PDF differs: " << drawn.size() << " bytes against " << expected.size();
}

}  // namespace
