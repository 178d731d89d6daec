// The program settings: the INI file "korvelin.ini", read into the application record
// and into the templates every new drawing copies (and, when asked, into the current
// drawing), and written back from the current drawing.
//
// The user's INI file lives in $KORVELIN_HOME, or in the folder the registry value
// IniPath names; the program folder holds the shipped default that a missing file is
// made from.
#pragma once
#include "core/notice.h"
#include <cstdint>
#include <string>

struct krd;

// The built-in values of every setting, in the application record and the templates.
void settings_defaults_reset();
// The built-in values of the per-drawing settings, in the templates only.
void settings_template_defaults();
// The built-in undo and redo switches (on), which the start-up gives before reading.
void settings_undo_default();

// Sets the program folder once (the folder of the program and its libraries).
void program_dir_init();
// Copies the INI path into target (260 bytes): 0, or -99 when there is none.
int16_t ini_path_get(char* target);

// The toolbar layout beside an INI file: its name with the last three characters
// replaced by "tbf".
std::string layout_path(const char* ini);
// Start-up: finds the INI file, reads it and loads the toolbar layout beside it.
// Without a file: a warning, the built-in values, and the file is made later by
// ini_create_default. Returns 1.
int16_t settings_locate_load();
// Reads every setting from `path`, which becomes the INI path. `startup` adds the keys
// read only at start-up; `apply` also sets the current drawing's records.
void ini_read_settings(const char* path, int16_t startup, int16_t apply);

// What reading the settings asks of the areas above the ground, each filled by the area
// that owns the file or the state:
// a line style slot of the current drawing was given another name (display loads it);
extern notice<const char*, int16_t> settings_line_style_named;
// the selection flash was set (the interface turns it on or off);
extern notice<int16_t> settings_selection_flash;
// the settings were applied to the current drawing: the dimension setup, the layer file
// and the property filter they name are read into it, in that order;
extern notice<> settings_files_named;
// the key command file the settings name;
extern notice<const char*> settings_key_commands_named;
// start-up: the sections only start-up reads (the shell's list of drawings used last;
// a null path when there is no settings file to read them from);
extern notice<const char*> settings_startup_read;
// a settings file was loaded and applied: the display takes the current drawing's font
// and the pick aperture, and redraws;
extern notice<> settings_loaded;
// the program switched to another settings file: the shell rebuilds its menus.
extern notice<> settings_ini_switched;
// Load File for settings files: 0, or -99 (with a box) when the file does not exist.
int16_t settings_load_file(const char* path, int16_t apply);
// Load File for the program INI: the file of that name in the folder of the INI files
// becomes the INI file; 0, or -99 when it does not exist.
int16_t ini_switch(const char* name);
// Writes the settings of the application record and the current drawing into `path`
// (other sections of the current INI file survive): 0, or -99 on a disk error.
int16_t ini_write_settings(const char* path);
// After the first drawing exists: when no INI file was found, makes one from the
// shipped default and writes the settings into it.
void ini_create_default();
// Copies the INI-backed fields of the current drawing into the templates.
void settings_to_templates();
// Replaces the template's fonts that the font folder does not hold by "CAD.FNT".
void settings_fonts_check_template();

// A folder as the INI file gives it, made absolute: "$KORVELIN_HOME" at its start is
// the per-user folder; a relative folder lies in the program folder; a folder that does
// not exist is the program folder. `folder` holds 260 bytes and is changed in place.
void path_resolve(char* folder);
// The folder where a file the program writes by itself is offered (a macro recording,
// settings saved under a new name): `preferred` when the user may write there, else the
// current drawing's folder, else the per-user folder (never the program folder of an
// installation, which is read-only). `folder` holds 260 bytes.
void user_files_folder(const char* preferred, char* folder);
// Whether the user may write files into `folder`: it exists, is writable, and is not the
// program folder of the installation or below it.
bool folder_is_users(const char* folder);
// Resolves the folders of the application record and fixes the active symbol and macro
// folders.
void ini_paths_resolve();

// Numbers separated by blanks: at most `max` taken, the count returned.
int ini_parse_longs(const char* text, int32_t* out, int max);
int ini_parse_shorts(const char* text, int16_t* out, int max);
