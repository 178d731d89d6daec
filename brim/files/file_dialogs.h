// The open and save dialogs of Load File and Save File: one dialog for every file type,
// with the host's templates (attach as a reference, reload symbols, apply settings, the
// drawing preview; save symbols) run by their hooks. A change of type inside the dialog
// shows it again in the new type's folder with the new default extension.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "win32.h"

// The dialog state kept for the whole run of the program.
struct file_dialog_state {
    int16_t load_type;         // the type the open dialog last chose
    int16_t save_type;         // the type the save dialog last chose
    int16_t save_symbols;      // save dialog check box 1041 (initially set)
    int16_t reload_symbols;    // open dialog check box 1041
    int16_t attach_reference;  // open dialog check box 1040
    int16_t settings_option;   // open dialog check box 1042
};
file_dialog_state* file_dialogs();

// The default extension (message 1600 + type) and the folder a type's dialog starts in.
const char* file_type_extension(int16_t type);
const char* file_type_folder(int16_t type);
// The folder Load File remembers for a type ("" for none), and setting it from a path.
const char* file_load_folder(int16_t type);
void file_load_folder_remember(int16_t type, const char* path);

// The save dialog (types 0-10) and the open dialog (types 0-34 in 2D, 0-11 in 3D). The
// type to start with is the state's save_type or load_type; the chosen one is left there
// (for a save, the type whose default extension the name has, when it has one). 1 with
// the chosen path in `file` (260 characters), 0 on Cancel.
int16_t file_save_dialog(char* file, const char* initial_folder);
int16_t file_open_dialog(char* file, const char* initial_folder);


// Find (dialog FILE_FIND): lists in `list` the files below the start folders that match
// up to ten patterns separated by blanks or semicolons. A search from the root would walk
// the whole file system here, so it starts from the given folders, bounded in depth and
// count, never following links to folders. 1 done; 0 stopped ("Too many files" shown, or
// Esc answered Yes).
int16_t file_find_tree(const std::vector<std::string>& starts, const char* patterns, HWND list);
extern "C" INT_PTR CALLBACK find_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The hooks of the two dialogs.
extern "C" UINT_PTR CALLBACK SaveAsHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" UINT_PTR CALLBACK OpenHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
