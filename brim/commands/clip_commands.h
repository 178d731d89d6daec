// The clipboard commands of the drawing: Copy, Cut and their formats.
#pragma once
#include <cstdint>

// The Copy and Cut commands.
int32_t edit_copy_cut_cmd(int16_t id);
// The clipboard: the formats registered at start-up, the OLE support shut down at the
// end, the paste entries refreshed when a menu opens.
void clip_register_formats();
void clip_update_paste_menu();
