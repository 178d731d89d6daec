// The printing commands: the Print command (plot_command.cpp), the plot log's export
// (plot_log.cpp), and the printer setup in its least form.
#pragma once
#include <cstdint>

#include "win32.h"

int32_t plot_command(int16_t id);
int32_t plot_printer_setup(HWND owner);
int32_t plot_log_export_csv();
