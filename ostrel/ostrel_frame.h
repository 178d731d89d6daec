// The dialog library's shared frame: result codes, call flags and the services of the
// core library its dialogs call back.
#pragma once
#include <cstdint>
#include <string>

#include "win32.h"

inline constexpr int32_t DLG_OK = 1;
inline constexpr int32_t DLG_CANCEL = 2;
inline constexpr int32_t DLG_FAILED = 3;
inline constexpr int32_t DLG_SKIPPED = 119;
// Private end codes that hand a row action to the caller.
inline constexpr int32_t DLG_ROW_BUTTON = 901;
inline constexpr int32_t DLG_ROW_DELETE = 902;
inline constexpr int32_t DLG_ROW_NEW = 903;
inline constexpr int32_t DLG_NEXT = 906;
inline constexpr int32_t DLG_PREVIOUS = 907;
inline constexpr int16_t DLG_FIRST_CALL = 16;
inline constexpr int16_t DLG_REPEAT_CALL = 128;

// The module handle of the library (its templates live there).
HINSTANCE ostrel_instance();

// Services of the core library, resolved when the library is loaded.
extern "C" void KroPutErrorMsg(const char* text);
extern "C" int16_t KroStringtoDbu(char* text, int32_t* value);
extern "C" void KroDbutoString(int32_t value, char* text);
extern "C" int16_t XKroChooseColor(int16_t* colour);
extern "C" int16_t XKroChooseLinestyle(int16_t* style);
extern "C" COLORREF dlg_palette_colour(int16_t colour);

// Reads a whole text as a decimal integer (leading and trailing blanks allowed); false
// when it is no number, so that a typo is refused instead of read as 0.
bool dlg_read_integer(const char* text, int32_t* value);
// A length in the drawing's current units and form, and a text read back as one (false
// when it is no length).
std::string dlg_length_text(int32_t value);
bool dlg_read_length(const std::string& text, int32_t* value);
