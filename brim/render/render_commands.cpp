// The hidden-line and shaded view commands.
#include "display/line_styles.h"
#include "display/palette.h"
#include "display/view_map.h"
#include "render/render_commands.h"

#include "core/not_available.h"

// least form: hidden-line removal: not built yet.
int32_t hidden_line_command(int16_t) { return not_available_yet(-99); }

// least form: shaded rendering: not built yet.
int32_t shade_command(int16_t) { return not_available_yet(-99); }
