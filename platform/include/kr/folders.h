// The folders the kernel knows: where the program lives, and the per-user folder that
// holds everything the program writes.
#pragma once
#include <string>

#include "win/types.h"

namespace kr {

// The program folder (Linux form, no separator at the end): $KR_PROGRAM_DIR when set,
// else the folder of the platform library, which lies beside the program and the other
// libraries.
std::string program_dir();
// $KORVELIN_HOME, else ~/.korvelin; made (mode 0700) when missing. "" with the last
// error set when it cannot be had.
std::string home_dir();
// The same path, only named: nothing is made (for lookups, which must not leave folders
// behind).
std::string home_path();
// The per-user temporary folder, <home>/tmp: a real folder owned by this user with mode
// 0700 (made so, or refused: "" and ERROR_ACCESS_DENIED). Files created below it are
// created exclusively and never through a link.
std::string temp_dir();
// Makes a folder of the user's own private (Linux path): made with mode 0700 when
// missing, closed to others when it is open to them; refused (ERROR_ACCESS_DENIED) when
// it is a link, not a folder, or another user's. 0, or the error.
DWORD private_folder(const std::string& native);
// True when a Linux path names an entry of the temporary folder itself.
bool in_temp_dir(const std::string& native);

}  // namespace kr
