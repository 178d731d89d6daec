// The clipboard commands of the drawing: Copy, Cut and their formats.
#pragma once
#include <cstdint>

// The Copy and Cut commands.
int32_t edit_copy_cut_cmd(int16_t id);
// The clipboard: the formats registered at start-up, the OLE support shut down at the
// end, the paste entries refreshed when a menu opens.
void clip_register_formats();
// Pastes the clipboard's "Embed Source" as an embedded object: placed at c1 and scaled to
// the box c1 - c2 when `given`, else placed by the user. KRO_OK, KRO_ABORT, or -997.
int32_t clip_paste_embed_source(bool given, const int32_t c1[3], const int32_t c2[3]);
// Pastes the clipboard's "Link Source" as a link to the drawing (or the area of it) it
// names, placed as clip_paste_embed_source places. KRO_OK, KRO_ABORT, or -997.
int32_t clip_paste_link(bool given, const int32_t c1[3], const int32_t c2[3]);
// Whether the clipboard offers a link this program can paste.
bool clip_link_available();
void clip_update_paste_menu();
