// Display commands and services the dispatcher and the settings call, in their least
// forms until the display parts build them.
#pragma once
#include <cstdint>

int32_t colors_command(int16_t id);
int32_t hidden_line_command(int16_t id);
int32_t shade_command(int16_t id);

// Loads a line style into slot 0-15 of the current drawing under its upper-cased name:
// 0, or -99.
int16_t load_line_style(const char* name, int16_t slot);
// Sets the pick aperture from a pixel count kept as the TrapFactor value: 0, or -99.
int16_t set_pick_aperture_pixels(int16_t pixels);

// A drawing point in 16-bit screen coordinates of the current view.
void world_to_screen(int32_t x, int32_t y, int16_t* sx, int16_t* sy);
