// The printing commands: the Print command (plot_command.cpp), the plot log's export
// (plot_log.cpp) and Print Setup (plot_setup.cpp).
#pragma once
#include <cstdint>


int32_t plot_command(int16_t id);
int32_t plot_printer_setup(HWND owner);
// Prints the text of an edit control: the one with the focus (id not 0), else the active
// window's editor. Nothing happens when the target is no edit control.
void print_text_window(int16_t id);
int32_t plot_log_export_csv();
