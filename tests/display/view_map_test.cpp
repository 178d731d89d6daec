// The view mapping: world to screen and back, the view's window and scale, resizing, the
// pick aperture and pick tests, and the clipping of segments.
#include <algorithm>
#include <random>

#include "display_fixture.h"

namespace {

class ViewMap : public DisplayTest {};

struct MapCase {
    double scale;
    int32_t cx, cy;  // requested centre
    int32_t x, y;
    int32_t sx, sy;
};

TEST_F(ViewMap, WorldToScreenTruncatesTowardZero) {
    // A 200 x 150 view: the window's left edge is cx - 100 s, its bottom cy - 75 s.
    const MapCase cases[] = {
        {1, 100, 75, 0, 0, 0, 150},            // the bottom-left corner
        {1, 100, 75, 0, 150, 0, 0},            // the left edge on the top
        {1, 100, 75, 199, 1, 199, 149},
        {3, 300, 225, -4, 0, -1, 150},         // -4 / 3 is -1, not -2
        {3, 300, 225, 5, 5, 1, 149},           // 150 - 5 / 3
        {3, 300, 225, 0, -4, 0, 151},          // 150 - (-4 / 3)
        {10, 1000, 750, 999, 749, 99, 76},
        {10, 1000, 750, 2000, 1500, 200, 0},   // the far corner
    };
    for (const MapCase& c : cases) {
        show(c.scale, c.cx, c.cy);
        int32_t sx, sy;
        world_to_screen(c.x, c.y, &sx, &sy);
        EXPECT_EQ(sx, c.sx) << c.scale << " " << c.x << "," << c.y;
        EXPECT_EQ(sy, c.sy) << c.scale << " " << c.x << "," << c.y;
    }
}

// The division by the scale is made by a multiplication: it must give the quotient of
// the division for every offset two int32 can make, either sign, at every scale.
TEST_F(ViewMap, WorldToScreenDividesExactlyOverTheWholeRange) {
    const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -1000000007, -3, -1, 0, 1, 2, 999999999, INT32_MAX - 1,
                              INT32_MAX};
    std::mt19937 rng(3);
    for (int32_t scale : {2, 3, 7, 10, 65537, 1000003, 1 << 30, INT32_MAX}) {
        cur_krv->int_scale = scale;
        for (int32_t corner : {INT32_MIN, -77, 0, INT32_MAX}) {
            cur_krv->world[kWorldLeft] = corner;
            cur_krv->world[kWorldBottom] = corner == INT32_MIN ? INT32_MAX : corner / 2;
            auto check = [&](int32_t x, int32_t y) {
                const int64_t qx = (int64_t{x} - cur_krv->world[kWorldLeft]) / scale;
                const int64_t qy = cur_krv->height - (int64_t{y} - cur_krv->world[kWorldBottom]) / scale;
                int32_t sx, sy;
                world_to_screen(x, y, &sx, &sy);
                ASSERT_EQ(sx, std::clamp<int64_t>(qx, INT32_MIN, INT32_MAX)) << scale << " " << corner << " " << x;
                ASSERT_EQ(sy, std::clamp<int64_t>(qy, INT32_MIN, INT32_MAX)) << scale << " " << corner << " " << y;
            };
            for (int32_t x : values)
                for (int32_t y : values) check(x, y);
            for (int i = 0; i < 500; ++i) {
                // Next to the multiples of the scale, where the quotient steps.
                const int64_t at = int64_t{corner} + (static_cast<int64_t>(rng() % 2001) - 1000) * scale +
                                   static_cast<int64_t>(rng() % 3) - 1;
                const int32_t v = static_cast<int32_t>(std::clamp<int64_t>(at, INT32_MIN, INT32_MAX));
                check(v, static_cast<int32_t>(rng()));
            }
        }
    }
}

