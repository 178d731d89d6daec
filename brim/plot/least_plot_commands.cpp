// The printing commands, in their least forms until they are built.
#include "plot/least_plot_commands.h"

#include "frame/not_available.h"

// least form: printing and plotting: not built yet.
int32_t plot_command(int16_t) { return not_available_yet(-99); }

// least form: the printer setup: not built yet.
int32_t plot_printer_setup(HWND) { return not_available_yet(-99); }

// least form: exporting the plot log: not built yet.
int32_t plot_log_export_csv() { return not_available_yet(-99); }
