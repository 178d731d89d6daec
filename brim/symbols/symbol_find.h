// The symbol search (dialog SYMFIND): lists the symbol files found below the symbol
// folders and the current folder, bounded in depth and count (see symbol_find.cpp).
#pragma once
#include <string>
#include <vector>

#include "win32.h"

// Bounds of one search: folders deeper than max_depth below a start are not entered;
// the list holds at most max_count paths.
struct sym_find_limits {
    int max_depth = 8;
    int max_count = 1000;
};
enum sym_find_result { SYM_FIND_DONE = 0, SYM_FIND_FULL = 1, SYM_FIND_ABORTED = 2 };

// Adds to *found (full paths, each once) the files below each start folder whose names
// match one of up to ten patterns separated by blanks or semicolons (* and ?, letter case
// ignored). Symbolic links to folders are not followed; unreadable folders are skipped;
// KroAbort is polled between folders.
sym_find_result sym_find_files(const std::vector<std::string>& starts, const char* patterns,
                               std::vector<std::string>* found, const sym_find_limits& limits = {});
// The folders a search starts from: the symbol folders that exist, then the current folder.
std::vector<std::string> sym_find_starts();

// Runs dialog SYMFIND (procedure sym_proc) over the mode's pattern: 1 with the chosen
// path in name (kPathSize bytes), 0 when cancelled.
int sym_find_dialog(HWND owner, const char* pattern, char* name);
extern "C" INT_PTR CALLBACK sym_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
