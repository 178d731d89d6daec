// The macro menu's Run Macro (672) and Compile (677) commands.
#pragma once
#include <cstdint>

#include "win32.h"

int32_t macro_run_command();
int32_t macro_compile_command();
// The file name the macro file dialogs offer: the last macro chosen, or "*".
void macro_default_name(char* out);
// Remembers the folder and the name of a file chosen in a macro file dialog.
void macro_remember_path(const char* path);
// The macro source dialog (open, or save with `save`) titled with message `title`, over
// the current view: the chosen path (kPathSize bytes), or false when cancelled.
bool macro_choose_file(int32_t title, DWORD flags, bool save, char* path);
// The macro menu's key, save and save-as commands (673, 674, 678, 679).
void macro_menu_host(int16_t id);
// The folder the macro file dialogs start in: the last one, else the settings' macro
// folder.
const char* macro_initial_folder();
// The folder where the macro files the program writes go by default: a macro folder the
// user may write to, never the program's own.
void macro_user_folder(char* folder);
// Command 673: binds a key chosen in the assignment dialog to a compiled macro.
int32_t macro_key_assign_command();
// Command 674: waits for a key and runs the macro bound to it.
int32_t macro_key_execute();
// The assignment dialog: 1 with the macro's path and the key's code, 0 when cancelled.
int32_t macro_key_dialog(char* path, int16_t* code, int size);
