// Display commands and services the dispatcher and the settings call, in their least
// forms until the display parts build them.
#include "display/least_display_commands.h"

#include <cctype>

#include "frame/drawing_records.h"
#include "frame/memory.h"
#include "frame/not_available.h"

// least form: the colour palette dialog: not built yet.
int32_t colors_command(int16_t) { return not_available_yet(-99); }

// least form: hidden-line removal: not built yet.
int32_t hidden_line_command(int16_t) { return not_available_yet(-99); }

// least form: shaded rendering: not built yet.
int32_t shade_command(int16_t) { return not_available_yet(-99); }

// least form: line-style files are not read yet; the slot takes the name and no pattern.
int16_t load_line_style(const char* name, int16_t slot) {
    if (name == nullptr || slot < 0 || slot > 15) return -99;
    settings_record* s = cur_settings ? cur_settings : &settings_template;
    char upper[32];
    str_copy_n(upper, name, sizeof upper);
    for (char* p = upper; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    str_copy_n(s->line_style_names[slot], upper, sizeof s->line_style_names[slot]);
    return -99;
}

// least form: the pixel count is kept; its conversion to a world distance comes with the
// view mapping.
int16_t set_pick_aperture_pixels(int16_t pixels) {
    app->pick_aperture = pixels;
    return -99;
}

// least form: the view mapping comes with the display; the view's world window is
// mapped linearly onto its client area (no scale limits, paper space or 3D).
void world_to_screen(int32_t x, int32_t y, int16_t* sx, int16_t* sy) {
    *sx = *sy = 0;
    if (cur_krv == nullptr) return;
    const krv& v = *cur_krv;
    const double w = static_cast<double>(v.world[2]) - v.world[0], h = static_cast<double>(v.world[3]) - v.world[1];
    if (w <= 0 || h <= 0) return;
    const auto clamp = [](double d) { return static_cast<int16_t>(d < -32767 ? -32767 : d > 32767 ? 32767 : d); };
    *sx = clamp((x - v.world[0]) * v.width / w);
    *sy = clamp((v.world[3] - y) * v.height / h);
}
