// The dimension setup: every style value the dimension generators read, one fixed
// record per drawing, and its ".dim" text file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/dim_setup_record.h"

// The TrueType face name of a setup as a terminated text (at most 32 characters).
void dim_truetype_name(const dim_setup_record* setup, char out[33]);

// A marker symbol name made safe and regular: upper case, only characters a plain file
// name may hold (no drive or folder separators), an 8.3 name with ".SYM" when it has no
// extension; "NULL" when nothing is left.
void dim_marker_name_clean(const char* text, char out[13]);

// Reads a ".dim" file into the current setup: 0; -99 when the name is empty or a required
// line is bad ("Error loading file", the setup untouched); -98 when it cannot be opened.
int32_t dim_setup_read(const char* path);
// The same on any record; the settings' remembered file name is left alone.
int32_t dim_setup_read_into(const char* path, dim_setup_record* setup);
// Writes the current setup to a ".dim" file: 0; -99 when the name is empty or the file
// cannot be written ("Error saving file"; an old file stays whole); -98 not created.
int32_t dim_setup_write(const char* path);
int32_t dim_setup_write_from(const char* path, const dim_setup_record* setup);
// The file's text for a setup (60 lines, CR LF), as the writer stores it.
int dim_setup_format(const dim_setup_record* setup, char* out, int size);
// Parses a file's text into a copy of `setup`: 0, or the 1-based number of the first bad
// required line (the copy then undefined).
int dim_setup_parse(const char* text, size_t length, dim_setup_record* setup);
// The name lower-cased, its last four characters replaced by ".dim" when the fourth from
// the end is a point, else ".dim" appended (the buffer holds `size` bytes); then read.
void dim_file_name_as_dim(char* name, int size);
int32_t dimfile_load_as_dim(char* name, int size);

// The Load and Save buttons of the setup dialog: a file dialog, then the ".dim" name
// rule and the reader or writer; 0 when the user cancels.
int32_t dimfile_choose_and_load();
int32_t dimfile_choose_and_save();
// For the dialog library: mode 1 loads, mode 2 saves a file the user chooses; the
// reader's or writer's result, 0 when cancelled, any other mode returned as it is.
extern "C" int16_t XKroDimensionFile(int16_t mode);
// For the dialog library's setup sheet, on its working copy: mode 1 reads a file the
// user chooses into `setup`, mode 2 writes `setup` to one; 1 done, 0 cancelled, else the
// reader's or writer's failure (its message shown).
extern "C" int16_t dim_setup_file_choose(int16_t mode, void* setup);
