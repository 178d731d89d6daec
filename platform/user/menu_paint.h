// Popup menus on the screen (menu_paint.cpp) and the menu bar's items (nc_paint.cpp).
#pragma once
#include <cstddef>

#include "win32.h"

namespace kr {

// Shows `menu` as a popup window with its top left corner at `at` (screen), kept on the
// screen, painted at once. DestroyWindow takes it away.
HWND menu_popup_show(HMENU menu, POINT at, HWND owner);
// The rectangle of item `index` in the popup's client area; the item under a screen
// point, or -1.
RECT menu_popup_item_rect(HWND popup, size_t index);
int menu_popup_item_at(HWND popup, POINT screen);
// The popup paints again (an item's highlight changed).
void menu_popup_refresh(HWND popup);

// The rectangle of a menu bar item in screen coordinates (empty when it is not shown);
// the bar item under a screen point, or -1.
RECT menu_bar_item_rect(HWND hwnd, size_t index);
int menu_bar_item_at(HWND hwnd, POINT screen);
// A maximised MDI child's button on the frame's menu bar under a screen point: the
// command it stands for (SC_MINIMIZE, SC_RESTORE, SC_CLOSE; SC_KEYMENU for its icon,
// which opens its window menu) and the child; 0 elsewhere.
UINT menu_bar_child_command(HWND hwnd, POINT screen, HWND* child);

}  // namespace kr
