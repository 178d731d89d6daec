// Counting the symbol instances of a selection, and replacing one symbol by another.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/osl.h"
#include "symbols/symbol_commands.h"
#include "win32.h"

inline constexpr size_t kSymCountMax = 1638;

struct sym_count_entry {
    std::string name;
    int count;
};
// The symbol instances of `kind` (6 or 106) in a list by name (exact comparison), in
// order of first appearance; names beyond kSymCountMax are not counted.
std::vector<sym_count_entry> sym_count_selection(osl* list, int16_t kind);
// The lines of a count as they go to the clipboard: "%-9s\t%-4d" and CR LF each.
std::string sym_count_text(const std::vector<sym_count_entry>& table);
// Puts the count on the clipboard as text: 0, or -99 when the clipboard cannot be had.
int sym_count_to_clipboard(const std::vector<sym_count_entry>& table);

// The names of the symbols the selected instances use, each once, in order.
std::vector<std::string> sym_replace_names(osl* list, int16_t kind);
// The replace dialog (template SYMBOL_REPLACEEX, hook symrepldlg): KRO_OK with the
// folder and file of the new symbol and the name to replace, KRO_ERROR when cancelled.
int16_t sym_replace_dialog(int dims, char* folder, char* old_name, char* new_name);
extern "C" UINT_PTR CALLBACK symrepldlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

extern "C" {
// Replaces the list's instances of the symbol `old_name` by instances of the symbol file
// folder/new_name with the same placement: KRO_OK, or KRO_ERROR (stopping at the first
// failure).
int16_t KroObjSymReplace(osl* list, const char* folder, const char* old_name, const char* new_name);
}
