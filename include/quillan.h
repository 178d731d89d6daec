// Quillan's exports: the menus, tool bars, status bar, macro bar and selection bar of
// the main window, built as bands of the toolbar control. Results are 16-bit: 1 done,
// 0 when the band or the menu records concerned do not exist, 3 when a build or a macro
// tool could not do what was asked.
#pragma once
#include <cstdint>

extern "C" {

// The toolbar switch: whether the tool bars are shown and follow the 2D/3D mode.
int16_t CTbrSetToolbarSwitch(int16_t on);
int16_t CTbrToolbarSwitch();
// The program INI file whose [System] StatusColor and [Tool Bar] File Quillan reads.
void CTbrSetCurrentIni(const char* path);
// Told when the core library has written an INI file; nothing to do.
int16_t CTbrToolbarIniUpdate(const char* path);
// 101 first build, 102 a new toolbar definition file, 103 show the bar of the current
// mode: 1 done, 3 not done.
int16_t CTbrToolbarDisplay(int16_t mode);
int16_t CTbrToolbarHide();
int16_t CTbrChangeToolbar();
// 1 once the control exists and its bands are known.
int16_t CTbrToolbarHandle();
int16_t CTbrToolbarClose();
// The band layout file (the INI file's name with the extension tbf).
void CTbrLoadToolbars(const char* path);
void CTbrSaveToolbars(const char* path);
// 1 when the macro tool with that command id ran, else 3.
int16_t CTbrRunToolbarMacro(int16_t id);
// The id of a command name (without regard to case), -1 when there is none.
int16_t CTbrGetIDMValue(const char* name);

// Status panes 9901-9916; the colour pane 9915.
int16_t CTbrUpdateStatusBar(int16_t pane, const char* text);
int16_t CTbrUpdateStatusColor(int16_t color, int32_t rgb);
// The macro bar's tools 9930-9937.
int16_t CTbrUpdateMacroBarText(int16_t id, const char* text);
int16_t CTbrUpdateMacroBarEnabled(const int16_t* ids, const int16_t* flags);
int16_t CTbrUpdateMacroBarVisible(int16_t flag);
// The selection bar.
int16_t CTbrUpdateSelectionBarVisible(int16_t flag);
int16_t CTbrUpdateSelectionToolState(int16_t id);
int16_t CTbrUpdateSelectionToolEnable(const int16_t* flags);

// Menu items by command id: lists of ids ended by -1 with one flag each.
int16_t CTbrUpdateMenuBarEnabled(const int16_t* ids, const int16_t* flags);
int16_t CTbrUpdateMenuBarChecked(const int16_t* ids, const int16_t* flags);
int16_t CTbrUpdateMenuBarData(int16_t id, int16_t new_id, const char* text);
// Entries of the pop-ups that carry a pop-up id; `occurrence` counts the pop-ups with
// that id in menu-file order (the 2D menus come first), negative: all of them.
int16_t CTbrAddNewMenuEntry(int16_t popup, int16_t occurrence, int16_t id, const char* text);
int16_t CTbrModifyMenuEntry(int16_t popup, int16_t id, const char* text);
int16_t CTbrDeleteMenuEntry(int16_t popup, int16_t id);
// Non-zero shows the 3D menu bar, zero the 2D one.
int16_t CTbrSwitchMenu(int16_t flag);
// Zero greys the menus that must not be used while a macro runs; non-zero enables them.
int16_t CTbrSwitchMacroMenu(int16_t flag);

// The standard entry points of a COM server (Quillan serves no class).
int32_t DllCanUnloadNow();
int32_t DllGetClassObject(const void* clsid, const void* iid, void** object);
int32_t DllRegisterServer();

}  // extern "C"
