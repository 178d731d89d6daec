// Arcs drawn as chords find their chords by the pixels they change (a redraw of many
// small arcs would otherwise evaluate every step of a tenth of a degree): the picture
// must be the one the chords drawn one by one give. The chords one by one are drawn here
// from the rule itself.
#include <cmath>
#include <random>

#include "display/line_styles.h"
#include "display/primitives.h"
#include "display/view_map.h"
#include "drawers_fixture.h"
#include "geometry/geo2d.h"

namespace {

class ArcChords : public DrawersTest {
protected:
    std::vector<uint32_t> pixels() { return window().pixels(); }

    // Every chord on the step multiples from the start to the end point, one by one.
    void chords_one_by_one(int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                           int16_t colour, int16_t step) {
        auto hundredths = [](double d) { return static_cast<int32_t>(std::trunc(100.0 * d + 0.5)); };
        int32_t as = hundredths(seg_angle_deg(cx, cy, sx, sy)), ae = hundredths(seg_angle_deg(cx, cy, ex, ey));
        if (as == ae) return;
        if (ae <= as) ae += 36000;
        if (as > 35999 && ae > 35999) as -= 36000, ae -= 36000;
        const int32_t u = step <= 0 ? 1 : step;
        const int32_t first = u * ((u + as / 10) / u), last = u * ((ae / 10) / u);
        set_pen_color(colour);
        set_line_weight_pen(0);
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

}  // namespace
