// The drawing information dialog (texts, editing minutes, the drawing's password) and
// the units dialog (unit type, display form, smallest unit and accuracy, feet-inch style,
// unit suffix, paper units and drawing scale, with the dimension setup rescaled after a
// change of scale).
#pragma once
#include <cstdint>

#include "win32.h"

int32_t unit_dialog_command();
int32_t drawing_dialog_command();
extern "C" INT_PTR CALLBACK i_drawdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK i_unitdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The number of a fraction typed as "1 / 64" (the part after the last slash, blanks
// skipped; the whole text without a slash): false when it is no whole number.
bool fraction_denominator(const char* text, long* value);
// Multiplies the dimension setup's ten lengths (cut toward zero) and its marker scale.
struct dim_setup_record;
void dim_setup_rescale(dim_setup_record* setup, double ratio);
// The drawing's setup for a drawing scale changed from `before` to `after`, made from
// the values it had before any rescaling and the scale those were made for (the
// program's own setup is made for `program_scale`).
struct krd;
void dim_setup_rescale_to(krd* drawing, double before, double after, double program_scale);
