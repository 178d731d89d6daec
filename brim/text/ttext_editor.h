// The TrueType text editor: the words of a text with its font, size, style, rotation
// and justification.
#pragma once
#include <cstdint>
#include <string>

#include "kro_records.h"
#include "win32.h"

// Edits a text: the info gives the font (and gets the chosen one), the definition gives
// rotation, justification and the text (RTF in the global block `strhdl`, or none), and
// gets them back, the RTF in a new block (the old one freed). 1 when the user accepts,
// 2 on Cancel.
int32_t CdlgEditTextTrueType(KRO_TRUETYPE_INFO* info, KRO_TRUETYPE_DEFN* defn, HWND owner);
