// Quillan's exports that the core library calls.
// least form: Quillan's own header comes with the toolbar library; until then its
// exports keep what they are told (ctbr_least below) and the status panes go to the
// transcript of a headless run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The toolbar switch: whether the tool bars are shown and follow the 2D/3D mode.
extern "C" int32_t CTbrSetToolbarSwitch(int16_t on);
extern "C" int16_t CTbrToolbarSwitch();
// The program INI file whose [System] StatusColor and [Tool Bar] Quillan uses.
extern "C" int32_t CTbrSetCurrentIni(const char* path);
// Writes Quillan's own sections into a settings file being saved.
extern "C" int32_t CTbrToolbarIniUpdate(const char* path);
// 101 first build, 102 rebuild the tool bars, 103 show the bar of the current mode:
// 1 done, 3 when the toolbar definition cannot be used.
extern "C" int32_t CTbrToolbarDisplay(int16_t mode);
extern "C" int32_t CTbrToolbarHide();
// 1 once the toolbar control exists.
extern "C" int32_t CTbrToolbarHandle();
extern "C" int32_t CTbrToolbarClose();
// The band layout file (the INI file's name with the extension tbf).
extern "C" int32_t CTbrLoadToolbars(const char* path);
extern "C" int32_t CTbrSaveToolbars(const char* path);
// 1 when a macro tool with that id ran, else 3.
extern "C" int32_t CTbrRunToolbarMacro(int16_t id);

// Status panes 9901-9916 and the colour pane.
extern "C" int32_t CTbrUpdateStatusBar(int32_t pane, const char* text);
extern "C" int32_t CTbrUpdateStatusColor(int32_t color, int32_t value);

// Menu items by command id: lists of ids ended by -1 with one 16-bit flag each; 0 when
// no menu file was parsed, else 1.
extern "C" int32_t CTbrUpdateMenuBarEnabled(const int16_t* ids, const int16_t* flags);
extern "C" int32_t CTbrUpdateMenuBarChecked(const int16_t* ids, const int16_t* flags);
// Items of a popup: occurrence 0 the 2D menus, 1 the 3D menus, -1 both.
extern "C" int32_t CTbrAddNewMenuEntry(int16_t popup, int16_t occurrence, int16_t id, const char* text);
extern "C" int32_t CTbrModifyMenuEntry(int16_t popup, int16_t id, const char* text);
extern "C" int32_t CTbrDeleteMenuEntry(int16_t popup, int16_t id);
// Non-zero shows the 3D menus, zero the 2D menus.
extern "C" int32_t CTbrSwitchMenu(int16_t flag);
extern "C" int32_t CTbrChangeToolbar();
extern "C" int32_t CTbrSwitchMacroMenu(int16_t flag);
extern "C" int32_t CTbrUpdateSelectionBarVisible(int16_t flag);

// What the exports were told, for the tests of their callers.
namespace ctbr_least {
struct MenuEntry {
    int16_t popup;
    int16_t id;
    std::string text;
    bool in_2d, in_3d;
};
void reset();
// The last flag an id was given: 1 or 0, -1 when none was given.
int enabled(int16_t id);
int checked(int16_t id);
// The entries of a popup, in the order they were added.
std::vector<MenuEntry> popup_entries(int16_t popup);
int menu_3d();                 // the last CTbrSwitchMenu flag, -1 before any
std::string current_ini();
std::string loaded_layout();   // the last CTbrLoadToolbars path
std::string saved_layout();    // the last CTbrSaveToolbars path
std::string ini_updated();     // the last CTbrToolbarIniUpdate path
int selection_bar_visible();   // -1 before any call
int32_t status_color_value();  // the last value sent to the colour pane, -1 before any
}  // namespace ctbr_least
