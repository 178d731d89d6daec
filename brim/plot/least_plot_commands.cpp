// The printing commands still in their least forms.
#include "plot/least_plot_commands.h"

#include "frame/not_available.h"

// least form: the printer setup dialog: not built yet; the default printer stays.
int32_t plot_printer_setup(HWND) { return not_available_yet(-99); }
