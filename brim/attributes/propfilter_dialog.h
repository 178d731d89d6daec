// The property filter dialog: which objects the selection takes, by their properties.
#pragma once
#include "win32.h"

// Runs the dialog once (not again while it runs) and applies the filter on OK.
void os_properties_run();
// The ".sel" file dialogs: 0 with the path (kPathSize bytes), -99 cancelled.
int propfilter_file_dialog(char* path, HWND owner, int save);
// A ".sel" file into the dialog's controls, and the controls into a file.
int propfilter_file_read(HWND dialog, const char* path);
int propfilter_file_write(HWND dialog, const char* path);

extern "C" INT_PTR CALLBACK os_properties_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
