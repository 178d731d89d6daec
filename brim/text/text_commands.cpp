// The text commands.
#include "text/text_commands.h"

#include "core/not_available.h"

// least form: placing stroke-font text: not built yet.
int32_t cmd_draw_text(int16_t) { return not_available_yet(-99); }

// least form: placing TrueType text: not built yet.
int32_t ttext_place_cmd(int16_t) { return not_available_yet(-99); }

// least form: editing texts: not built yet.
int32_t edit_text_cmd(int16_t) { return not_available_yet(-99); }

// least form: spell checking: not built yet.
int32_t spell_check_cmd() { return not_available_yet(-99); }
