// The macro menu's Run Macro (672) and Compile (677) commands.
#pragma once
#include <cstdint>

int32_t macro_run_command();
int32_t macro_compile_command();
// The file name the macro file dialogs offer: the last macro chosen, or "*".
void macro_default_name(char* out);
// Remembers the folder and the name of a file chosen in a macro file dialog.
void macro_remember_path(const char* path);
