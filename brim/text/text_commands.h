// The text commands.
#pragma once
#include <cstdint>

int32_t cmd_draw_text(int16_t id);
int32_t ttext_place_cmd(int16_t id);
int32_t edit_text_cmd(int16_t id);
int32_t spell_check_cmd();
