// The SQL selection dialog and its ".sql" files.
#pragma once
#include <cstdint>
#include <string>

#include "win32.h"

// Runs the dialog over the buffer (a statement of at most length - 1 characters): 1 when a
// statement beginning with SELECT was accepted, 0 on Cancel.
int16_t sql_dialog_open(char* buffer, int16_t length);
// True when the text's first six characters are SELECT in any case.
bool sql_is_select(const char* text);
// The text with every single quote doubled, for a literal of a statement.
std::string sql_quoted(const std::string& text);
// The statement shown while the buffer is empty.
std::string sql_default_text();
// A ".sql" file: the text up to its zero byte (at most 1023 characters); 0, -99 when it
// cannot be read, -98 when it is not text, -97 when it holds more than 1023 characters.
int sql_file_read(const std::string& path, std::string* text);
// The text (at most 1023 characters) and a zero byte, written whole: 0 or -99.
int sql_file_write(const std::string& path, const std::string& text);

extern "C" INT_PTR CALLBACK sql_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
