// Fit to page: the scale fitted to the printable area leaves the window on paper no larger
// than the page, so the print never asks about a window "larger than the page" of one page.
#include <gtest/gtest.h>

#include "../store/drawing_fixture.h"
#include "plot/plot_state.h"

namespace {

class PlotFit : public DrawingTest {};

TEST_F(PlotFit, AFittedWindowIsNeverLargerThanThePage) {
    plot_state_rec& p = plot_state;
    p.units_per_unit = 1000;
    int larger = 0, cases = 0;
    // Printable areas as the printer settings read them (three decimals), and windows of
    // many sizes, fitted by the Fit button (from the current scale) and from the extents.
    for (const double pw : {7.5, 7.667, 10.333, 190.3}) {
        for (const double ph : {10.0, 9.817, 7.123, 277.0}) {
            p.printable_width = pw;
            p.printable_height = ph;
            for (int32_t k = 1; k <= 400; ++k) {
                int32_t* w = plot_window_coords();
                w[0] = -137 * k;
                w[1] = 11 * k;
                w[2] = 1000 + 7919 * k;
                w[3] = 17 + 6007 * k + k % 13;
                plot_scale_set(1 + k % 7);
                plot_window_size();
                plot_scale_to_fit();
                plot_window_size();
                ++cases;
                if (p.window_width > p.printable_width || p.window_height > p.printable_height) ++larger;
                // The fitted window touches the page on one side.
                EXPECT_TRUE(p.window_width > pw * (1 - 1e-9) || p.window_height > ph * (1 - 1e-9)) << k;
            }
        }
    }
    EXPECT_EQ(larger, 0) << "of " << cases;
}

}  // namespace
