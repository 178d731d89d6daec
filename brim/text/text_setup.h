// The text setup dialog of stroke-font text.
#pragma once
#include <cstdint>

#include "kro_records.h"
#include "win32.h"

// The fields a format edit may leave unchanged, in the order of their change-mask bits.
enum text_field { kFieldHeight, kFieldCharSp, kFieldRotation, kFieldWidth, kFieldHJus, kFieldVJus, kFieldFont,
                  kFieldSlant, kTextFields };

// The smallest text height the dialog takes, drawing units.
inline constexpr int32_t kTextHeightMin = 6;

// Runs the dialog on a record for a purpose: 0 a new text and its words (template
// "TEXT"), 1 the format of the selected stroke-font texts, 2 the settings only (both
// "EDIT_TEXT_SETUP", empty fields allowed), 3 rewording one text ("TEXT"). 1 OK (the
// record and, for 0 and 3, the buffer updated; `given` tells which fields were given),
// 2 Cancel or refused, -1 when the dialog cannot be shown.
int32_t text_setup_dialog(HWND parent, KRO_TEXT_INFO* record, char* buffer, int32_t size, int32_t purpose,
                          bool given[kTextFields] = nullptr);

INT_PTR CALLBACK textdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
