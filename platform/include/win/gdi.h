// GDI functions of our Win32: device contexts, pens, brushes, fonts, bitmaps, palettes.
#pragma once
#include "win/types.h"
