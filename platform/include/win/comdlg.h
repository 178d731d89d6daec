// Common dialogs of our Win32: open, save, print, font, colour, folder.
#pragma once
#include "win/types.h"
