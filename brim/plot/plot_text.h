// Printing the text of an edit control.
#pragma once
#include <cstdint>
// Prints the text of an edit control: the one with the focus (id not 0), else the active
// window's editor. Nothing happens when the target is no edit control.
void print_text_window(int16_t id);
