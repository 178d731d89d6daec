// Reading the X server's own framebuffer: Xvfb -fbdir keeps each screen as an X window
// dump (XWD) file, which this reads into an RGB picture.
#pragma once
#include <string>

#include "kr/png.h"

// Reads a 24- or 32-bit true-colour XWD file (either byte order) into `out` (0x00RRGGBB).
bool xwd_read(const std::string& path, kr::Image& out, std::string* error);
