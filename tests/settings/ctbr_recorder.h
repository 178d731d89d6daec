// What the core library told the toolbar library, as the recording stand-in of
// ctbr_recorder.inc keeps it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "quillan.h"

namespace ctbr_record {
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
}  // namespace ctbr_record
