// Number entry and length formatting: lengths (32-bit drawing units) shown and typed in
// the drawing's unit type and form, the entry dialog GET_INTEGER for integers, reals
// and distances, and the checkers that read a value from an item of any dialog.
#pragma once
#include <cstdint>

#include "win32.h"

struct settings_record;

// Whether lengths are shown and read as decimals. The display-form word holds 2 for
// decimals and 1 for fractions; drawings saved by the units dialog of earlier versions
// hold the interface's KRO_DECIMAL (-985) or KRO_FRACTIONAL (-986) there, read alike.
bool lengths_decimal(const settings_record* s);
// Puts such a word into its stored form: 2 decimal, 1 anything else.
int16_t display_form_stored(int16_t form);

// Writes a length as text (at most 64 characters).
void format_length(int32_t length, char* target);
// Reads a length: 0, or -99 when it lies beyond the drawing's limits (the output is then
// one unit outside them).
int16_t parse_length(const char* text, int32_t* length);
void fraction_reduce(int32_t* numerator, int32_t* denominator);

// The GET_INTEGER dialog: 0 with a text in the buffer, -99 when cancelled or empty.
int16_t gr_getnum_dialog(const char* prompt, int16_t max_length, char* buffer);
// Prompted entry: 0 with the value stored, -99 when cancelled (the value unchanged).
int16_t gr_getshort(const char* prompt, int16_t low, int16_t high, int16_t* value);
int16_t gr_getlong(const char* prompt, int32_t low, int32_t high, int32_t* value);
int16_t gr_getreal(const char* prompt, double low, double high, int16_t decimals, double* value);
int16_t gr_getdouble(const char* prompt, double low, double high, double* value);
int16_t gr_getdist(const char* prompt, int32_t low, int32_t high, int32_t* value);

// Dialog item checkers: 1 with the value stored when valid, else (reporting) a warning
// box under the caller's caption, the focus back in the item, and 0.
int dlg_get_short(HWND dialog, int item, int16_t low, int16_t high, int16_t* value, const char* caption);
int dlg_get_long(HWND dialog, int item, int32_t low, int32_t high, int32_t* value, const char* caption);
int dlg_get_length(HWND dialog, int item, int32_t low, int32_t high, int32_t* value, const char* caption);
int dlg_get_length_quiet(HWND dialog, int item, int32_t low, int32_t high, int32_t* value);
int dlg_get_double(HWND dialog, int item, double low, double high, int16_t decimals, double* value,
                   const char* caption);
int dlg_get_double_quiet(HWND dialog, int item, double low, double high, int16_t decimals, double* value);
void dlg_set_long(HWND dialog, int item, int32_t value);
void dlg_set_double(HWND dialog, int item, double value, int16_t decimals);
