// The commands that move a whole drawing between a window and its file: open, save under
// a name with the save stamp, File Save, Close and Close View, Save All and Update All,
// Pack, the reference commands and reference settings files, and the Exit confirmation.
//
// Each works on the current drawing context and switches it only through the window and
// context functions of the drawing records.
#pragma once
#include <cstdint>

#include "kro_records.h"

// Opens a drawing file in a window of its own (or one more window on it when it is open
// already): 0, or -99 with no half-open drawing left.
int32_t drawing_open_file(const char* file_name, int16_t reload_symbols, int16_t read_only);
// Saves the current drawing under a name (interactive: the caller has set the save-symbols
// flag from its dialog; else `options` decide). 0; -98 refused (a name in use, the lock,
// an aux type, overwriting not allowed); -99 the write failed.
int32_t drawing_save_file(const char* file_name, int16_t interactive, const KRO_FILE_ZRD_SAVE_CONFIG* options);
// The save stamp: the editing minutes, the view state into the settings and, unless this
// is the automatic save, the pack of deleted objects (which empties the undo logs).
void save_stamp_view_state(int16_t mode_3d);
// The date texts and the title of the settings.
void save_stamp_dates();
// The title a drawing file stores: the base name of `path` in capitals (files keep their
// names as given; only the stored title is upper-cased, as drawing files have always held it).
void drawing_title_of(const char* path, char* out, int size);
// File Save (also the automatic save and the Yes of every save question): 1 saved, 0 not.
int32_t file_save_current();
// The question before a modified drawing closes: IDYES, IDNO or IDCANCEL.
int save_question();
// Close (1807) and Close View (1808): 0 when the attributes question was answered No,
// else 1.
int32_t file_close_cmd(int16_t id, const char* name);
// Save All, Update All, and the query before the log-on ends (ask_aux 1): 1 when every
// drawing was saved or left, 0 when the user cancelled.
int32_t file_update_all_cmd(int16_t ask_aux);
// File Pack.
int32_t file_pack_cmd(int16_t id);
// The reference manager (1810) and the regeneration of every reference (1811).
int32_t file_reference_cmd(int16_t id);
// Reference settings files: 0, -98 when the file cannot be opened (made), or -99.
int32_t ref_settings_read(const char* path);
int32_t ref_settings_write(const char* path);
// Exit: 1 to end the main loop, 0 to go on.
int32_t exit_confirm();

// The view state that a save keeps in the settings and an open gives back to the view.
void view_state_to_settings();
void view_state_from_settings();
