// The answer of a command or interface function whose part is not built yet.
#pragma once
#include <cstdint>

// Shows "This function is not available yet." in the message pane and returns `code`,
// the failure code of the function that answers so.
int32_t not_available_yet(int32_t code);
