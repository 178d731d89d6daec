// Other programs started for the user: an opener for a file, the desktop's browser.
#pragma once
#include <string>

namespace kr {

// Starts `program` with the one argument, without a shell, and does not wait for it (it
// is nobody's child here to reap). True once the program was started.
bool start_detached(const std::string& program, const std::string& argument);

// True when the program shows on a real desktop (the window driver with a display), where
// such programs can show themselves to the user.
bool driver_has_desktop();

}  // namespace kr
