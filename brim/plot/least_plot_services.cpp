// Printing and plotting services the display reads, in their least forms.
#include "plot/least_plot_services.h"

// least form: the plot pen table comes with printing; no colour has a default weight.
int16_t plot_pen_default_weight(int16_t) { return 0; }

// least form: the plot record comes with printing; the end-point option is off.
int16_t plot_endpoint_option() { return 0; }
