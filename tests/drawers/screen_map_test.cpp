// The drawers map many points by a multiplication in place of the division by the scale:
// every point must land where display::to_screen puts it.
#include <climits>
#include <random>

#include "display/drawers_internal.h"
#include "display/view_map_inline.h"
#include "drawers_fixture.h"

namespace {

using ScreenMap = DrawersTest;

// For each scale and origin the view's globals are set first and the map is taken from them after,
// so both ways of mapping work from the same view.
TEST_F(ScreenMap, SameAsTheDivisionForEveryScaleAndPoint) {
    std::mt19937 rng(5);
    // The values 1949 and 1950 lie on either side of a multiple of the scale 1950.
    const int32_t edges[] = {INT32_MIN, INT32_MIN + 1, -2000000001, -1, 0, 1, 1949, 1950, 2000000000, INT32_MAX};
    for (int32_t scale : {1, 2, 3, 7, 1950, 65536, 1000003, 1 << 30, INT32_MAX}) {
        cur_krv->int_scale = scale;
        for (int32_t left : {INT32_MIN, -123456789, 0, 5, INT32_MAX}) {
            cur_krv->world[kWorldLeft] = left;
            // Negating in 64 bits keeps INT32_MIN from overflowing; the division by 3 then brings
            // 2147483648 down to 715827882, which fits.
            cur_krv->world[kWorldBottom] = static_cast<int32_t>(-(int64_t{left}) / 3);
            const drawers::screen_map m = drawers::screen_map::current();
            ASSERT_TRUE(m.plain);
            // A failed ASSERT leaves only this lambda, so the loops go on to the next point.
            auto same = [&](int32_t x, int32_t y) {
                int32_t ax, ay, bx, by;
                display::to_screen(x, y, &ax, &ay);
                m.map(x, y, &bx, &by);
                ASSERT_EQ(ax, bx) << scale << " " << left << " " << x;
                ASSERT_EQ(ay, by) << scale << " " << left << " " << y;
            };
            for (int32_t x : edges)
                for (int32_t y : edges) same(x, y);
            for (int i = 0; i < 2000; ++i) {
                const int32_t x = static_cast<int32_t>(rng()), y = static_cast<int32_t>(rng());
                same(x, y);
                const int64_t d = static_cast<int64_t>(x) - INT32_MIN;  // 0 .. 2^32 - 1
                ASSERT_EQ(m.divide_positive(d), m.divide(d)) << scale << " " << d;
                const int64_t below31 = i == 0 ? INT32_MAX : d >> 1;  // 0 .. 2^31 - 1, the top first
                ASSERT_EQ(static_cast<int64_t>(m.narrow()(static_cast<uint64_t>(below31))), m.divide(below31))
                    << scale << " " << below31;
                // Around the multiples of the scale, where the quotient steps.
                const int64_t k = static_cast<int64_t>(rng() % 4000) - 2000;
                for (int64_t d = -1; d <= 1; ++d) {
                    // Multiples are counted from left, so the steps fall on x. The sum is made in
                    // 64 bits and dropped when it passes the 32-bit range, as left INT32_MAX does
                    // with k = 1.
                    const int64_t at = int64_t{left} + k * scale + d;
                    if (at >= INT32_MIN && at <= INT32_MAX) same(static_cast<int32_t>(at), static_cast<int32_t>(at));
                }
            }
        }
    }
    cur_krd->output_mode = 1;
    // EXPECT rather than ASSERT lets the next line put the mode back even when this fails.
    EXPECT_FALSE(drawers::screen_map::current().plain);
    cur_krd->output_mode = 0;
}

}  // namespace
