// The classes of the window layer's own windows: the standard controls, the dialog
// class, the MDI client. Each registers itself when the first class is looked up.
#pragma once
#include <string>
#include <vector>

#include "user/window.h"

namespace kr {

void register_button_class();
void register_static_class();
void register_edit_class();
void register_listbox_class();
void register_combobox_class();
void register_scrollbar_class();
void register_mdiclient_class();
void register_dialog_class();

// The combo box whose open list `list` is; none for any other window.
HWND combobox_of_list(HWND list);
// Whether the combo box whose edit part `edit` is takes key `vk` from it: the keys that
// move through and close its list while the list is open.
bool combobox_takes_key(HWND edit, WPARAM vk);

// Sends a control's notification to its parent as WM_COMMAND (id, code), from the
// control itself.
void notify_parent(HWND control, UINT code);

// ---- The script's hands on a control (script_dialog.cpp and the controls) -------------
// What a user does to a control, as the dialog block's lines ask; each answers false
// with the reason when the control does not take it.
// Types `text` over the whole text of an edit control or a combo box's edit part.
bool control_type_text(HWND control, const std::string& text, std::string* why);
// Chooses a list or combo box item by index or text, as a click in the list would.
bool control_select(HWND control, int index, const std::string* text, std::string* why);
// A user's choice of a list box item (LBN_SELCHANGE with LBS_NOTIFY); false when there
// is no such item.
bool listbox_choose(HWND list, int index);
// The tab stops of a list box with LBS_USETABSTOPS in pixels from the start of its items'
// text (LB_SETTABSTOPS in dialog units; every 32 units when none were set), and the
// interval after the last; false for a box without the style.
bool listbox_tab_stops(HWND list, std::vector<int>* stops, int* interval);

}  // namespace kr
