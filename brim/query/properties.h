// The object properties dialog applied to the selection, and the colour selection dialog.
#pragma once
#include <cstdint>

#include <vector>

#include "win32.h"

// The object properties dialog over the selection: KRO_ERROR when it is empty, else 0.
// Objects on locked layers are left out.
int32_t props_dialog_cmd();
// Runs the colour dialog on the colour (page 2 above 135); the chosen colour is written
// back, the old one after Cancel.
int32_t color_dialog_run(int16_t* colour);
// The six apply switches (colour, layer, style, weight, kind word, area fill).
int16_t properties_apply_switch(int which);
void properties_set_apply_switch(int which, int16_t on);

// The values the dialog applies, and the application of those whose switch is on to a
// list in the fixed order colour, layer, weight, style, kind word, area fill (inside the
// caller's undo group): true when any changed something.
struct osl;
void properties_set_values(int16_t colour, int16_t layer, int16_t style, int16_t weight, int16_t kind, int16_t fill);
bool properties_apply(osl* list);

// The associative objects among the objects: dimensions (types 2-5, 8, 9) and area
// textures (type 10); -99 for any other associative type.
int props_assoc_kinds(const std::vector<int32_t>& ids, bool* dimensions, bool* textures);
// The restyling of the associative objects: the first dimension's setup edited in DIMT
// given to every dimension (Cancel changes none), the first texture's texture chosen in
// TEXTURE_AREA given to every texture (anything but OK changes none). Each object's old
// look goes to the undo log. Stopped when the associative library refused an edit
// ("Error editing associative object" shown).
struct props_result {
    bool changed = false;
    bool stopped = false;
};
props_result props_restyle_dimensions(const std::vector<int32_t>& ids);
props_result props_restyle_textures(const std::vector<int32_t>& ids);

extern "C" {
INT_PTR CALLBACK edit_properties_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK change_current_color_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}
