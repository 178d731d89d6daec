// The menus as the areas below the shell see them: they tell the shell that the
// program's state changed (so that the menus' checked and enabled items follow), that
// the mode switched between 2D and 3D, or that the File menu's title changed, and ask
// it for a context menu. The menus themselves are the shell's (shell/menus.h), which
// fills the notice table when the library loads; until then a notice does nothing.
#pragma once
#include <cstdint>

struct menu_notices {
    void (*update_state)();
    void (*switch_2d3d)(int16_t mode);
    void (*send_title)();
    int16_t (*context_menu)(int16_t kind);
    void (*selection_refresh)();
    void (*recent_add)(char* path);
    void (*recent_menu_clear)();
};
void menu_notices_set(const menu_notices& table);

// The checked and enabled items follow the program's state.
void menu_update_state();
// The 2D or 3D menus and bands (mode 0 or 1).
void menu_switch_2d3d(int16_t mode);
// The File menu's send item names the current drawing.
void menu_send_title();
// The items that need a selection follow it, once the selection changed (the
// application record's selection_changed is set).
void sel_menu_refresh();
// The list of drawings used last (the File menu's numbered entries) takes a path as
// listed (a drawing opened or saved), or its menu entries go.
void defdwg_add_used(char* path);
void defdwg_menu_clear();
// The context menu of a kind at the pointer: the chosen command, or 0.
int16_t context_menu(int16_t kind);

// The text of message n with `text` appended, in a buffer the next call reuses.
const char* msg_append(int32_t n, const char* text);
