// The printing commands, in their least forms until they are built.
#pragma once
#include <cstdint>

#include "win32.h"

int32_t plot_command(int16_t id);
int32_t plot_printer_setup(HWND owner);
int32_t plot_log_export_csv();
