// Printing services of the program's end, in their least forms. Each is weak, so that
// the printing part's own definition takes its place once linked in.
#include "plot/least_frame_plot.h"

// least form: printers are not set up yet; there is nothing to free.
[[gnu::weak]] void plot_free_printer() {}
