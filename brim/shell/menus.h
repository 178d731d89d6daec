// The menus: bands of the toolbar library that the core library switches between 2D
// and 3D and keeps in step with the program state; the context menus, help and the
// about box.
#pragma once
#include <cstdint>

#include "core/menus.h"
#include "win32.h"

// Mode 0 for 2D, non-zero for 3D: the add-on items, the accelerators, the default
// drawing entries and the menu band of the mode.
void menus_switch_2d3d(int16_t mode);
// Sends the checked and enabled states that follow the program state.
void menus_update_state();
// Loads the host's accelerator table of the mode into app->accelerators.
void menu_accelerators_load(int16_t mode);
// Enables (1) or greys (0) the macro file commands.
void menu_enable_group(int16_t flag);
// Enables the mail commands when the registry says mail is installed.
void mapi_menu_state();
// Puts the current drawing's (or macro's) name into the File menu's send item.
void menus_send_title();
// Shows the context menu of an object kind at the last pick: the command chosen, or 0.
int16_t menus_context_menu(int16_t kind);
// The submenu of the host's context menu for an object kind (-1 for none), and the
// command chosen there as it is to run (a symbol command on a group is the group's).
int context_menu_submenu(int16_t kind);
int16_t context_menu_command(int16_t kind, int16_t chosen);
// 1 shows the verb menu of a selected OLE object, 0 destroys it.
int32_t ole_verb_popup(int16_t flag);

// The help files beside the host program: returns the path of "cad.hlp" (kept in
// app->help_file) in `path` (260 bytes).
void help_paths_init(char* path);
// The path of the macro language help.
const char* help_zml_path();
// Shows a page of the user guide (the guide folder beside the program) in the desktop's
// browser; where none can be started, a box says where the pages are.
void help_show_page(const char* page);
// Context help for a command: the guide's page at the part that describes it (the
// guide's index of commands beside its pages), or the contents when it names none.
void help_show_command(int32_t id);
// The help menu commands 960, 961, 966, 967 and 968.
int32_t help_command(int16_t id);
// The about box "ABOUTBOX".
extern "C" INT_PTR CALLBACK hlp_about_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The edition label of the title and about texts (eleven characters).
inline constexpr const char* kEditionLabel = "Workstation";
