// The two dimension setup dialogs of the core library, DIMT (the first page) and DIM (the
// second), which edit the current drawing's setup in place.
#pragma once
#include <cstdint>

#include "win32.h"

// Runs DIMT (DIM): 1 when it ran; 0 after a message box when it could not be shown. A
// page that ends with Load, Save or the page switch goes on to the file chooser or the
// other page.
// Decimal places a length can show: those of 1 / (drawing units per unit), at most 10.
long dim_decimals_allowed();

int32_t dim_setup_dialog();
int32_t dim_setup2_dialog();
// The Dimension Setup command: the page opened last (DIMT at first).
int32_t dim_setup_command();
// The Dimension Setup Sheet command: the dialog library's seven-page sheet on the current
// drawing's setup; the next dimension follows what it accepted.
int32_t dim_setup_sheet_command(int16_t id);

// While set, DIMT keeps apart what associative dimensions keep apart (the object
// properties command shows it for them): the layer, colour, style, weight, rotation and
// orientation are locked and Load and Save are hidden.
void dim_setup_assoc_edit(bool on);

// Whether the last page DIMT or DIM showed ended with Cancel (the setup put back).
bool dim_setup_cancelled();

// The kept copy Cancel puts back.
void dim_setup_backup();
void dim_setup_restore();
void dim_setup_backup_drop();

// Checks and stores one edit field (0: all of them, in the OK order): 0, or -99 with the
// focus and the whole text in the bad field.
int dim_setup_dlg_check(HWND dialog, int id);
int dim_setup2_dlg_check(HWND dialog, int id);
void dim_setup_dlg_fill(HWND dialog);
void dim_setup2_dlg_fill(HWND dialog);
bool dim_setup_dlg_leaving(HWND dialog);
bool dim_setup2_dlg_leaving(HWND dialog);
void dim_setup2_fixext_enable(HWND dialog, bool on);
// Writes a length in drawing units into a dialog item, in the drawing's unit form.
void dlg_set_length_text(HWND dialog, int id, int32_t length);

INT_PTR CALLBACK dim_setup_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK dim_setup2_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
