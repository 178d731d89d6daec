// The user menu items of the program INI file: the section "[3rd Party (korvelin.ini)]"
// adds items to the add-on menu (ids from 2801 up), the section "[3rd Party (RC File)]"
// binds the menu file's items IDM_3RD_PARTY_0 to IDM_3RD_PARTY_99 (ids 2900-2999).
// Each item runs a macro, or an entry point of a library.
#pragma once
#include <cstdint>

inline constexpr int16_t kAddonPopup = 2800;
inline constexpr int16_t kAddonFirstId = 2801;
inline constexpr int16_t kRcFirstId = 2900;

struct addon_menu_item {
    char text[260];     // the menu text
    char name[260];     // entry point, or macro when the library is empty
    char library[260];
    int16_t mode;       // -1 both modes, 0 2D only, 1 3D only
    int16_t id;
};

struct rc_menu_item {
    int16_t id;
    char name[260];
    char library[260];
};

// Read the sections of the INI file into app->addon_menu_items and app->rc_menu_items:
// 1 when read, 0 (with an empty table) when the file or section is missing or a line is
// malformed (which is reported).
int16_t addon_menu_read();
int16_t rc_menu_read();
// Frees and empties both tables.
void addon_menus_free();

const addon_menu_item* addon_menu_find(int16_t id);
const rc_menu_item* rc_menu_find(int16_t id);
