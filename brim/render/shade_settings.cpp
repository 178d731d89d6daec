// The render settings in the settings record.
#include "render/shade_settings.h"

#include <cstring>

#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"

// Moves the render values between the drawing's settings record and a plain struct, and replaces
// unusable stored values with defaults. The word positions in put must mirror those in get;
// without a record, reading gives zeros and writing does nothing.
shade_settings shade_settings_get() {
    shade_settings s{};
    if (cur_settings == nullptr) return s;
    std::memcpy(s.light, cur_settings->shade_long, sizeof s.light);
    const int16_t* v = cur_settings->shade_short;
    s.width = v[0], s.height = v[1], s.copy = v[2], s.shades = v[3], s.ambient = v[4], s.range = v[5];
    s.palette_count = v[6];
    return s;
}

void shade_settings_put(const shade_settings& s) {
    if (cur_settings == nullptr) return;
    std::memcpy(cur_settings->shade_long, s.light, sizeof s.light);
    int16_t* v = cur_settings->shade_short;
    v[0] = s.width, v[1] = s.height, v[2] = s.copy, v[3] = s.shades, v[4] = s.ambient, v[5] = s.range;
    v[6] = s.palette_count;
}

void shade_render_defaults_with(int palette_display, double arc_step) {
    shade_settings s = shade_settings_get();
    // A record that never held render values, or one whose shades could not render.
    if (s.copy != -1 && s.copy != 16 && s.copy != 256 && s.shades >= 1 && s.shades <= 256) return;
    // Width, height and palette count keep the values just read.
    s.copy = 0;
    s.range = 180;
    s.ambient = 5;
    s.light[0] = 1, s.light[1] = 0, s.light[2] = 0;
    if (palette_display) {
        s.shades = 1;
    } else {
        // An arc step of 15 gives 180 / 15 = 12 shades and an unknown step gives 18; the clamp
        // keeps the count in the range the check above accepts.
        const int shades = arc_step > 0 ? int(180.0 / arc_step) : 18;
        s.shades = int16_t(shades < 1 ? 1 : shades > 256 ? 256 : shades);
    }
    shade_settings_put(s);
}
