// The parts of the menus and the status bar that show windows: accelerators, context
// menus, pane popups, help and the about box.
#include "frame/menus.h"
#include "frame/not_available.h"
#include "frame/status_popups.h"
#include "kro_constants.h"

// least form: accelerator tables come with the window system; none is loaded.
void menu_accelerators_load(int16_t) {}

// least form: popup menus come with the window system; nothing is chosen.
int16_t context_menu(int16_t) { return 0; }

// least form: popup menus come with the window system.
int32_t ole_verb_popup(int16_t) { return 0; }

// least form: the help viewer and the about box come with the window system.
int32_t help_command(int16_t) { return not_available_yet(-99); }

// least form: dialogs come with the window system.
extern "C" INT_PTR CALLBACK hlp_about_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// least form: dialogs come with the window system.
extern "C" UINT_PTR CALLBACK CenterOnlyHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

// least form: dialogs come with the window system.
extern "C" UINT_PTR CALLBACK CenterParentHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

// least form: popup menus come with the window system.
void status_pane_popup(PanePopup) { not_available_yet(-99); }

// least form: the focus comes with the window system.
void status_focus_view() {}
