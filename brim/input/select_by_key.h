// Selection by database key, by a key file and by SQL.
#pragma once
#include <cstdint>

#include "core/notice.h"
#include "store/object_header.h"
#include "win32.h"

// Selection by key, key file or SQL, with the other selection tools switched off meanwhile.
void seltool_db_run(int16_t id);

// 0 when something was chosen, -98 otherwise.
int16_t select_by_key_dialog();
// 0, or -98 when refused or cancelled.
int16_t select_by_key_file();
// 0, or -98 when refused, cancelled or failed.
int16_t select_by_sql();
// The key file dialog: 1 chosen (the path in `path`, 260 bytes), 0 cancelled.
int16_t keyfile_dialog(char* path, HWND owner);
// Adds the object to the current selection in the highlight colour, or in remove mode
// takes it away and draws it in its own colour.
void sel_key_toggle(const object_header* record);
// One line of a key file: the key (trailing blanks and newlines dropped) and the object
// number after it (0 when none). False when the number is not a valid object id.
bool keyfile_line(const char* line, int key_length, char* key, int32_t* object);
// The statement box of the SQL selection: 1 when a statement was given, 0 on Cancel.
int16_t sql_dialog_run(char* buffer, int16_t length);
// The dialog that asks for the statement (filled by the attribute area).
extern question<int16_t, char*, int16_t> sql_statement_dialog;
// The handle of the current drawing's relation database for one SQL selection (0, with
// the reason shown, when it cannot be opened), and its close.
extern question<int32_t> sql_database_open;
extern notice<int32_t> sql_database_close;

extern "C" INT_PTR CALLBACK Select2dByKeyDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
