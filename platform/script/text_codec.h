// Windows-1252, the system's single-byte texts, to and from UTF-8 at the edges of a run
// (the script read, the transcript written).
#pragma once
#include <string>
#include <string_view>

namespace kr::script_text {

std::string cp1252_to_utf8(std::string_view text);
// False when `text` is not UTF-8 or holds a character Windows-1252 lacks.
bool utf8_to_cp1252(std::string_view text, std::string* out);

}  // namespace kr::script_text
