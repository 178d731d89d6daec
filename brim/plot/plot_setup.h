// Print Setup: the printer settings.
#pragma once
#include <cstdint>

#include "win32.h"
int32_t plot_printer_setup(HWND owner);
