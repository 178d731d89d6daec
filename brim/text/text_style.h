// The text style chooser: the current stroke-font or TrueType text style, or the
// dimension text style, chosen in the dialog that fits it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kro_records.h"
#include "win32.h"

// Lets the user choose the style of the text a command makes: for the dimension setup
// command (1074) the dimension text's, for any other the current text settings', in the
// TrueType chooser when that text is TrueType and in the text setup dialog otherwise.
// The dialog's answer: 1 when a style was chosen (and made current).
int32_t choose_text_style(HWND parent, int16_t command);

// The installed TrueType families, sorted, each once.
std::vector<std::string> truetype_families();

// The TrueType font chooser: face (from the installed families), size, style, rotation
// and justification of the info. 1 when the user accepts (the info then holds the
// choice), 2 on Cancel, -1 when the dialog cannot be shown.
int32_t CdlgChooseTrueType(KRO_TRUETYPE_INFO* info, HWND parent);
