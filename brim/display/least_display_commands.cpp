// Display commands and services the dispatcher and the settings call, in their least
// forms until the display parts build them.
#include "display/line_styles.h"
#include "display/palette.h"
#include "display/view_map.h"
#include "display/least_display_commands.h"

#include "core/not_available.h"

// least form: hidden-line removal: not built yet.
int32_t hidden_line_command(int16_t) { return not_available_yet(-99); }

// least form: shaded rendering: not built yet.
int32_t shade_command(int16_t) { return not_available_yet(-99); }
