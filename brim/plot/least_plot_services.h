// Services of printing and plotting that the display's drawing layer reads, in their
// least forms until printing is built.
#pragma once
#include <cstdint>

// The output device's default weight for a colour index (the second byte of the
// colour's entry in the plot pen table); used in output mode for a weight of 0.
int16_t plot_pen_default_weight(int16_t colour);
// The plot record's end-point option: every polyline also sets its last point.
int16_t plot_endpoint_option();
