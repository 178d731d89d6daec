// The display grids: the 2D dot grid's density limit and columns, and the 3D grid box
// with its density check, line styles and axis labels.
#include "display/grid_draw.h"
#include "display/screen_font.h"
#include "drawers_fixture.h"

namespace {

class Grids : public DrawersTest {
protected:
    void grid(int32_t spacing) { cur_krv->grid_x = cur_krv->grid_y = spacing; }
    int dots() { return window().count(colour(cur_settings->grid_color)); }
};

TEST_F(Grids, TooDenseGridsAreNotDrawn) {
    // 600 pixels wide: the minimum distance is 7 pixels; 10 units at 5 a pixel are 2.
    close_view(cur_krv);
    ASSERT_NE(open_view(0x200, 600, 100), nullptr);
    show(5, 1500, 250);
    ASSERT_EQ(cur_krv->grid_min_pixels, 7);
    grid(10);
    EXPECT_EQ(draw_grid_2d(1), -99);
    EXPECT_EQ(draw_grid_2d(0), 0);
    EXPECT_EQ(dots(), 0);
    grid(0);  // an empty slot
    EXPECT_EQ(draw_grid_2d(1), -99);
    grid(35);  // 7 pixels
    EXPECT_EQ(draw_grid_2d(1), 0);
    EXPECT_GT(dots(), 0);
}

TEST_F(Grids, ColumnsStartAtTheLockedCornerAndStayOnTheScreen) {
    // One unit a pixel, the window from x = 3 to 203: the columns at 10, 30, ... 190, and
    // none at -10 (left of the screen).
    show(1, 103, 75);
    grid(20);
    ASSERT_EQ(draw_grid_2d(1), 0);
    const int left = cur_krv->world[kWorldLeft];
    const int top = cur_krv->world[kWorldTop];
    int columns = 0;
    for (int x = 0; x < 200; ++x) columns += pixel(x, top - 140) == colour(cur_settings->grid_color);
    EXPECT_EQ(columns, 10);
    EXPECT_EQ(pixel(20 - left, top - 140), colour(cur_settings->grid_color));
    EXPECT_EQ(dots(), 10 * 7);  // rows at 10, 30, ... 130; the one at 150 is the client's edge
    // Flag 0 draws the same dots in colour 0.
    EXPECT_EQ(draw_grid_2d(0), 0);
    EXPECT_EQ(dots(), 0);
}

class Grids3d : public Grids {
protected:
    void SetUp() override {
        Grids::SetUp();
        app->mode_3d = 1;
        cur_krd->mode_3d = 1;
    }
    void TearDown() override {
        app->mode_3d = 0;
        Grids::TearDown();
    }
    static KRO_3DGRID make(int32_t spacing, int32_t extent, int16_t interval = 5) {
        KRO_3DGRID g{};
        g.origin = {10, 10, 0};
        g.spacing = {spacing, spacing, spacing};
        g.extent = {extent, extent, extent};
        g.minor_axis = interval;
        return g;
    }
};

TEST_F(Grids3d, DensityLowersTheMode) {
    struct Case {
        int32_t spacing, extent;
        int16_t mode, lowered;
    } cases[] = {{10, 100, 1, 1}, {10, 3, 1, 0}, {1, 100, 1, 2}, {1, 100, 2, 2}, {10, 3, 0, 0}};
    for (const Case& c : cases) {
        const int32_t s[3] = {c.spacing, c.spacing, c.spacing}, e[3] = {c.extent, c.extent, c.extent};
        int16_t mode = c.mode;
        const int16_t result = grid_density_check(s, e, &mode);
        EXPECT_EQ(mode, c.lowered) << c.spacing << " " << c.extent << " " << c.mode;
        EXPECT_EQ(result, c.lowered == c.mode ? 0 : -99);
    }
    // A grid shrunk to a few pixels draws nothing; one finer than the minimum its axes.
    KRO_3DGRID tiny = make(1, 3);
    EXPECT_EQ(draw_grid_3d(&tiny, 4, 1, 0), -99);
    EXPECT_EQ(window().count_not(background()), 0);
    KRO_3DGRID fine = make(1, 100);
    EXPECT_EQ(draw_grid_3d(&fine, 4, 1, 0), -99);
    EXPECT_EQ(pixel(60, 140), colour(4));  // the x axis
    EXPECT_EQ(pixel(60, 130), background());  // no grid line at y = 20
}

TEST_F(Grids3d, EveryFifthLineIsSolid) {
    // Seen from above: the floor lines at x = 10 + 10k, from y = 10 to 110.
    KRO_3DGRID g = make(10, 100);
    ASSERT_EQ(draw_grid_3d(&g, 4, 1, 0), 0);
    for (int k = 1; k <= 10; ++k) {
        int lit = 0;
        for (int y = 41; y < 140; ++y) lit += pixel(10 + 10 * k, y) == colour(4);
        EXPECT_EQ(lit == 99, k % 5 == 0) << "line " << k << ": " << lit;
    }
}

TEST_F(Grids3d, EscStopsTheGridLines) {
    KRO_3DGRID g = make(10, 100);
    fakes::get().abort_at = [](int poll) { return poll == 3; };
    EXPECT_EQ(draw_grid_3d(&g, 4, 1, 0), -98);
    EXPECT_EQ(fakes::get().abort_polls, 3);
}

TEST_F(Grids3d, AxisLabelsTurnAtTheEdges) {
    // An axis ending 10 pixels from the right edge: its label ends at the axis end. One
    // ending mid-view to the right of its origin starts there.
    struct Case {
        int32_t end_x;
        int expected_left;  // where the label's first character cell begins
    } cases[] = {{190, 190 + 1 - 10}, {120, 120 + 1}};
    for (const Case& c : cases) {
        window().fill(background());
        const int32_t origin[3] = {20, 75, 0}, end[3] = {c.end_x, 75, 0};
        draw_grid_axis(origin, end, 4, 2, "X");
        int leftmost = 200;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (pixel(x, y) == colour(2)) leftmost = std::min(leftmost, x);
        EXPECT_EQ(leftmost, c.expected_left) << c.end_x;
    }
}

}  // namespace
