// The variable windows of the macro debugger: "Local Variables" and "Global Variables",
// output windows listing every variable of the running macro with its value.
#pragma once
#include <cstdint>
#include <string>

#include "win32.h"

struct macro_wnd_data;

// Opens the locals (globals 0) or globals (globals 1) window of a macro window and fills
// it: 1, or 0 after a message when it cannot be made.
int32_t macro_variables_window_open(macro_wnd_data* data, int16_t globals);
// Fills an output window with the locals or the globals of the current run position.
void macro_variables_list(HWND window, int16_t globals);
// The lines of that listing, as the window shows them.
std::string macro_variables_text(int16_t globals);
// A number with `digits` significant digits: ".5", "-2", "1.23457E+6", "0".
std::string macro_number_text(double value, int digits);
// The display text of an engine value of type `type` ("short", "long", "float",
// "double", "string", "char[N]") and its suffix ("%", "&", "!", "#", "$", or "").
std::string macro_value_text(const char* type, const char* value, const char** suffix);
