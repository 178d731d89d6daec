// The drawing's cache of a symbol library file's attribute list: up to 16 named values
// from the text block between the file's header and its records.
#pragma once
#include <cstdint>

inline constexpr int kAttrDefEntries = 16;
inline constexpr int kAttrDefNameMax = 10;
inline constexpr int kAttrDefValueMax = 40;

struct attr_def_cache {
    char names[kAttrDefEntries][kAttrDefNameMax + 1];
    // 0 empty; 1 a list; 2 a list whose first entry is "ATTRIBDB"; negative: the list of
    // another symbol than the one last asked for (stale).
    int16_t state;
    int16_t count;
    char symbol[13];    // the file name (with extension) whose list this is
    char database[15];  // the value of the "ATTRIBDB" entry
    char values[kAttrDefEntries][kAttrDefValueMax + 1];
    char folder[260];   // where that file lies
};
