// Texts inside the system are Windows-1252 bytes; Linux file names and the screen
// speak UTF-8. These convert at that edge and fold letter case the way the system's
// own comparisons do.
#pragma once
#include <string>
#include <string_view>

namespace kr {

// Every byte has a character: the five bytes Windows-1252 leaves undefined stand for
// the control characters of the same number, so a round trip loses nothing.
std::string cp1252_to_utf8(std::string_view text);
// False when some character has no Windows-1252 byte or the input is not UTF-8; each
// such character becomes '?' in `out`.
bool utf8_to_cp1252(std::string_view text, std::string* out);

// Upper case of one Windows-1252 byte (ASCII and the Latin-1 letters, plus the few
// letters of 0x80-0x9F that have a case).
unsigned char cp1252_upper(unsigned char c);
std::string cp1252_upper(std::string_view text);
// Whether a Windows-1252 byte is a letter (ASCII, the Latin-1 letters and the few of
// 0x80-0x9F).
bool cp1252_is_letter(unsigned char c);
bool cp1252_iequal(std::string_view a, std::string_view b);

}  // namespace kr
