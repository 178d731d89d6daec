// The default drawing list: the drawings used last, newest first, as numbered entries
// of the File menu (commands 1820-1828) and in the INI section "Def Dwg".
#pragma once
#include <cstdint>

inline constexpr int kDefDwgMax = 9;
inline constexpr int16_t kDefDwgMenu = 170;    // the File menu
inline constexpr int16_t kDefDwgFirstId = 1820;  // IDM_FILE_DEFDWG1

// Limits MaxDefDwg to 9 and allocates the list (once).
void defdwg_alloc();
// Puts a drawing's name (lower-cased in place) into the list when it ends in .zrd,
// .dxf or .dwg: from_ini 0 (opened or saved) moves it to the top, from_ini 1 (read
// from the INI file) appends it while the list is not full.
void defdwg_add(char* path, int16_t from_ini);
// Opens the entry of command `id`: 0, or -99 when nothing was loaded.
int32_t defdwg_load(int16_t id);
// Removes entry `index` (from 0) and the last menu entry.
void defdwg_remove(int16_t index);
// Mode 0 deletes the menu entry after the last one in use, 1 adds one for the new last
// entry, 2 adds nothing; then every entry's text is set again.
int32_t defdwg_menu(int16_t mode);
void defdwg_menu_build();
void defdwg_menu_remove();
// Shortens the list (and its menu) to a lowered MaxDefDwg.
void defdwg_menu_entries_clear();
// At the end: writes MaxDefDwg and the list into the INI file and frees the list.
void defdwg_save();

// Entry `index` (from 0), "" past the end.
const char* defdwg_entry(int index);
