// Finding symbol instances by name and texts by content: the interface functions and
// the Find command built on them.
#pragma once
#include <cstdint>
#include <string>

#include "core/notice.h"
#include "win32.h"

struct osl;

extern "C" {
// Mode KRO_TRUE searches the displayed layers of the drawing and adds every hit to the
// list (null: the drawing's selection); any other mode keeps only the list's hits.
// KRO_OK with the count, KRO_WARNING for an empty list to filter, KRO_ABORT without a
// drawing (or, for texts, an empty text with ignore case).
int16_t KroFindSymbol(osl* list, const char* name, int16_t mode, int16_t* count);
int16_t KroFindText(osl* list, const char* text, int16_t mode, int16_t* count, int16_t ignore_case);
INT_PTR CALLBACK find_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}

// The master name a symbol search compares: upper case, at most 13 characters, ".SYM"
// (".S3D" in 3D mode) added to a name of at most 9 characters without a point.
std::string find_symbol_name(const char* name, bool mode_3d);

// The Find dialog's kept choices.
struct find_choices {
    const char* text;
    int16_t kind, scope;
    bool ignore_case, each_hit;
};
find_choices find_choices_now();

// The Find dialog's property filter button: the attribute area runs its dialog.
extern notice<> find_property_filter;
