// The text commands.
#pragma once
#include <cstdint>
#include <string>

#include "core/notice.h"
#include "kro_records.h"

int32_t cmd_draw_text(int16_t id);
int32_t ttext_place_cmd(int16_t id);
int32_t edit_text_cmd(int16_t id);
int32_t spell_check_cmd();

// The next line of a text buffer from `at` (which moves past it): the characters up to a
// carriage return, at most 254 (a longer line goes on as the next one); the carriage
// return and a line feed after it are skipped. False at the end.
bool text_split_line(const std::string& text, size_t* at, std::string* line);
// Where the line after one starting at `at` starts: height x (1 + line spacing) below it
// in the text's own frame.
KRO_DD_POINT text_next_line(KRO_DD_POINT at, const KRO_TEXT_INFO& info);

// The drag outline of a measured TrueType text about the cursor: its box placed by the
// justification (horizontal 0 left, 1 right, 2 centre; vertical 2 middle, 3 bottom,
// 4 top) and turned by the rotation.
void ttext_make_cursor(const KRO_TRUETYPE_DEFN& d);

// Edits one TrueType text in its editor and rebuilds it: 1 when it was replaced, else 2.
int32_t ttext_edit(int32_t id);
// Replaces a TrueType text by a new one of the definition's RTF (strhdl), font settings
// current: position, layer, colour and scales from the old one, which goes from every
// list and is deleted; the new one is drawn in `restore`. Its id, or KRO_ERROR with the
// old one kept.
int32_t ttext_rebuild(int32_t old_id, KRO_TRUETYPE_DEFN* defn, int16_t restore);

// The object properties dialog (filled by the query area): its answer.
extern question<int32_t> text_properties_dialog;