TEST_F(ViewMap, ScreenToWorldAndDistances) {
    show(4, 400, 300);  // window 0..800 x 0..600
    int32_t x, y;
    screen_to_world(0, 150, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    screen_to_world(10, 0, &x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 600);
    int32_t sx, sy;
    world_to_screen(x, y, &sx, &sy);
    EXPECT_EQ(sx, 10);
    EXPECT_EQ(sy, 0);
    int32_t d;
    world_to_pixels_dist(-7, &d);
    EXPECT_EQ(d, -1);
    pixels_to_world_dist(3, &d);
    EXPECT_EQ(d, 12);
}

TEST_F(ViewMap, OutputModeUsesTheRealScaleAndTheDeviceOffset) {
    show(2.5, 250, 187);  // integer scale 2, real scale 2.5
    const int32_t left = cur_krv->world[kWorldLeft], bottom = cur_krv->world[kWorldBottom];
    cur_krd->output_mode = 1;
    cur_krv->device_x = 7;
    cur_krv->device_y = -3;
    int32_t sx, sy;
    world_to_screen(left + 10, bottom + 10, &sx, &sy);
    EXPECT_EQ(sx, 4 + 7);               // trunc(10 / 2.5) + 7
    EXPECT_EQ(sy, 150 - 4 - 3);         // trunc(150 - 10 / 2.5) - 3
    world_to_screen(left - 6, bottom, &sx, &sy);
    EXPECT_EQ(sx, -2 + 7);              // trunc(-2.4) is -2
    int32_t x, y;
    screen_to_world(11, 143, &x, &y);
    EXPECT_EQ(x, left + 10);
    EXPECT_EQ(y, bottom + 10);
    int32_t d;
    world_to_pixels_dist(10, &d);
    EXPECT_EQ(d, 4);
    cur_krd->output_mode = 0;
}

TEST_F(ViewMap, ClampedMappingRefusesWhatA16BitScreenCannotHold) {
    show(1, 100, 75);
    int16_t sx = 5, sy = 6;
    EXPECT_EQ(world_to_screen_clamped(-32767, 0, &sx, &sy), 0);
    EXPECT_EQ(sx, -32767);
    EXPECT_EQ(world_to_screen_clamped(32768, 0, &sx, &sy), kViewFail);
    EXPECT_EQ(sx, -32767);  // untouched
    EXPECT_EQ(world_to_screen_clamped(0, -40000, &sx, &sy), kViewFail);
}

TEST_F(ViewMap, TheScaleIsHeldToItsBoundsButKeptAsAsked) {
    const double largest = cur_krv->scale_max;
    EXPECT_DOUBLE_EQ(largest, 2e9 / 200);  // the world across the longer side
    show(largest * 3 + 0.75, 0, 0);
    EXPECT_EQ(cur_krv->int_scale, static_cast<int32_t>(largest));
    EXPECT_DOUBLE_EQ(cur_krv->scale, largest * 3 + 0.75);
    show(0.5, 0, 0);
    EXPECT_EQ(cur_krv->int_scale, 1);
    EXPECT_DOUBLE_EQ(cur_krv->scale, 0.5);
    show(7.9, 1000, 2000);
    EXPECT_EQ(cur_krv->int_scale, 7);
    EXPECT_EQ(cur_krv->centre_x, 1000);
    EXPECT_EQ(cur_krv->world[kWorldLeft], 1000 - 700);
    EXPECT_EQ(cur_krv->world[kWorldRight], 1000 + 700);
    EXPECT_EQ(cur_krv->world[kWorldBottom], 2000 - 525);
    EXPECT_EQ(cur_krv->world[kWorldTop], 2000 + 525);
}

TEST_F(ViewMap, TheWindowStaysInsideTheWorld) {
    ctx_set_world_limits(-1000, -1000, 1000, 1000);
    view_resize(200, 150);
    // Near the minimum: the left edge goes to the minimum, the centre to the window's middle.
    show(2, -950, 0);
    EXPECT_EQ(cur_krv->world[kWorldLeft], -1000);
    EXPECT_EQ(cur_krv->world[kWorldRight], -600);
    EXPECT_EQ(cur_krv->centre_x, -800);
    EXPECT_EQ(cur_krv->centre_y, 0);
    // Near the maximum.
    show(2, 990, 990);
    EXPECT_EQ(cur_krv->world[kWorldRight], 1000);
    EXPECT_EQ(cur_krv->world[kWorldTop], 1000);
    EXPECT_EQ(cur_krv->centre_x, 800);
    EXPECT_EQ(cur_krv->centre_y, 850);
    // A window wider than the world sits against the maximum edges.
    cur_krv->scale_max = 100;
    show(50, 0, 0);
    EXPECT_EQ(cur_krv->world[kWorldRight], 1000);
    EXPECT_EQ(cur_krv->world[kWorldLeft], 1000 - 2 * 50 * 100);
}

TEST_F(ViewMap, FittingARectangle) {
    struct FitCase {
        int32_t x1, y1, x2, y2;
        int32_t cx, cy;
        double scale;
    };
    const FitCase cases[] = {
        {0, 0, 1980, 0, 990, 0, 10},      // 1980 / 198; a zero height becomes 1
        {1980, 100, 0, 0, 990, 50, 10},   // corners in any order
        {5, 5, 5, 5, 5, 5, 1},            // one point: a 1 x 1 rectangle at the smallest scale
        {0, 0, 100, 50, 50, 25, 1},       // small: the smallest scale
        {0, 0, 2000, 0, 1000, 0, 11},     // 2000 / 198 is 10.1: at 10 it would not fit
        {0, 0, 10, 300, 5, 150, 3},       // 300 / 148 is 2.03, on the vertical
    };
    for (const FitCase& c : cases) {
        int32_t cx, cy;
        double scale;
        view_fit_rect(c.x1, c.y1, c.x2, c.y2, &cx, &cy, &scale);
        EXPECT_EQ(cx, c.cx) << c.x2;
        EXPECT_EQ(cy, c.cy) << c.x2;
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.x2;
    }
    view_set_window(0, 0, 1980, 0);
    EXPECT_EQ(cur_krv->int_scale, 10);
    EXPECT_EQ(cur_krv->centre_x, 990);
    // A fitted window shows the whole rectangle on the screen's whole-number scale.
    for (const FitCase& c : cases) {
        view_set_window(c.x1, c.y1, c.x2, c.y2);
        EXPECT_LE(cur_krv->world[kWorldLeft], std::min(c.x1, c.x2)) << c.x2;
        EXPECT_GE(cur_krv->world[kWorldRight], std::max(c.x1, c.x2)) << c.x2;
        EXPECT_LE(cur_krv->world[kWorldBottom], std::min(c.y1, c.y2)) << c.y2;
        EXPECT_GE(cur_krv->world[kWorldTop], std::max(c.y1, c.y2)) << c.y2;
    }
    // A smallest scale below the one needed: the scale becomes the whole number that fits.
    cur_krv->scale_min = 0.5;
    int32_t cx, cy;
    double scale;
    view_fit_rect(0, 0, 150, 10, &cx, &cy, &scale);
    EXPECT_DOUBLE_EQ(scale, 1.0);  // 0.5 is too small: ceil(150 / 198)
}

TEST_F(ViewMap, MinimisedAndTinyClientsDivideByNothing) {
    // A minimised window reports no pixels; a tiny one fewer than the fit's margin.
    for (int16_t size : {0, 1, 2}) {
        view_resize(size, size);
        EXPECT_GE(cur_krv->scale_max, cur_krv->scale_min);
        EXPECT_GE(cur_krv->int_scale, 1);
        int32_t cx, cy;
        double scale;
        view_fit_rect(0, 0, 5000, 3000, &cx, &cy, &scale);
        EXPECT_DOUBLE_EQ(scale, 5000.0) << size;  // one usable pixel
        view_set_window(0, 0, 5000, 3000);
        EXPECT_GE(cur_krv->int_scale, 1);
    }
    view_resize(200, 150);
    EXPECT_EQ(cur_krv->grid_min_pixels, 3);
}

TEST_F(ViewMap, ResizingKeepsCentreAndScaleAndDropsACopyThatNoLongerFits) {
    show(5, 1000, 1000);
    make_copy();
    ASSERT_TRUE(cur_krv->dc2);
    view_resize(200, 150);  // same size: the copy stays
    EXPECT_TRUE(cur_krv->dc2);
    view_resize(300, 100);
    EXPECT_FALSE(cur_krv->dc2);
    EXPECT_FALSE(cur_krv->offscreen);
    EXPECT_EQ(cur_krv->int_scale, 5);
    EXPECT_EQ(cur_krv->centre_x, 1000);
    EXPECT_EQ(cur_krv->world[kWorldLeft], 1000 - 750);
    EXPECT_DOUBLE_EQ(cur_krv->scale_max, 2e9 / 300);
    EXPECT_EQ(cur_krv->grid_min_pixels, 4);
    EXPECT_EQ(app->pixel_density, 96 / 16);
}

TEST_F(ViewMap, PickApertureAndBox) {
    show(4, 400, 300);
    EXPECT_EQ(set_pick_aperture_pixels(3), 0);
    EXPECT_EQ(app->pick_aperture, 3);
    EXPECT_EQ(cur_krv->pick_aperture, 12);
    EXPECT_EQ(set_pick_aperture_pixels(-1), kViewFail);  // unchanged
    EXPECT_EQ(app->pick_aperture, 3);
    EXPECT_EQ(cur_krv->pick_aperture, 12);
    show(8, 800, 600);  // every change of scale re-derives it
    EXPECT_EQ(cur_krv->pick_aperture, 24);

    set_pick_aperture(25);
    const int32_t max_x = cur_krd->max_x;
    set_pick_box(max_x - 10, -5);
    EXPECT_EQ(cur_krv->pick_box[2], max_x);  // only the edge toward the near limit is cut
    EXPECT_EQ(cur_krv->pick_box[0], max_x - 35);
    EXPECT_EQ(cur_krv->pick_box[1], -30);
    EXPECT_EQ(cur_krv->pick_box[3], 20);
    set_pick_box(cur_krd->min_x + 3, cur_krd->max_y);
    EXPECT_EQ(cur_krv->pick_box[0], cur_krd->min_x);
    EXPECT_EQ(cur_krv->pick_box[2], cur_krd->min_x + 28);
    EXPECT_EQ(cur_krv->pick_box[3], cur_krd->max_y);

    set_pick_box(100, 100);  // 75..125 both ways
    EXPECT_EQ(box_overlaps_pick_box(125, 125, 200, 200), 1);  // touching counts
    EXPECT_EQ(box_overlaps_pick_box(126, 0, 200, 200), 0);
    EXPECT_EQ(segment_in_pick_box(0, 0, 200, 200), 1);
    EXPECT_EQ(segment_in_pick_box(0, 200, 60, 0), 0);
    EXPECT_EQ(points_within_aperture(0, 0, 25, -25), 1);
    EXPECT_EQ(points_within_aperture(0, 0, 26, 0), 0);
    EXPECT_EQ(point_near_circle(130, 0, 0, 0, 100), 0);
    EXPECT_EQ(point_near_circle(125, 0, 0, 0, 100), 1);
}

TEST_F(ViewMap, ArcPicksFollowTheSweep) {
    set_pick_aperture(2);
    const int32_t r = 1000;
    // From 350 to 10 degrees, through 0.
    const int32_t sx = 985, sy = -174, ex = 985, ey = 174;
    EXPECT_EQ(point_on_arc_pick(1000, 0, 0, 0, sx, sy, ex, ey, r), 1);
    EXPECT_EQ(point_on_arc_pick(-1000, 0, 0, 0, sx, sy, ex, ey, r), 0);
    EXPECT_EQ(point_on_arc_pick(1010, 0, 0, 0, sx, sy, ex, ey, r), 0);  // off the circle
    // From 10 to 350 degrees: the other way round.
    EXPECT_EQ(point_on_arc_pick(1000, 0, 0, 0, ex, ey, sx, sy, r), 0);
    EXPECT_EQ(point_on_arc_pick(-1000, 0, 0, 0, ex, ey, sx, sy, r), 1);
}

TEST_F(ViewMap, ScreenSizeClasses) {
    show(1, 100, 75);
    app->screen_arc_min = 2;
    int16_t a[2], b[2];
    EXPECT_EQ(box_screen_size_class(10, 10, 12, 12, a, b), 1);  // 4 pixels: not above 2 + 3
    EXPECT_EQ(box_screen_size_class(10, 10, 13, 12, a, b), 1);  // 5 pixels
    EXPECT_EQ(box_screen_size_class(10, 10, 14, 12, a, b), 2);
    EXPECT_EQ(a[0], 10);
    EXPECT_EQ(a[1], 140);
    EXPECT_EQ(b[0], 14);
    EXPECT_EQ(b[1], 138);
    EXPECT_EQ(box_screen_size_class(0, 0, 8000, 8000, a, b), 0);  // 16000 pixels
    EXPECT_EQ(box_screen_size_class(0, 0, 7999, 8000, a, b), 2);
    EXPECT_EQ(box_screen_size_class(cur_krd->max_x - 1, 0, cur_krd->max_x + 0, 1, a, b), 0);  // far off screen
    ctx_set_world_limits(-100, -100, 100, 100);
    EXPECT_EQ(box_screen_size_class(-101, 0, 0, 5, a, b), 0);
    app->screen_arc_min = -5;  // read as 0
    EXPECT_EQ(box_screen_size_class(0, 0, 2, 2, a, b), 2);
    cur_krd->output_mode = 1;
    app->plot_arc_min = 10;
    EXPECT_EQ(box_screen_size_class(0, 0, 2, 2, a, b), 1);
    cur_krd->output_mode = 0;
    EXPECT_EQ(box_in_view_window(-50, -50, 0, 0), 1);
    EXPECT_EQ(box_in_view_window(-50, -50, -1, 0), 0);
}

struct ClipCase {
    int32_t x1, y1, x2, y2;
    int16_t visible;
    int32_t cx1, cy1, cx2, cy2;  // the clipped ends when visible
};

TEST_F(ViewMap, ClippingAgainstTheWindow) {
    show(1, 100, 75);  // window 0..200 x 0..150
    const ClipCase cases[] = {
        {-50, 10, -10, 100, 0, 0, 0, 0, 0},       // wholly left
        {10, 10, 50, 60, 1, 10, 10, 50, 60},      // wholly inside
        {100, 75, 300, 375, 1, 100, 75, 150, 150},  // inside to above right: ends on the top edge
        {100, 75, 400, 125, 1, 100, 75, 200, 91},   // ends on the right edge (y truncated)
        {-100, 50, 300, 50, 1, 0, 50, 200, 50},   // through, both ends clipped
        {-10, 145, 30, 190, 0, 0, 0, 0, 0},       // past the top-left corner outside
        {-10, 130, 30, 170, 1, 0, 140, 10, 150},  // across the corner: clipped twice
        {200, 150, 250, 160, 1, 200, 150, 200, 150},  // touches the corner only
        {50, -10, 50, 160, 1, 50, 0, 50, 150},    // vertical
    };
    for (const ClipCase& c : cases) {
        EXPECT_EQ(clip_segment_to_view(c.x1, c.y1, c.x2, c.y2), c.visible) << c.x1 << "," << c.y1;
        if (!c.visible) continue;
        int32_t a, b, d, e;
        clip_last_segment(&a, &b, &d, &e);
        EXPECT_EQ(a, c.cx1) << c.x1;
        EXPECT_EQ(b, c.cy1) << c.x1;
        EXPECT_EQ(d, c.cx2) << c.x1;
        EXPECT_EQ(e, c.cy2) << c.x1;
        int32_t p[4] = {c.x1, c.y1, c.x2, c.y2};
        EXPECT_EQ(clip_segment_to_view_inplace(&p[0], &p[1], &p[2], &p[3]), 1);
        EXPECT_EQ(p[2], c.cx2);
        int32_t q[4] = {c.x1, c.y1, c.x2, c.y2};
        EXPECT_EQ(clip_line_to_screen(&q[0], &q[1], &q[2], &q[3]), 1);
        EXPECT_EQ(q[0], c.cx1);
        EXPECT_EQ(q[1], 150 - c.cy1);  // screen y grows downwards
    }
}

TEST_F(ViewMap, ClippingAgainstAnyBox) {
    show(1, 100, 75);
    const int32_t before = cur_krv->world[kWorldRight];
    EXPECT_EQ(segment_visible_in_box(0, 0, 10, 10, 20, 20, 30, 30), 0);
    EXPECT_EQ(segment_visible_in_box(0, 0, 40, 40, 20, 20, 30, 30), 1);
    EXPECT_EQ(cur_krv->world[kWorldRight], before);  // the window is the view's again
    int32_t x1 = 0, y1 = 0, x2 = 40, y2 = 40;
    EXPECT_EQ(clip_segment_box(&x1, &y1, &x2, &y2, 20, 20, 30, 30), 1);
    EXPECT_EQ(x1, 20);
    EXPECT_EQ(y2, 30);
    int32_t cx, cy;
    clip_last_crossing(&cx, &cy);
    EXPECT_EQ(cx, 30);
    EXPECT_EQ(clip_outcode(-1, 200, 0, 0, 100, 100), 1 | 8);
    EXPECT_EQ(clip_outcode(101, -1, 0, 0, 100, 100), 2 | 4);
    EXPECT_EQ(clip_outcode(100, 0, 0, 0, 100, 100), 0);  // the border is inside
}

TEST_F(ViewMap, ClippedEndsLieInTheBoxAndOnTheSegment) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> coord(-2000000000, 2000000000);
    std::uniform_int_distribution<int32_t> near(-300, 500);
    for (int i = 0; i < 20000; ++i) {
        const bool wide = i % 2;
        int32_t p[4];
        for (int32_t& v : p) v = wide ? coord(rng) : near(rng);
        int32_t q[4] = {p[0], p[1], p[2], p[3]};
        if (!clip_segment_box(&q[0], &q[1], &q[2], &q[3], 0, 0, 200, 150)) continue;
        for (int k = 0; k < 4; k += 2) {
            EXPECT_GE(q[k], 0);
            EXPECT_LE(q[k], 200);
            EXPECT_GE(q[k + 1], 0);
            EXPECT_LE(q[k + 1], 150);
            // Within a unit or two of the line (the crossings are truncated).
            const double dx = static_cast<double>(p[2]) - p[0], dy = static_cast<double>(p[3]) - p[1];
            const double cross = (q[k] - static_cast<double>(p[0])) * dy - (q[k + 1] - static_cast<double>(p[1])) * dx;
            EXPECT_LE(std::fabs(cross) / std::hypot(dx, dy), 2.0) << i;
        }
    }
}

TEST_F(ViewMap, ClippedLinesMapAsPointsDo) {
    // Lines wholly inside take a quicker way to the screen: it must land on the same pixels.
    std::mt19937 rng(11);
    for (int32_t scale : {1, 2, 3, 7, 16, 1000, 65537, 9999991}) {
        show(scale, 0, 0);
        const int32_t* w = cur_krv->world;
        std::uniform_int_distribution<int32_t> xs(w[kWorldLeft], w[kWorldRight]), ys(w[kWorldBottom], w[kWorldTop]);
        for (int i = 0; i < 2000; ++i) {
            int32_t p[4] = {xs(rng), ys(rng), xs(rng), ys(rng)};
            int32_t a[2], b[2];
            world_to_screen(p[0], p[1], &a[0], &a[1]);
            world_to_screen(p[2], p[3], &b[0], &b[1]);
            ASSERT_EQ(clip_line_to_screen(&p[0], &p[1], &p[2], &p[3]), 1);
            ASSERT_EQ(p[0], a[0]) << scale;
            ASSERT_EQ(p[1], a[1]) << scale;
            ASSERT_EQ(p[2], b[0]) << scale;
            ASSERT_EQ(p[3], b[1]) << scale;
        }
    }
}

}  // namespace
