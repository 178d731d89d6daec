// The render settings a drawing keeps: the light, the render size, the clipboard switch,
// the shades, the ambient light and the light range.
//
// They live in the settings record's shade block: the light vector as three doubles in
// its 24 bytes of 32-bit words, then seven 16-bit words in the order the interface's
// shade record names them: render width (xres), height (yres), copy-to-clipboard switch
// (color_cnt), shades (shade_cnt), ambient percentage (min_light), light range (range)
// and the palette entry count of the last rendering (background).
#pragma once
#include <cstdint>

struct shade_settings {
    double light[3];
    int16_t width, height;
    int16_t copy;
    int16_t shades;
    int16_t ambient;
    int16_t range;
    int16_t palette_count;
};

shade_settings shade_settings_get();
void shade_settings_put(const shade_settings& s);
// Sets the defaults when the settings never held render values (the clipboard word
// -1, 16 or 256); arc_step is the extrusion's arc step in degrees (0 when unknown) and
// palette_display is 1 on a palette display.
void shade_render_defaults_with(int palette_display, double arc_step);
