// Menu records, shared by the menu functions, popup tracking and accelerators.
#pragma once
#include <string>
#include <vector>

#include "user/window.h"

namespace kr {

struct MenuEntry {
    UINT type = MFT_STRING;  // MFT_ flags: string, separator, bitmap, owner-drawn, breaks, radio check
    UINT state = 0;          // MFS_GRAYED bits, MFS_CHECKED, MFS_HILITE, MFS_DEFAULT
    UINT id = 0;
    HMENU submenu;
    std::string text;
    ULONG_PTR data = 0;
    HBITMAP bitmap;
};

struct Menu {
    HMENU handle;
    bool popup = false;
    std::vector<MenuEntry> items;
    HWND bar_of;            // the window whose menu bar it is
    bool system = false;    // a window menu
};

Menu* menu_of(HMENU menu);

// Where an item lies: its menu and index. By position in `menu`, or by command id
// anywhere in `menu` and the popups it opens (a popup item also answers to its handle).
struct MenuPlace {
    Menu* menu = nullptr;
    size_t index = 0;
};
MenuPlace menu_find(HMENU menu, UINT item, UINT flags);

// The path of popups from `menu` down to the item with command `id` (or whose shown text
// equals `text`): each step's menu and index; empty when there is none.
std::vector<MenuPlace> menu_path_to(HMENU menu, const UINT* id, const std::string* text);

// An item's text as shown without its mnemonic marks ('&') and accelerator text (after
// a tab).
std::string menu_shown_text(const std::string& text);

// The flags of an item as GetMenuState answers them.
UINT menu_item_flags(const MenuEntry& e);

// A window's own window menu, made the first time it is asked for.
HMENU system_menu_of(HWND hwnd);

}  // namespace kr
