// The menu functions of the interface: commands chosen as nested menu entries, the menu
// event and selection cleared, menu items enabled.
#pragma once
#include <cstdint>

// The answer of a command a macro chose as a menu entry: the button and menu hit it
// ended with, as KroGetPoint reports them.
void menu_entry_report(int16_t* button_hit, int16_t* menu_hit);

extern "C" {
int16_t KroNestedMenuEntry(int16_t command, int16_t* button_hit, int16_t* menu_hit);
void KroClearMenuEvent();
void KroClearMenuSelection();
int16_t KroMenuEnable(int16_t* ids, int16_t* states, int16_t count);
}  // extern "C"
