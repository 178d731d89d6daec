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
